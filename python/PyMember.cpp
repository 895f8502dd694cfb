/*
 * Gives Python one member of an interface: its number, its types, its flag and its default value.
 * The properties go through Get on the member's handle, so they act on the member itself and keep
 * no copy. The default is the member's internal instance, and its class type decides whether
 * Python gets a plain value or a wrapper object that leads back to the instance.
 */
#include "python/PyMember.h"

#include <pybind11/stl.h>

#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceMember.h"
#include "python/Arguments.h"
#include "python/Enums.h"
#include "python/MemberValues.h"
#include "python/PyCacheLink.h"
#include "python/PyInterface.h"
#include "python/WrapperMethods.h"
#include "tools/Describe.h"

namespace py = pybind11;

// A member that has no interface pointer gets the short form, such as member "Size", so the text
// can be used in messages in either case.
std::string DescribeMember(InterfaceMember* member) {
  std::string text = "member " + QuoteText(member->GetName(), 80);
  if (Interface* iface = member->GetInterfacePointer()) {
    text += " of interface " + QuoteText(iface->GetName(), 80);
  }
  return text;
}

PyMember::Class PyMember::Declare(py::module_& module) {
  return Class(module, "Member",
               "A member of an interface: a named slot whose item type fixes "
               "the kind of its value (class_type) and how the interface's "
               "instances share it (environment). Its default is its own "
               "value object; a shared member's default is the value every "
               "instance uses.");
}

void PyMember::Define(Class& cls) {
  DefineName(cls, "a member name", 80,
             "The member's name, at most 78 bytes of UTF-8.");
  cls.def_property(
         "private",
         [](const PyMember& self) { return self.Get()->GetIsMemberPrivate(); },
         [](const PyMember& self, bool isPrivate) {
           self.Get()->SetIsMemberPrivate(isPrivate);
         },
         "The member's private flag, saved with it; the module does not "
         "use it.")
      .def_property_readonly(
          "interface",
          [](const PyMember& self) {
            return PyInterface(self.GetHandle().GetSession(),
                               self.Get()->GetInterfacePointer());
          },
          "The interface the member belongs to.")
      .def_property_readonly(
          "number",
          [](const PyMember& self) { return self.Get()->GetMemberIndexNr(); },
          "The member's number, its slot in the interface; fixed for its "
          "life.")
      .def_property_readonly(
          "item_type",
          [](const PyMember& self) {
            return ItemTypeToPython(self.Get()->GetItemType());
          },
          "The ItemType the member was added with.")
      .def_property_readonly(
          "environment",
          [](const PyMember& self) {
            return EnvironmentToPython(self.Get()->GetEnvType());
          },
          "How the instances share the member's value (Environment).")
      .def_property_readonly(
          "class_type",
          [](const PyMember& self) {
            return ClassTypeToPython(self.Get()->GetClassType());
          },
          "The kind of the member's value (ClassType).")
      .def_property(
          "default",
          [](const PyMember& self) -> py::object {
            InterfaceMember* member = self.Get();
            MemberInstance* value = member->GetInternalInstance();
            const int classType = member->GetClassType();
            // A missing instance gives None whatever the class type, so neither branch below has
            // to deal with null.
            if (value == nullptr) return py::none();
            if (IsWrappedKind(classType)) {
              // The null third argument stands where PyValues passes a combination: a default
              // belongs to the member alone. PyValues makes the same call for a shared member, so
              // a wrapper read there and one read here lead to the same value. Changes made
              // through it change the default itself.
              return WrapSharedValue(self.GetHandle().GetSession(), member,
                                     nullptr, classType);
            }
            // Plain kinds are read out at once, so the result does not follow later changes to the
            // default; read the property again for those.
            return ReadPlainValue(value, classType);
          },
          [](const PyMember& self, py::handle value) {
            // The class type chooses how the Python value is converted, and the text says which
            // value an error message is about. Existing instances are not visited here: for a
            // member that is not shared, this alone gives them no new value.
            InterfaceMember* member = self.Get();
            WriteValue(member->GetInternalInstance(), member->GetClassType(),
                       value, "the default of " + DescribeMember(member));
          },
          "The member's default value: what new instances copy, and for a "
          "shared member the value they all use.")
      .def(
          "cache_link",
          [](const PyMember& self) {
            // The result is dropped on purpose: the call makes a removed member raise here, and
            // not later when the link is first used.
            self.Get();
            // Returned by unique_ptr, which hands the link over to Python without copying it. The
            // link gets the handle, not the raw pointer.
            return std::make_unique<PyCacheLink>(self.GetHandle());
          },
          "A cache link for the member, through which its value in class "
          "instances is read the way other modules read it.");
  // For member 3 named Size this gives 3 "Size": followed by the name of its item type.
  DefineIdentity(cls, [](const PyMember& self) {
    InterfaceMember* member = self.Get();
    return std::to_string(member->GetMemberIndexNr()) + " " +
           QuoteText(member->GetName(), 80) + ": " +
           ItemTypeName(member->GetItemType());
  });
}
