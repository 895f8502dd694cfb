/*
 * Lets Python inspect and change a combination: its interfaces by position, the members these
 * bring, and the class instances made from it. Methods start from Get(), which checks that the
 * combination still exists, and hand the session on to the wrappers they create. Changes to
 * positions go to the engine object, while class instances are made, listed and removed through
 * the session. Saving and loading are passed to the stream functions after the arguments have been
 * gathered.
 */
#include "python/PyCombination.h"

#include <pybind11/stl.h>

#include "brindle/GuidText.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceMember.h"
#include "python/Arguments.h"
#include "python/ClassInstanceStreams.h"
#include "python/PyChannel.h"
#include "python/PyClassInstance.h"
#include "python/PyInterface.h"
#include "python/PyMember.h"
#include "python/PyTemplate.h"
#include "python/ValueSlot.h"
#include "python/WrapperMethods.h"
#include "tools/Describe.h"
#include "tools/Host.h"

namespace py = pybind11;

std::string DescribeCombination(InterfaceCombination* combination) {
  return "combination " + QuoteText(combination->GetName(), 79);
}

std::vector<PyMember> PyCombination::GetMembers() const {
  InterfaceCombination* combination = Get();
  std::vector<PyMember> members;
  for (int p = 0; p < combination->GetInterfaceCount(); ++p) {
    Interface* iface = combination->GetInterface(p);
    // A position may be empty, as RemoveInterface leaves it, so a null interface is skipped and
    // the walk goes on.
    if (iface == nullptr) continue;
    for (int m = 0; m < iface->GetMemberCount(); ++m) {
      if (InterfaceMember* member = iface->GetMember(m)) {
        members.emplace_back(combination_.GetSession(), member);
      }
    }
  }
  return members;
}

// Both name forms run through one search: the optional interface part narrows the positions, then
// member names are compared. Matches are collected to the end instead of stopping at the first,
// since an ambiguous name must raise and the error reports how many there are.
PyMember PyCombination::FindMember(const std::string& name) const {
  InterfaceCombination* combination = Get();
  // The first dot splits the name: "Shape.Size" gives "Shape" and "Size", while "A.B.C" gives "A"
  // and "B.C". Without a dot the whole text is the member name.
  const size_t dot = name.find('.');
  const std::string interfaceName =
      dot == std::string::npos ? "" : name.substr(0, dot);
  const std::string memberName =
      dot == std::string::npos ? name : name.substr(dot + 1);
  std::vector<InterfaceMember*> found;
  for (int p = 0; p < combination->GetInterfaceCount(); ++p) {
    Interface* iface = combination->GetInterface(p);
    if (iface == nullptr) continue;
    // The filter depends on the dot, not on an empty interface part. So ".Size" matches only an
    // interface whose name is empty, whereas "Size" searches them all.
    if (dot != std::string::npos && interfaceName != iface->GetName()) {
      continue;
    }
    for (int m = 0; m < iface->GetMemberCount(); ++m) {
      InterfaceMember* member = iface->GetMember(m);
      if (member != nullptr && memberName == member->GetName()) {
        found.push_back(member);
      }
    }
  }
  const std::string quoted = QuoteText(name.c_str(), name.size());
  if (found.empty()) {
    throw py::key_error(DescribeCombination(combination) + " holds no member " +
                        quoted);
  }
  // If two interfaces each have a Size, the plain name finds both and raises; "Shape.Size" then
  // picks one, provided the interface names differ.
  if (found.size() > 1) {
    throw py::key_error(DescribeCombination(combination) + " holds " +
                        std::to_string(found.size()) + " members " + quoted +
                        ": name one as \"Interface.Member\"");
  }
  return PyMember(combination_.GetSession(), found.front());
}

