/*
 * Gives Python a channel group: its names, its InterfaceCreation channels, the interfaces and
 * combinations in them, and saving. Lookups run in one direction: ChannelsOf filters the group's
 * channels by type, Concatenated joins one list from each of them, and Named searches the joined
 * list. The session behind the group's handle is passed on to the wrappers made here, and it also
 * keeps the record of which file a group belongs to, which Save both reads and updates.
 */
#include "python/PyGroup.h"

#include <pybind11/stl.h>

#include <cerrno>
#include <filesystem>

#include "brindle/EngineInterface.h"
#include "brindle/Zel_ChannelGroup.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "python/Arguments.h"
#include "python/PyChannel.h"
#include "python/PyCombination.h"
#include "python/PyInterface.h"
#include "python/WrapperMethods.h"
#include "tools/Describe.h"
#include "tools/Host.h"

namespace py = pybind11;

namespace {

// The pool name field keeps 79 characters and its terminator.
constexpr size_t kMostPoolNameBytes = 79;

// The pointer to a PyChannel method chooses what is collected, so interfaces and combinations
// share this code. The result follows channel order, then the order within each channel; a group
// with no InterfaceCreation channel gives an empty vector.
template <typename Wrapper>
std::vector<Wrapper> Concatenated(const PyGroup& group,
                                  std::vector<Wrapper> (PyChannel::*list)()
                                      const) {
  std::vector<Wrapper> all;
  for (InterfaceCreation* channel : PyGroup::ChannelsOf(group.Get())) {
    std::vector<Wrapper> some =
        (PyChannel(group.GetHandle().GetSession(), channel).*list)();
    all.insert(all.end(), some.begin(), some.end());
  }
  return all;
}

// Names need not be unique in a group: when two channels each hold an interface "Shape", the one
// from the earlier channel is returned. The comparison is exact, so case counts. The whole joined
// list is built before the search starts.
template <typename Wrapper>
Wrapper Named(const PyGroup& group,
              std::vector<Wrapper> (PyChannel::*list)() const,
              const std::string& name, const char* kind) {
  for (Wrapper& found : Concatenated(group, list)) {
    // Returns a copy of the wrapper, since the vector it stands in ends with the loop.
    if (name == found.Get()->GetName()) return found;
  }
  throw py::key_error("the group has no " + std::string(kind) + " " +
                      QuoteText(name.c_str(), name.size()));
}

}  // namespace

std::vector<InterfaceCreation*> PyGroup::ChannelsOf(Zel_ChannelGroup* group) {
  std::vector<InterfaceCreation*> channels;
  for (int i = 0; i < group->GetChannelCount(); ++i) {
    Zel_Channel* channel = group->GetChannel(i);
    // The type GUID is what makes the static_cast below valid; a channel of another type must not
    // get past this test. Empty positions are skipped, so an index in the result is not a channel
    // position in the group.
    if (channel != nullptr &&
        channel->GetChannelType().typeGuid == kInterfaceCreationTypeGuid) {
      channels.push_back(static_cast<InterfaceCreation*>(channel));
    }
  }
  return channels;
}

// The channel is created by the engine and then added to the group. The cast rests on having asked
// for the InterfaceCreation type, the same GUID that ChannelsOf tests, so the new channel shows up
// in its result.
InterfaceCreation* PyGroup::AddChannel(Zel_ChannelGroup* group) {
  Zel_Channel* channel =
      globalEngine->CreateChannelOfType(kInterfaceCreationTypeGuid, 0, 0);
  if (channel == nullptr) {
    throw ModuleRefused("the engine made no InterfaceCreation channel");
  }
  group->AddChannel(channel);
  return static_cast<InterfaceCreation*>(channel);
}

