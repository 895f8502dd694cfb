// A member's value object as a Python value, by the member's class type:
//
//   value     float
//   vector    (x, y, z), floats
//   matrix    four tuples of four floats, the sixteen elements in storage
//             order (elements 0 to 3 first)
//   text      str
//   function  FunctionValue, channel  ChannelValue: wrappers of the value
//             object's slot, read and changed through their attributes
//
// and None where there is no value object. Writing takes the same forms (any
// sequence for a vector, a matrix also as sixteen numbers); function and
// channel values are changed through their wrappers, not assigned.
#ifndef BRINDLE_PYTHON_MEMBERVALUES_H_
#define BRINDLE_PYTHON_MEMBERVALUES_H_

#include <pybind11/pybind11.h>

#include <string>
#include <typeinfo>

#include "interfacecreation/MemberInstance.h"
#include "python/Errors.h"
#include "python/Handle.h"
#include "python/ValueSlot.h"

class InterfaceCombination;
class InterfaceMember;

// The value object as the kind the class type names, or null when it is of
// another kind (or null).
template <typename Kind>
Kind* KindOf(MemberInstance* value) {
  return value != nullptr && typeid(*value) == typeid(Kind)
             ? static_cast<Kind*>(value)
             : nullptr;
}

// The value object now in the slot, as the kind; ObjectGone ("the function
// value of ... is gone") when the slot holds none of it any more.
template <typename Kind>
Kind* FindValue(const ValueSlot& slot, const char* kind) {
  Kind* value = KindOf<Kind>(slot.Find());
  if (value == nullptr) {
    throw ObjectGone(std::string("the ") + kind + " value of " +
                     slot.Describe() + " is gone");
  }
  return value;
}

// Function and channel values are wrappers of their slot.
inline bool IsWrappedKind(int classType) {
  return classType == kClassTypeFunction || classType == kClassTypeChannel;
}

// A value of the other kinds; None for null.
pybind11::object ReadPlainValue(MemberInstance* value, int classType);
// A FunctionValue or ChannelValue of the slot.
pybind11::object WrapValue(const ValueSlot& slot, int classType);
// The wrapper of a function or channel value that many read, made once and
// kept by the session (Session::FindSharedValue): without a combination a
// member's own value, its default (the one every instance of a shared
// member uses); with one, that combination's per-combination value, its
// template's (which its class instances share).
pybind11::object WrapSharedValue(
    const std::shared_ptr<Session>& session, InterfaceMember* member,
    const Handle<InterfaceCombination>* combination, int classType);

// Stores the Python value into the value object; `what` names it in the
// messages. TypeError and ValueError for values that do not fit.
void WriteValue(MemberInstance* value, int classType, pybind11::handle given,
                const std::string& what);

#endif  // BRINDLE_PYTHON_MEMBERVALUES_H_
