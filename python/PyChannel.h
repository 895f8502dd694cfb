// brindle.Channel: an InterfaceCreation channel of a group, which owns the
// interfaces and combinations defined there. Making and removing them goes
// through the channel's own operations; the wrappers of what is removed
// raise ObjectGone (a combination's class instances go with it).
#ifndef BRINDLE_PYTHON_PYCHANNEL_H_
#define BRINDLE_PYTHON_PYCHANNEL_H_

#include <pybind11/pybind11.h>

#include <vector>

#include "python/Handle.h"

class InterfaceCreation;
class PyCombination;
class PyInterface;

class PyChannel {
 public:
  using Class = pybind11::class_<PyChannel>;

  PyChannel(std::shared_ptr<Session> session, InterfaceCreation* channel);

  static Class Declare(pybind11::module_& module);
  static void Define(Class& cls);

  InterfaceCreation* Get() const { return channel_.Get(); }
  const Handle<InterfaceCreation>& GetHandle() const { return channel_; }

  std::vector<PyInterface> GetInterfaces() const;
  std::vector<PyCombination> GetCombinations() const;
  PyInterface NewInterface(pybind11::handle name) const;
  PyCombination NewCombination(pybind11::handle name) const;
  void RemoveInterface(const PyInterface& iface) const;
  void RemoveCombination(const PyCombination& combination) const;

 private:
  Handle<InterfaceCreation> channel_;
};

#endif  // BRINDLE_PYTHON_PYCHANNEL_H_
