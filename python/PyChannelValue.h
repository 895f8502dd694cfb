// brindle.ChannelValue: the value of a channel member in one slot (a
// member's default, a template, a class instance): the host channel it
// holds, named by its channel type. Every use looks the value object up in
// its slot again (ValueSlot.h).
#ifndef BRINDLE_PYTHON_PYCHANNELVALUE_H_
#define BRINDLE_PYTHON_PYCHANNELVALUE_H_

#include <pybind11/pybind11.h>

#include "python/ValueSlot.h"

class IItemChannel;

class PyChannelValue {
 public:
  explicit PyChannelValue(ValueSlot slot) : slot_(std::move(slot)) {}

  static void Bind(pybind11::module_& module);

 private:
  // The value object; ObjectGone when the slot holds none any more.
  IItemChannel* Get() const;

  ValueSlot slot_;
};

#endif  // BRINDLE_PYTHON_PYCHANNELVALUE_H_
