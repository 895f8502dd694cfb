// brindle.Member: one member of an interface, with its number, name, item
// type (which fixes its class type and environment), private flag and
// default value (its internal instance, which for a shared member is the one
// value every instance uses). Removed with its interface's remove_member.
#ifndef BRINDLE_PYTHON_PYMEMBER_H_
#define BRINDLE_PYTHON_PYMEMBER_H_

#include <pybind11/pybind11.h>

#include "python/Handle.h"

class InterfaceMember;

class PyMember {
 public:
  using Class = pybind11::class_<PyMember>;

  PyMember(std::shared_ptr<Session> session, InterfaceMember* member)
      : member_(std::move(session), member, "member") {}

  static Class Declare(pybind11::module_& module);
  static void Define(Class& cls);

  InterfaceMember* Get() const { return member_.Get(); }
  const Handle<InterfaceMember>& GetHandle() const { return member_; }

 private:
  Handle<InterfaceMember> member_;
};

// "member "Size" of interface "Shape"", for messages.
std::string DescribeMember(InterfaceMember* member);

#endif  // BRINDLE_PYTHON_PYMEMBER_H_
