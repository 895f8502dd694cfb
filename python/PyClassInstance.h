// brindle.ClassInstance: a class instance of a combination that the script
// made or loaded (Values): its own instance of each interface at the
// combination's positions. The session holds it (HeldClassInstance.h) until
// it is removed, its combination goes or the engine closes; then its
// wrappers raise ObjectGone.
#ifndef BRINDLE_PYTHON_PYCLASSINSTANCE_H_
#define BRINDLE_PYTHON_PYCLASSINSTANCE_H_

#include "python/PyValues.h"

class PyClassInstance : public PyValues {
 public:
  using Class = pybind11::class_<PyClassInstance, PyValues>;

  PyClassInstance(Handle<InterfaceCombination> combination,
                  HeldClassInstance* instance);

  static Class Declare(pybind11::module_& module);
  static void Define(Class& cls);

  HeldClassInstance* Get() const { return instance_.Get(); }
  const Handle<HeldClassInstance>& GetHandle() const { return instance_; }

 protected:
  void Check() const override;
  int InstanceNrAt(int position) const override;
  ValueSlot SlotOf(Handle<InterfaceMember> member) const override;

 private:
  Handle<HeldClassInstance> instance_;
};

#endif  // BRINDLE_PYTHON_PYCLASSINSTANCE_H_
