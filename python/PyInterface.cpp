/*
 * Gives Python an interface: its name, GUID and flag, and the lookup, adding and removal of its
 * members. Member numbers are positions that may be empty, so the loops here run over the count
 * and test each pointer. Adding a member also walks the session's groups to bring existing
 * instances up to date, and removing one first ends its life in the session, which is how wrappers
 * still held by Python learn that it is gone.
 */
#include "python/PyInterface.h"

#include <pybind11/stl.h>

#include "brindle/GuidText.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/ItemTypes.h"
#include "python/Arguments.h"
#include "python/PyChannel.h"
#include "python/PyGroup.h"
#include "python/PyMember.h"
#include "python/ValueSlot.h"
#include "python/WrapperMethods.h"
#include "tools/Describe.h"

namespace py = pybind11;

std::string DescribeInterface(Interface* iface) {
  return "interface " + QuoteText(iface->GetName(), 80);
}

// A position in the result is not a member number: with member 1 removed from 0, 1 and 2, the
// result holds members 0 and 2. Use GetMemberIndexNr for the number.
std::vector<PyMember> PyInterface::GetMembers() const {
  Interface* iface = Get();
  std::vector<PyMember> members;
  for (int m = 0; m < iface->GetMemberCount(); ++m) {
    if (InterfaceMember* member = iface->GetMember(m)) {
      members.emplace_back(interface_.GetSession(), member);
    }
  }
  return members;
}

// Searches the members directly instead of wrapping them all first. When two members share a name,
// the one with the lower number is found.
PyMember PyInterface::FindMember(const std::string& name) const {
  Interface* iface = Get();
  for (int m = 0; m < iface->GetMemberCount(); ++m) {
    InterfaceMember* member = iface->GetMember(m);
    if (member != nullptr && name == member->GetName()) {
      return PyMember(interface_.GetSession(), member);
    }
  }
  throw py::key_error(DescribeInterface(iface) + " has no member " +
                      QuoteText(name.c_str(), name.size()));
}

// The item type and then the name are checked before AddNewMember, so an argument that is refused
// leaves the interface without a nameless or half-made member.
PyMember PyInterface::AddMember(int itemType, py::handle name) const {
  Interface* iface = Get();
  if (FindItemType(itemType) == nullptr) {
    throw py::value_error("an item type is 0 to " +
                          std::to_string(kItemTypeCount - 1) + ", not " +
                          std::to_string(itemType));
  }
  const std::string text = NameFromPython(name, "a member name");
  InterfaceMember* member = iface->AddNewMember(itemType);
  if (member == nullptr) {
    throw ModuleRefused(DescribeInterface(iface) + " made no member");
  }
  member->SetName(text.c_str());
  // The instances that exist get a value for the member: the templates of
  // the combinations holding the interface first, since their class
  // instances take per-combination and overloaded values from them.
  const int memberNr = member->GetMemberIndexNr();
  // Every group of the session is searched, not just the one that defines the interface, because a
  // combination in any group may hold it. An instance left out here would have no value for the
  // new member.
  for (const Session::Group& group : interface_.GetSession()->GetGroups()) {
    for (InterfaceCreation* channel : PyGroup::ChannelsOf(group.group)) {
      for (int c = 0; c < channel->GetInterfaceClassCount(); ++c) {
        InterfaceCombination* combination = channel->GetInterfaceComb(c);
        if (combination == nullptr) continue;
        for (int p = 0; p < combination->GetInterfaceCount(); ++p) {
          // Compares pointers, not names, since two interfaces may have the same name.
          if (combination->GetInterface(p) != iface) continue;
          // Position p gives the template's own instance of this interface, and only the new
          // member's number is updated in it, so the other members are not part of the call.
          // UpdateInstances then does the same step for the class instances at p.
          iface->UpdateInstance(combination->GetInternalInstanceNr(p),
                                memberNr);
          combination->UpdateInstances(p, memberNr);
        }
      }
    }
  }
  return PyMember(interface_.GetSession(), member);
}

void PyInterface::RemoveMember(const PyMember& member) const {
  Interface* iface = Get();
  InterfaceMember* removed = member.Get();
  // Without this test, the number of a member from another interface would be used on this one and
  // remove whichever member has that number here.
  if (removed->GetInterfacePointer() != iface) {
    throw py::value_error(DescribeMember(removed) + " is not a member of " +
                          DescribeInterface(iface));
  }
  // The number and the message text are both read from the member, so this has to come before
  // RemoveItem. Ending its life first also means that no wrapper still counts the member as live
  // while it is being removed.
  const int memberNr = removed->GetMemberIndexNr();
  interface_.GetSession()->GetLives().End(
      removed, DescribeMember(removed) + " was removed");
  iface->RemoveItem(memberNr);
}

// Registers the type alone; Define adds the methods. This lets the classes that mention each other
// be registered first, since pybind11 can write a type's Python name into a signature only once it
// knows the type.
PyInterface::Class PyInterface::Declare(py::module_& module) {
  return Class(module, "Interface",
               "An interface: a named, GUID-identified list of members, "
               "defined in an InterfaceCreation channel. Combinations of any "
               "group may hold it.");
}

void PyInterface::Define(Class& cls) {
  DefineName(cls, "an interface name", 80,
             "The interface's name, at most 78 bytes of UTF-8.");
  cls.def_property(
         "private",
         [](const PyInterface& self) {
           return self.Get()->GetInterfaceIsPrivate();
         },
         [](const PyInterface& self, bool isPrivate) {
           self.Get()->SetInterfaceIsPrivate(isPrivate);
         },
         "The interface's private flag, saved with it; the module does not "
         "use it.")
      .def_property_readonly(
          "guid",
          [](const PyInterface& self) {
            return GuidToPython(self.Get()->GetInterfaceDef().interfaceGuid);
          },
          "The interface's GUID, in braces.")
      .def_property_readonly(
          "channel",
          [](const PyInterface& self) {
            return PyChannel(self.GetHandle().GetSession(),
                             self.Get()->GetInterfaceCreation());
          },
          "The InterfaceCreation channel that defines the interface.")
      .def_property_readonly("members", &PyInterface::GetMembers,
                             "The members, in member number order (removed "
                             "members leave their numbers unused).")
      .def("member", &PyInterface::FindMember, py::arg("name"),
           "The first member of that name; KeyError when there is none.")
      .def("add_member", &PyInterface::AddMember, py::arg("item_type"),
           py::arg("name"),
           "Adds a member of the item type (an ItemType, 0 to 13) with the "
           "name and answers it. Instances that exist (templates and class "
           "instances) get a value for it at once, as new ones do.")
      .def("remove_member", &PyInterface::RemoveMember, py::arg("member"),
           "Removes the member and its values from every instance; its "
           "number stays unused. Its wrappers raise ObjectGone.");
  DefineIdentity(cls, [](const PyInterface& self) {
    Interface* iface = self.Get();
    return QuoteText(iface->GetName(), 80) + " " +
           GuidToString(iface->GetInterfaceDef().interfaceGuid);
  });
}