// The target is chosen in this order: the path given, then the file in the session's record, then
// ValueError. A path given on one save becomes the group's own file for later saves, but only when
// that save succeeds.
void PyGroup::Save(py::handle path) const {
  Zel_ChannelGroup* group = Get();
  Session& session = *group_.GetSession();
  Session::Group* record = session.FindGroup(group);
  std::string file;
  if (!path.is_none()) {
    file = PathFromPython(path);
  } else if (record != nullptr && !record->file.empty()) {
    file = record->file;
  } else {
    throw py::value_error(
        "the group has no file yet: give save() the path to save to");
  }
  // Why a save failed is the system's error number of the failed call; the
  // host's saver answers only true or false, and reports it too.
  session.KeepMessages(TakeEngineMessages());
  // Messages left from earlier calls were taken just above, so those taken after the save belong
  // to it. errno is cleared last because a successful call need not reset it, and an old value
  // would pass for the reason of this failure.
  errno = 0;
  const bool saved = group->SaveToFile(file.c_str());
  // Copied at once, since the calls that follow may change errno.
  const int error = errno;
  std::vector<std::string> messages = TakeEngineMessages();
  session.KeepMessages(messages);
  if (!saved) {
    // A system error number decides the exception type; without one, the first engine message, if
    // there is one, becomes the reason.
    if (error != 0) throw FileSystemError(error, file);
    throw ModuleRefused("cannot save " + file +
                        (messages.empty() ? "" : ": " + messages.front()));
  }
  if (record != nullptr) {
    // Stored as an absolute path, so that a later save() without a path reaches the same file even
    // if the working directory has changed. In /work, "out/../a.txt" is kept as "/work/a.txt".
    record->file = std::filesystem::absolute(file).lexically_normal().string();
  }
}

PyGroup::Class PyGroup::Declare(py::module_& module) {
  return Class(module, "Group",
               "A channel group of the engine, loaded from a file "
               "(Engine.load) or made new (Engine.new_group).");
}

void PyGroup::Define(Class& cls) {
  cls.def_property(
         "pool_name",
         [](const PyGroup& self) {
           return TextToPython(self.Get()->GetPoolName(), 80);
         },
         [](const PyGroup& self, py::handle name) {
           self.Get()->SetPoolName(
               NameFromPython(name, "a pool name", kMostPoolNameBytes).c_str());
         },
         "The group's pool name, at most 79 bytes of UTF-8.")
      .def_property_readonly(
          "guid",
          [](const PyGroup& self) {
            return GuidToPython(self.Get()->GetUniqueGroupGuid());
          },
          "The group's unique GUID, in braces.")
      .def_property_readonly(
          "file",
          [](const PyGroup& self) -> py::object {
            const Session::Group* record =
                self.GetHandle().GetSession()->FindGroup(self.Get());
            if (record == nullptr || record->file.empty()) return py::none();
            return py::str(record->file);
          },
          "The absolute path of the file the group was loaded from or last "
          "saved to; None for a group made new and not saved.")
      .def_property_readonly(
          "channels",
          [](const PyGroup& self) {
            // Python receives a new list on each read; appending to it adds no channel to the
            // group, which is what new_channel is for.
            std::vector<PyChannel> channels;
            for (InterfaceCreation* channel : ChannelsOf(self.Get())) {
              channels.emplace_back(self.GetHandle().GetSession(), channel);
            }
            return channels;
          },
          "The group's InterfaceCreation channels.")
      .def_property_readonly(
          "interfaces",
          [](const PyGroup& self) {
            return Concatenated(self, &PyChannel::GetInterfaces);
          },
          "The interfaces of all the group's InterfaceCreation channels.")
      .def_property_readonly(
          "combinations",
          [](const PyGroup& self) {
            return Concatenated(self, &PyChannel::GetCombinations);
          },
          "The combinations of all the group's InterfaceCreation channels.")
      .def(
          "interface",
          [](const PyGroup& self, const std::string& name) {
            return Named(self, &PyChannel::GetInterfaces, name, "interface");
          },
          py::arg("name"),
          "The first interface of that name; KeyError when there is none.")
      .def(
          "combination",
          [](const PyGroup& self, const std::string& name) {
            return Named(self, &PyChannel::GetCombinations, name,
                         "combination");
          },
          py::arg("name"),
          "The first combination of that name; KeyError when there is none.")
      .def(
          "new_channel",
          [](const PyGroup& self) {
            return PyChannel(self.GetHandle().GetSession(),
                             AddChannel(self.Get()));
          },
          "Adds a new InterfaceCreation channel to the group.")
      .def("save", &PyGroup::Save, py::arg("path") = py::none(),
           "Saves the group into the file, or into its own file (the one it "
           "was loaded from or last saved to). The file is replaced whole "
           "or not at all; OSError says why it was not.");
  DefineIdentity(cls, [](const PyGroup& self) {
    return QuoteText(self.Get()->GetPoolName(), 80);
  });
}