// Answers the position where the interface ends up. Checks that need no engine change come first,
// so a bad position raises ValueError before anything is altered; a refusal by the engine itself
// becomes ModuleRefused.
int PyCombination::AddInterface(const PyInterface& added,
                                std::optional<int> position) const {
  InterfaceCombination* combination = Get();
  Interface* iface = added.Get();
  // A result below zero means not held. This test precedes the position checks, so for an
  // interface held at 1 a request for position 9 answers 1 and raises nothing.
  const int held = PositionOf(combination, iface);
  if (held >= 0) return held;
  // -1 tells the engine that no position was chosen. A caller cannot pass it explicitly, because
  // the range check below rejects negative numbers.
  int at = -1;
  if (position) {
    at = *position;
    // The count itself is allowed, as the position after the last: with three positions, 0 to 3
    // pass and 4 raises.
    if (at < 0 || at > combination->GetInterfaceCount()) {
      throw py::value_error("a position is 0 to " +
                            std::to_string(combination->GetInterfaceCount()) +
                            " (the next one), not " + std::to_string(at));
    }
    // An occupied position is refused, not overwritten; the interface there must be removed first.
    if (Interface* occupant = combination->GetInterface(at)) {
      throw py::value_error("position " + std::to_string(at) + " holds " +
                            DescribeInterface(occupant));
    }
  }
  Session& session = *combination_.GetSession();
  // Messages already waiting are moved to the session before the call. Otherwise an older message
  // could be taken below and quoted as the reason for this refusal.
  session.KeepMessages(TakeEngineMessages());
  // The engine takes the definition by pointer, so it needs a local object that lives through the
  // call.
  InterfaceDef def = iface->GetInterfaceDef();
  if (!combination->AddInterface(&def, at)) {
    std::vector<std::string> messages = TakeEngineMessages();
    throw ModuleRefused(DescribeCombination(combination) + " refused " +
                        DescribeInterface(iface) +
                        (messages.empty() ? "" : ": " + messages.front()));
  }
  // The position is asked for again because with -1 the engine chose it, and at does not tell
  // where the interface went.
  return PositionOf(combination, iface);
}

// Membership is tested first so that an interface not held raises ValueError instead of reaching
// the engine. The positions after the removed one keep their numbers.
void PyCombination::RemoveInterface(const PyInterface& removed) const {
  InterfaceCombination* combination = Get();
  Interface* iface = removed.Get();
  if (PositionOf(combination, iface) < 0) {
    throw py::value_error(DescribeCombination(combination) + " does not hold " +
                          DescribeInterface(iface));
  }
  InterfaceDef def = iface->GetInterfaceDef();
  combination->RemoveInterface(&def);
}

std::vector<PyClassInstance> PyCombination::GetInstances() const {
  std::vector<PyClassInstance> instances;
  // The session keeps the list, so the order is the session's, and each entry is wrapped with this
  // combination's own handle.
  for (HeldClassInstance* instance :
       combination_.GetSession()->ClassInstancesOf(Get())) {
    instances.emplace_back(combination_, instance);
  }
  return instances;
}

PyClassInstance PyCombination::NewInstance() const {
  InterfaceCombination* combination = Get();
  HeldClassInstance* instance =
      combination_.GetSession()->NewClassInstance(combination);
  // A null result means that no instance was made. It is turned into an exception here so that no
  // wrapper is ever built around null.
  if (instance == nullptr) {
    throw ModuleRefused(DescribeCombination(combination) +
                        " made no class instance");
  }
  return PyClassInstance(combination_, instance);
}

void PyCombination::RemoveInstance(const PyClassInstance& removed) const {
  InterfaceCombination* combination = Get();
  HeldClassInstance* instance = removed.Get();
  // The session is shared by all combinations of the engine, so ownership is checked here; an
  // instance of another combination raises ValueError and stays.
  if (instance->GetCombination() != combination) {
    throw py::value_error("the class instance is not one of " +
                          DescribeCombination(combination));
  }
  // The description is built before the call runs, while the instance can still give its number.
  // It accompanies the removal as the reason.
  combination_.GetSession()->RemoveClassInstance(
      instance, "class instance " + std::to_string(instance->GetNumber()) +
                    " of " + DescribeCombination(combination) + " was removed");
}

PyCombination::Class PyCombination::Declare(py::module_& module) {
  return Class(module, "Combination",
               "A combination: a class made of the interfaces at its "
               "positions, which may belong to other groups. Its template "
               "holds the values its class instances share or copy.");
}

