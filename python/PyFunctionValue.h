// brindle.FunctionValue: the value of a function member in one slot (a
// member's default, a template, a class instance): the function GUID, the
// pool and public names of the channel it calls, and its parameters.
// Every use looks the value object up in its slot again (ValueSlot.h).
#ifndef BRINDLE_PYTHON_PYFUNCTIONVALUE_H_
#define BRINDLE_PYTHON_PYFUNCTIONVALUE_H_

#include <pybind11/pybind11.h>

#include "python/ValueSlot.h"

class IItemFunction;

class PyFunctionValue {
 public:
  explicit PyFunctionValue(ValueSlot slot) : slot_(std::move(slot)) {}

  static void Bind(pybind11::module_& module);

 private:
  // The value object; ObjectGone when the slot holds none any more.
  IItemFunction* Get() const;

  ValueSlot slot_;
};

#endif  // BRINDLE_PYTHON_PYFUNCTIONVALUE_H_
