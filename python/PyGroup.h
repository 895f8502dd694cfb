// brindle.Group: a channel group of the engine, loaded from a file or made
// new: its pool name, unique GUID, InterfaceCreation channels (and so its
// interfaces and combinations), and the file it saves to.
#ifndef BRINDLE_PYTHON_PYGROUP_H_
#define BRINDLE_PYTHON_PYGROUP_H_

#include <pybind11/pybind11.h>

#include <vector>

#include "python/Handle.h"

class InterfaceCreation;
class Zel_ChannelGroup;

class PyGroup {
 public:
  using Class = pybind11::class_<PyGroup>;

  PyGroup(std::shared_ptr<Session> session, Zel_ChannelGroup* group)
      : group_(std::move(session), group, "group") {}

  static Class Declare(pybind11::module_& module);
  static void Define(Class& cls);

  // The group's InterfaceCreation channels, in position order.
  static std::vector<InterfaceCreation*> ChannelsOf(Zel_ChannelGroup* group);
  // Adds a new InterfaceCreation channel to the group.
  static InterfaceCreation* AddChannel(Zel_ChannelGroup* group);

  Zel_ChannelGroup* Get() const { return group_.Get(); }
  const Handle<Zel_ChannelGroup>& GetHandle() const { return group_; }

  // Saves into the file (atomically: the file changes whole or not at
  // all), or into the group's own file when none is given.
  void Save(pybind11::handle path) const;

 private:
  Handle<Zel_ChannelGroup> group_;
};

#endif  // BRINDLE_PYTHON_PYGROUP_H_
