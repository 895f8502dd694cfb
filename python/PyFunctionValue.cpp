/*
 * Binds the Python class through which scripts read and edit a function member's value in place.
 * The wrapper holds a slot and no pointer: each property and method goes through Get, which finds
 * the function object in the slot anew, so an object replaced between two uses is picked up. Names
 * and GUIDs pass through the converters before they reach the object, and parameter positions
 * given by Python pass one range check.
 */
#include "python/PyFunctionValue.h"

#include <pybind11/stl.h>

#include "interfacecreation/IItemFunction.h"
#include "python/Arguments.h"
#include "python/MemberValues.h"

namespace py = pybind11;

namespace {

// The parameter positions a function member has.
constexpr int kMostParameterIndex = 100;

// Hands the index back when it is in range, so a caller can wrap the check around an argument: 0
// and 100 come back as they are, -1 and 101 raise ValueError.
int ParameterIndex(int index) {
  if (index < 0 || index > kMostParameterIndex) {
    throw py::value_error("a parameter index is 0 to " +
                          std::to_string(kMostParameterIndex) + ", not " +
                          std::to_string(index));
  }
  return index;
}

}  // namespace

// Use the pointer within one call only and do not store it: the slot may hold another object, or
// none, by the next call.
IItemFunction* PyFunctionValue::Get() const {
  return FindValue<IItemFunction>(slot_, "function");
}

void PyFunctionValue::Bind(py::module_& module) {
  py::class_<PyFunctionValue>(
      module, "FunctionValue",
      "The value of a function member: which public channel it calls (by "
      "the pool name of its group and the channel's name), the GUID of the "
      "kind of function, and its parameters. Read from a member's default, "
      "a template or a class instance; changes go to that value.")
      .def_property(
          "guid",
          [](const PyFunctionValue& self) {
            return GuidToPython(self.Get()->GetFunctionGuid());
          },
          [](const PyFunctionValue& self, py::handle guid) {
            self.Get()->SetFunctionGuid(GuidFromPython(guid, "the GUID"));
          },
          "The GUID of the kind of function, in braces.")
      .def_property(
          "pool_name",
          [](const PyFunctionValue& self) {
            return TextToPython(self.Get()->GetPoolName(), 100);
          },
          [](const PyFunctionValue& self, py::handle name) {
            self.Get()->SetPoolName(
                NameFromPython(name, "the pool name").c_str());
          },
          "The pool name of the group holding the channel it calls.")
      .def_property(
          "public_name",
          [](const PyFunctionValue& self) {
            return TextToPython(self.Get()->GetPublicName(), 100);
          },
          [](const PyFunctionValue& self, py::handle name) {
            self.Get()->SetPublicName(
                NameFromPython(name, "the public name").c_str());
          },
          "The name of the public channel it calls.")
      .def_property_readonly(
          "parameters",
          [](const PyFunctionValue& self) {
            IItemFunction* function = self.Get();
            // A dict keyed by position, not a list, since a position may be empty: with a count of
            // 3 and nothing at 1, the keys are 0 and 2. It is built afresh on each read, so
            // changing it in Python leaves the function as it was.
            py::dict parameters;
            for (int i = 0; i < function->GetParameterCount(); ++i) {
              FunctionParameter* parameter = function->GetParameter(i);
              if (parameter == nullptr) continue;
              parameters[py::int_(i)] =
                  py::make_tuple(TextToPython(parameter->name, 80),
                                 GuidToPython(parameter->typeGuid));
            }
            return parameters;
          },
          "The parameters by index: (name, type GUID).")
      .def(
          "set_parameter",
          [](const PyFunctionValue& self, int index, py::handle name,
             py::handle type) {
            // All three arguments are converted before the function object is touched, so a bad
            // index, name or type leaves the parameter as it was.
            const int at = ParameterIndex(index);
            const std::string text = NameFromPython(name, "the name");
            const GUID guid = GuidFromPython(type, "the type");
            self.Get()->SetParameter(text.c_str(), guid, at);
          },
          py::arg("index"), py::arg("name"), py::arg("type"),
          "Sets the parameter at the index (0 to 100): its name and the "
          "GUID of its type.")
      .def(
          "remove_parameter",
          [](const PyFunctionValue& self, int index) {
            IItemFunction* function = self.Get();
            // Two failures stay apart: an index outside 0 to 100 raises ValueError in
            // ParameterIndex, while one in range that holds no parameter raises KeyError, and in
            // both cases nothing is removed.
            if (function->GetParameter(ParameterIndex(index)) == nullptr) {
              throw py::key_error(std::to_string(index));
            }
            function->RemoveParameter(index);
          },
          py::arg("index"),
          "Removes the parameter at the index; KeyError when there is none.")
      .def("__repr__", [](const PyFunctionValue& self) {
        // py::repr puts the two names in Python quotes with escapes, so an empty name or one with
        // spaces can still be told from the text around it.
        IItemFunction* function = self.Get();
        return "<brindle.FunctionValue calls " +
               py::repr(TextToPython(function->GetPublicName(), 100))
                   .cast<std::string>() +
               " in pool " +
               py::repr(TextToPython(function->GetPoolName(), 100))
                   .cast<std::string>() +
               ">";
      });
}
