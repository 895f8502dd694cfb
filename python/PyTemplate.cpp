/*
 * Supplies the three steps that PyValues leaves open for a combination's template: the check that
 * it still exists, its instance numbers and its slots.
 */
#include "python/PyTemplate.h"

#include <pybind11/stl.h>

#include "interfacecreation/InterfaceCombination.h"
#include "python/PyCombination.h"
#include "python/ValueSlot.h"
#include "python/WrapperMethods.h"
#include "tools/Describe.h"

namespace py = pybind11;

void PyTemplate::Check() const { CombinationHandle().Get(); }

// Raw is enough here because PyValues gets to this call only after GetCombination has run Check.
int PyTemplate::InstanceNrAt(int position) const {
  return CombinationHandle().Raw()->GetInternalInstanceNr(position);
}

ValueSlot PyTemplate::SlotOf(Handle<InterfaceMember> member) const {
  return ValueSlot::OfTemplate(CombinationHandle(), std::move(member));
}

// PyValues::Declare has to run first, since pybind11 needs a base class registered before its
// subclass.
PyTemplate::Class PyTemplate::Declare(py::module_& module) {
  return Class(module, "Template",
               "A combination's template (Combination.template): its own "
               "instance of each interface it holds. Class instances share "
               "its per-combination values; new ones copy its per-instance "
               "values that are marked overloaded.");
}

void PyTemplate::Define(Class& cls) {
  DefineIdentity(cls, [](const PyTemplate& self) {
    return "of " + DescribeCombination(self.GetCombination());
  });
}
