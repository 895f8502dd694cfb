/*
 * Gives Python a view of one channel-typed value: the GUID and name of its type, and the name of
 * the channel it holds. The wrapper keeps just the slot, so each property first finds the value
 * object through Get() and then asks that object. Setting the type acts on the object found, and
 * nothing is cached here that would have to be refreshed.
 */
#include "python/PyChannelValue.h"

#include <pybind11/stl.h>

#include "brindle/Zel_Channel.h"
#include "interfacecreation/IItemChannel.h"
#include "python/Arguments.h"
#include "python/MemberValues.h"
#include "tools/Describe.h"

namespace py = pybind11;

IItemChannel* PyChannelValue::Get() const {
  return FindValue<IItemChannel>(slot_, "channel");
}

void PyChannelValue::Bind(py::module_& module) {
  py::class_<PyChannelValue>(
      module, "ChannelValue",
      "The value of a channel member: a host channel of a chosen channel "
      "type, which the value holds. Read from a member's default, a "
      "template or a class instance; changes go to that value.")
      .def_property(
          "type",
          [](const PyChannelValue& self) {
            return GuidToPython(self.Get()->GetChannelTypeGuid());
          },
          [](const PyChannelValue& self, py::handle type) {
            // The value is looked up before the GUID is converted, so a slot that no longer holds
            // a value is reported ahead of a malformed GUID.
            self.Get()->SetChannelType(GuidFromPython(type, "the channel type"),
                                       -1);
          },
          "The GUID of the channel type, in braces. Setting it replaces "
          "the channel by a new, empty one of that type.")
      .def_property_readonly(
          "type_name",
          [](const PyChannelValue& self) {
            return ChannelTypeName(self.Get()->GetChannelTypeGuid());
          },
          "The name of the channel type, as the engine knows it.")
      .def_property_readonly(
          "channel_name",
          [](const PyChannelValue& self) -> py::object {
            Zel_Channel* channel = self.Get()->GetChannel();
            // A value object can exist without a host channel. That case answers None, which keeps
            // it apart from a vanished value, for which Get() raises.
            if (channel == nullptr) return py::none();
            return TextToPython(channel->GetChannelName(), 80);
          },
          "The name of the channel held, or None when the engine made no "
          "channel of the type.")
      .def("__repr__", [](const PyChannelValue& self) {
        // One lookup serves both the type name and the GUID, so the two describe the same object.
        // The held channel is not touched, so the text also works when there is none.
        IItemChannel* channel = self.Get();
        return "<brindle.ChannelValue of type " +
               ChannelTypeName(channel->GetChannelTypeGuid()) + " " +
               py::cast<std::string>(
                   GuidToPython(channel->GetChannelTypeGuid())) +
               ">";
      });
}
