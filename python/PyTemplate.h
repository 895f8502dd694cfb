// brindle.Template: a combination's template, its own instance of each
// interface it holds (Values). Its per-combination values are the ones its
// class instances share; its per-instance values marked overloaded are what
// new class instances copy instead of the members' defaults.
#ifndef BRINDLE_PYTHON_PYTEMPLATE_H_
#define BRINDLE_PYTHON_PYTEMPLATE_H_

#include "python/PyValues.h"

class PyTemplate : public PyValues {
 public:
  using Class = pybind11::class_<PyTemplate, PyValues>;

  using PyValues::PyValues;

  static Class Declare(pybind11::module_& module);
  static void Define(Class& cls);

  const Handle<InterfaceCombination>& GetHandle() const {
    return CombinationHandle();
  }

 protected:
  void Check() const override;
  int InstanceNrAt(int position) const override;
  ValueSlot SlotOf(Handle<InterfaceMember> member) const override;
};

#endif  // BRINDLE_PYTHON_PYTEMPLATE_H_
