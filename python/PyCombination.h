// brindle.Combination: a combination of an InterfaceCreation channel: its
// positions (interfaces of any group, or none), its template (the values
// its class instances share or copy) and the class instances the script
// made or loaded, which it saves and loads as a holding module does.
#ifndef BRINDLE_PYTHON_PYCOMBINATION_H_
#define BRINDLE_PYTHON_PYCOMBINATION_H_

#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <vector>

#include "python/Handle.h"

class InterfaceCombination;
class PyClassInstance;
class PyInterface;
class PyMember;

class PyCombination {
 public:
  using Class = pybind11::class_<PyCombination>;

  PyCombination(std::shared_ptr<Session> session,
                InterfaceCombination* combination)
      : combination_(std::move(session), combination, "combination") {}

  static Class Declare(pybind11::module_& module);
  static void Define(Class& cls);

  InterfaceCombination* Get() const { return combination_.Get(); }
  const Handle<InterfaceCombination>& GetHandle() const { return combination_; }

  // Every member of every interface at the positions, in position order,
  // then member order: the order of Values.values().
  std::vector<PyMember> GetMembers() const;
  // "Size" or "Shape.Size"; KeyError for none or more than one.
  PyMember FindMember(const std::string& name) const;
  int AddInterface(const PyInterface& iface, std::optional<int> position) const;
  void RemoveInterface(const PyInterface& iface) const;
  std::vector<PyClassInstance> GetInstances() const;
  PyClassInstance NewInstance() const;
  void RemoveInstance(const PyClassInstance& instance) const;

 private:
  Handle<InterfaceCombination> combination_;
};

// "combination "Box"", for messages.
std::string DescribeCombination(InterfaceCombination* combination);

#endif  // BRINDLE_PYTHON_PYCOMBINATION_H_
