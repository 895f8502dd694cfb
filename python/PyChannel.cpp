/*
 * Gives scripts a channel's interfaces and combinations, and lets them make and remove both.
 * Methods start with Get(), which throws ObjectGone once the channel is gone, and then walk the
 * channel's positions, since the channel is addressed by index while scripts hold wrappers. Making
 * an object means creating it, finding it again by GUID and naming it. Removing one means finding
 * its position, ending the Lives of what goes with it, and only then letting the channel destroy
 * it, so that no wrapper still counts a destroyed object as alive.
 */
#include "python/PyChannel.h"

#include <pybind11/stl.h>

#include "brindle/GuidText.h"
#include "brindle/Zel_ChannelGroup.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/InterfaceMember.h"
#include "python/Arguments.h"
#include "python/PyCombination.h"
#include "python/PyGroup.h"
#include "python/PyInterface.h"
#include "python/PyMember.h"
#include "python/WrapperMethods.h"

namespace py = pybind11;

namespace {

// Checked before the handle is made: a Life is never made for null.
InterfaceCreation* Checked(InterfaceCreation* channel) {
  if (channel == nullptr) throw ModuleRefused("no InterfaceCreation channel");
  return channel;
}

}  // namespace

PyChannel::PyChannel(std::shared_ptr<Session> session,
                     InterfaceCreation* channel)
    : channel_(std::move(session), Checked(channel), "channel") {}

// Positions may be empty and are skipped, so an index in the result need not be the channel's
// position: with positions 0 and 2 filled and 1 empty, the second wrapper stands for position 2.
std::vector<PyInterface> PyChannel::GetInterfaces() const {
  InterfaceCreation* channel = Get();
  std::vector<PyInterface> interfaces;
  for (int i = 0; i < channel->GetInterfaceCount(); ++i) {
    if (Interface* iface = channel->GetInterface(i)) {
      interfaces.emplace_back(channel_.GetSession(), iface);
    }
  }
  return interfaces;
}

std::vector<PyCombination> PyChannel::GetCombinations() const {
  InterfaceCreation* channel = Get();
  std::vector<PyCombination> combinations;
  for (int c = 0; c < channel->GetInterfaceClassCount(); ++c) {
    if (InterfaceCombination* combination = channel->GetInterfaceComb(c)) {
      combinations.emplace_back(channel_.GetSession(), combination);
    }
  }
  return combinations;
}

PyInterface PyChannel::NewInterface(py::handle name) const {
  InterfaceCreation* channel = Get();
  // The name is converted before anything is created, so a name that is refused leaves the channel
  // without a nameless new interface.
  const std::string text = NameFromPython(name, "an interface name");
  const InterfaceDef def = channel->CreateNewInterface();
  // A host's list may put the new interface into a free position, so it is
  // found by its GUID rather than taken from the end.
  for (int i = 0; i < channel->GetInterfaceCount(); ++i) {
    Interface* iface = channel->GetInterface(i);
    if (iface != nullptr &&
        iface->GetInterfaceDef().interfaceGuid == def.interfaceGuid) {
      iface->SetName(text.c_str());
      return PyInterface(channel_.GetSession(), iface);
    }
  }
  // Reached when no position holds an interface with the GUID that CreateNewInterface returned.
  throw ModuleRefused("the channel made no interface");
}

PyCombination PyChannel::NewCombination(py::handle name) const {
  InterfaceCreation* channel = Get();
  const std::string text = NameFromPython(name, "a combination name");
  // As with interfaces, only the definition comes back, so the combination itself is looked up by
  // its class GUID before it can be named and wrapped.
  const ClassDef def = channel->CreateNewInterfaceComb();
  for (int c = 0; c < channel->GetInterfaceClassCount(); ++c) {
    InterfaceCombination* combination = channel->GetInterfaceComb(c);
    if (combination != nullptr &&
        combination->GetClassDef().classGuid == def.classGuid) {
      combination->SetName(text.c_str());
      return PyCombination(channel_.GetSession(), combination);
    }
  }
  throw ModuleRefused("the channel made no combination");
}

