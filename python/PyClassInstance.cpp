/*
 * Ties the generic value access of PyValues to one class instance of a combination. The base class
 * keeps the combination's handle and this class adds the instance's; the overrides supply what
 * depends on the instance: whether it still exists, which interface instance sits at a position,
 * and the slot of a member's value.
 */
#include "python/PyClassInstance.h"

#include <pybind11/stl.h>

#include "interfacecreation/InterfaceCombination.h"
#include "python/PyCombination.h"
#include "python/ValueSlot.h"
#include "python/WrapperMethods.h"

namespace py = pybind11;

// The combination handle is copied into the base, not moved, because the next initializer still
// reads the session from it.
PyClassInstance::PyClassInstance(Handle<InterfaceCombination> combination,
                                 HeldClassInstance* instance)
    : PyValues(combination),
      instance_(combination.GetSession(), instance, "class instance") {}

// Get() is called for its exception alone; the pointer is dropped.
void PyClassInstance::Check() const { instance_.Get(); }

// The combination is asked with two coordinates, the position and this instance's index, which is
// not the registry number shown as "number".
int PyClassInstance::InstanceNrAt(int position) const {
  return CombinationHandle().Raw()->GetInterfaceInstanceNr(
      position, instance_.Raw()->GetIndex());
}

// The slot receives handles, not a pointer to the value, so it can look the value up again at each
// use.
ValueSlot PyClassInstance::SlotOf(Handle<InterfaceMember> member) const {
  return ValueSlot::OfClassInstance(instance_, std::move(member));
}

PyClassInstance::Class PyClassInstance::Declare(py::module_& module) {
  return Class(module, "ClassInstance",
               "A class instance of a combination, made (new_instance) or "
               "loaded (load_instances) by this engine: its own instance of "
               "each interface at the combination's positions.");
}

void PyClassInstance::Define(Class& cls) {
  cls.def_property_readonly(
         "number",
         [](const PyClassInstance& self) { return self.Get()->GetNumber(); },
         "The number the registry gave the class instance, by which cache "
         "links find it.")
      .def_property_readonly(
          "index",
          [](const PyClassInstance& self) { return self.Get()->GetIndex(); },
          "Its index in the combination, fixed for its life.");
  DefineIdentity(cls, [](const PyClassInstance& self) {
    // Number 7 of a combination Box reads: 7 of combination "Box".
    return std::to_string(self.Get()->GetNumber()) + " of " +
           DescribeCombination(self.GetCombination());
  });
}
