/*
 * Reads one member's value through a cache link that the session makes and takes back. The link
 * lives exactly as long as its wrapper asks for it: the constructor obtains it and the destructor
 * returns it. Read looks the value up through the link, then hands it to the MemberValues
 * functions, which copy plain values and wrap function and channel values.
 */
#include "python/PyCacheLink.h"

#include <pybind11/stl.h>

#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCacheLink.h"
#include "interfacecreation/InterfaceMember.h"
#include "python/MemberValues.h"
#include "python/PyClassInstance.h"
#include "python/PyMember.h"
#include "python/ValueSlot.h"

namespace py = pybind11;

// member_ is declared before link_, so its session is already there to make the link.
PyCacheLink::PyCacheLink(Handle<InterfaceMember> member)
    : member_(std::move(member)), link_(member_.GetSession()->NewCacheLink()) {}

// GetSession() needs no living member, so the link can be given back after the member is gone.
PyCacheLink::~PyCacheLink() { member_.GetSession()->DropCacheLink(link_); }

py::object PyCacheLink::Read(const PyClassInstance* instance) const {
  InterfaceMember* member = member_.Get();
  // Get() throws ObjectGone for a destroyed class instance; a null pointer is passed on only when
  // the script gave None.
  HeldClassInstance* held = instance != nullptr ? instance->Get() : nullptr;
  InterfaceDef def = member->GetInterfacePointer()->GetInterfaceDef();
  const int classType = member->GetClassType();
  MemberInstance* value = link_->GetClassMemberInstance(
      classType, held, &def, member->GetMemberIndexNr());
  if (value == nullptr) return py::none();
  if (!IsWrappedKind(classType)) return ReadPlainValue(value, classType);
  // The wrapper gets the slot, not the pointer just read, so it finds the value object anew at
  // each use.
  return WrapValue(instance != nullptr ? ValueSlot::OfClassInstance(
                                             instance->GetHandle(), member_)
                                       : ValueSlot::OfDefault(member_),
                   classType);
}

PyCacheLink::Class PyCacheLink::Declare(py::module_& module) {
  return Class(module, "CacheLink",
               "A cache link for one member (Member.cache_link()): it reads "
               "the member's value in class instances through the member's "
               "cache, as other modules read it.");
}

void PyCacheLink::Define(Class& cls) {
  cls.def_property_readonly(
         "member",
         [](const PyCacheLink& self) {
           return PyMember(self.member_.GetSession(), self.member_.Get());
         },
         "The member the link reads.")
      .def("read", &PyCacheLink::Read, py::arg("instance") = py::none(),
           "The member's value in the class instance, or its own value (its "
           "default) for None; None when the class instance has no value "
           "for it (its combination does not hold the member's interface).");
}