void PyCombination::Define(Class& cls) {
  DefineName(cls, "a combination name", 79,
             "The combination's name, at most 78 bytes of UTF-8.");
  cls.def_property(
         "private",
         [](const PyCombination& self) {
           return self.Get()->GetClassIsPrivate();
         },
         [](const PyCombination& self, bool isPrivate) {
           self.Get()->SetClassIsPrivate(isPrivate);
         },
         "The combination's private flag, saved with it; the module does "
         "not use it.")
      .def_property_readonly(
          "guid",
          [](const PyCombination& self) {
            return GuidToPython(self.Get()->GetClassDef().classGuid);
          },
          "The combination's GUID, in braces.")
      .def_property_readonly(
          "channel",
          [](const PyCombination& self) {
            return PyChannel(self.GetHandle().GetSession(),
                             self.Get()->GetInterfaceCreation());
          },
          "The InterfaceCreation channel that defines the combination.")
      .def_property_readonly(
          "positions",
          [](const PyCombination& self) {
            // Empty positions become None instead of being left out, so that a list index equals a
            // position: with A at 0, nothing at 1 and B at 2, the list is [A, None, B].
            InterfaceCombination* combination = self.Get();
            py::list positions;
            for (int p = 0; p < combination->GetInterfaceCount(); ++p) {
              Interface* iface = combination->GetInterface(p);
              if (iface == nullptr) {
                positions.append(py::none());
              } else {
                positions.append(
                    PyInterface(self.GetHandle().GetSession(), iface));
              }
            }
            return positions;
          },
          "The positions: each the interface it holds, or None.")
      .def_property_readonly("members", &PyCombination::GetMembers,
                             "Every member of every interface at the "
                             "positions, in position order, then member "
                             "order: the order of values().")
      .def("member", &PyCombination::FindMember, py::arg("name"),
           "The member named \"Member\" or \"Interface.Member\"; KeyError "
           "when the combination holds none or more than one.")
      .def("add_interface", &PyCombination::AddInterface, py::arg("interface"),
           py::arg("position") = py::none(),
           "Adds the interface at the position (default: a new one at the "
           "end; or an empty one, or the one after the last) and answers "
           "its position; existing class instances get an instance of it. "
           "An interface already held stays where it is.")
      .def("remove_interface", &PyCombination::RemoveInterface,
           py::arg("interface"),
           "Takes the interface out; its position stays, empty, and the "
           "class instances lose its values.")
      .def_property_readonly(
          "template",
          [](const PyCombination& self) {
            // The result is unused: the call makes a removed combination raise here, at the
            // property, and not at the first use of the template.
            self.Get();
            return PyTemplate(self.GetHandle());
          },
          "The template: the combination's own instance of each interface, "
          "whose per-combination values its class instances share and "
          "whose overloaded per-instance values new ones copy.")
      .def_property_readonly(
          "instances", &PyCombination::GetInstances,
          "The class instances this engine made or loaded, in that order.")
      .def("new_instance", &PyCombination::NewInstance,
           "Makes a class instance, with the template's and the defaults' "
           "values.")
      .def("remove_instance", &PyCombination::RemoveInstance,
           py::arg("instance"),
           "Removes the class instance; its wrappers raise ObjectGone.")
      .def(
          "save_instances",
          [](const PyCombination& self, py::iterable instances, py::handle path,
             bool signatures) {
            // The whole iterable is checked and unwrapped before saving starts. A wrong type or a
            // removed instance therefore raises before the path is used, and a generator is
            // consumed just once.
            std::vector<HeldClassInstance*> saved;
            for (py::handle item : instances) {
              if (!py::isinstance<PyClassInstance>(item)) {
                throw py::type_error(
                    std::string("save_instances() saves ClassInstances, not ") +
                    Py_TYPE(item.ptr())->tp_name);
              }
              // Get() raises for an instance that is gone, so the list holds no null or outdated
              // entry at this point.
              saved.push_back(item.cast<const PyClassInstance&>().Get());
            }
            return SaveClassInstances(self.GetHandle(), saved, path,
                                      signatures);
          },
          py::arg("instances"), py::arg("path") = py::none(), py::kw_only(),
          py::arg("signatures") = true,
          "Saves the class instances one after another, as a holding module "
          "saves them, into the file (replaced whole or not at all; answers "
          "None) or, without a path, into bytes (answered). With "
          "signatures, each interface's member list is saved with its "
          "values, so that they load even after the interface changed.")
      .def(
          "load_instances",
          [](const PyCombination& self, py::handle source) {
            return LoadClassInstances(self.GetHandle(), source);
          },
          py::arg("source"),
          "Loads saved class instances from bytes (bytes, bytearray, "
          "memoryview) or from a file (str or os.PathLike): one new class "
          "instance each, with or without signatures as they were saved. "
          "All or nothing: on DamagedFile or LoadError none is kept.");
  // The identity text joins the quoted name and the GUID, which tells combinations of the same
  // name apart.
  DefineIdentity(cls, [](const PyCombination& self) {
    InterfaceCombination* combination = self.Get();
    return QuoteText(combination->GetName(), 79) + " " +
           GuidToString(combination->GetClassDef().classGuid);
  });
}