// The wrapper must be alive and its interface must stand in this channel. An interface of another
// channel matches no position and ends in the ValueError, with no Life ended and nothing removed.
void PyChannel::RemoveInterface(const PyInterface& removed) const {
  InterfaceCreation* channel = Get();
  Interface* iface = removed.Get();
  for (int i = 0; i < channel->GetInterfaceCount(); ++i) {
    if (channel->GetInterface(i) != iface) continue;
    Lifetimes& lives = channel_.GetSession()->GetLives();
    // The text is made while the interface still exists, because describing it reads the object.
    // It serves the interface as it is and each member with the member's own description in front.
    const std::string why = DescribeInterface(iface) + " was removed";
    // Members get their own Lives ended here because wrappers of them do not look at the
    // interface's Life; they would otherwise go on reaching freed members.
    for (int m = 0; m < iface->GetMemberCount(); ++m) {
      if (InterfaceMember* member = iface->GetMember(m)) {
        lives.End(member, DescribeMember(member) + ": " + why);
      }
    }
    lives.End(iface, why);
    // This comes last: after it, iface and its members must not be touched. Returning at once also
    // avoids walking on through positions that the removal may have changed.
    channel->RemoveInterface(i);
    return;
  }
  throw py::value_error(DescribeInterface(iface) +
                        " is not an interface of this channel");
}

// Works like RemoveInterface, but the class instances are the session's to deal with, so it is
// told as well.
void PyChannel::RemoveCombination(const PyCombination& removed) const {
  InterfaceCreation* channel = Get();
  InterfaceCombination* combination = removed.Get();
  for (int c = 0; c < channel->GetInterfaceClassCount(); ++c) {
    if (channel->GetInterfaceComb(c) != combination) continue;
    const std::string why = DescribeCombination(combination) + " was removed";
    Session& session = *channel_.GetSession();
    // The session is told while the combination still exists, and its text extends the
    // combination's own: "X was removed" becomes "class instance of X was removed".
    session.ForgetCombination(combination, "class instance of " + why);
    session.GetLives().End(combination, why);
    channel->RemoveInterfaceCombination(c);
    return;
  }
  throw py::value_error(DescribeCombination(combination) +
                        " is not a combination of this channel");
}

PyChannel::Class PyChannel::Declare(py::module_& module) {
  return Class(module, "Channel",
               "An InterfaceCreation channel of a group: it owns the "
               "interfaces and combinations defined there.");
}

// pybind11 writes the type names into a method's signature when the method is defined. Keeping
// this apart from Declare lets the other wrapper classes be registered first, so that signatures
// show their Python names.
void PyChannel::Define(Class& cls) {
  cls.def_property_readonly(
         "group",
         [](const PyChannel& self) {
           return PyGroup(self.GetHandle().GetSession(),
                          self.Get()->GetChannelGroup());
         },
         "The group holding the channel.")
      .def_property_readonly(
          "guid",
          [](const PyChannel& self) {
            return GuidToPython(self.Get()->GetInterfaceCreationGuid());
          },
          "The channel's GUID, in braces; every interface and combination "
          "of the channel is named with it.")
      .def_property(
          "dirty",
          [](const PyChannel& self) {
            return self.Get()->GetIfInterfaceGroupIsDirty();
          },
          [](const PyChannel& self, bool dirty) {
            // The flag is written straight to the channel, and the getter asks the channel again
            // each time, so changes made by other modules show up here.
            self.Get()->SetIfInterfaceGroupIsDirty(dirty);
          },
          "The channel's dirty flag, for other modules; a save clears it.")
      .def_property_readonly("interfaces", &PyChannel::GetInterfaces,
                             "The channel's interfaces, in position order.")
      .def_property_readonly("combinations", &PyChannel::GetCombinations,
                             "The channel's combinations, in position order.")
      .def("new_interface", &PyChannel::NewInterface, py::arg("name"),
           "Makes a new interface with the name, without members.")
      .def("new_combination", &PyChannel::NewCombination, py::arg("name"),
           "Makes a new combination with the name, holding no interfaces.")
      .def("remove_interface", &PyChannel::RemoveInterface,
           py::arg("interface"),
           "Removes the interface, and first takes it out of every "
           "combination holding it (their class instances lose its "
           "values). Its wrappers and its members' raise ObjectGone.")
      .def("remove_combination", &PyChannel::RemoveCombination,
           py::arg("combination"),
           "Removes the combination with its class instances. Their "
           "wrappers raise ObjectGone.");
  // The text goes through Get(), so producing it for a channel that is gone throws ObjectGone.
  DefineIdentity(cls, [](const PyChannel& self) {
    return GuidToString(self.Get()->GetInterfaceCreationGuid());
  });
}
