// What every wrapper class of an engine object has:
//   ==, != and hash by the object it stands for: two wrappers are equal
//   when they stand for the same object, whether or not it still exists (by
//   its Life, Handle.h);
//   repr, "<brindle.Class TEXT>" with the text `describe` gives of the
//   object, or "<brindle.Class, gone: WHY>";
// and `name` for the classes whose objects have a name field of `room`
// bytes (Interface, Member, Combination).
#ifndef BRINDLE_PYTHON_WRAPPERMETHODS_H_
#define BRINDLE_PYTHON_WRAPPERMETHODS_H_

#include <pybind11/pybind11.h>

#include <functional>
#include <string>

#include "python/Arguments.h"

template <typename Wrapper, typename... Options, typename Describe>
void DefineIdentity(pybind11::class_<Wrapper, Options...>& cls,
                    Describe describe) {
  const std::string prefix =
      "<brindle." + cls.attr("__name__").template cast<std::string>();
  cls.def("__eq__",
          [](const Wrapper& self, const Wrapper& other) {
            return self.GetHandle() == other.GetHandle();
          })
      .def("__eq__", [](const Wrapper&, pybind11::handle) { return false; })
      .def("__hash__",
           [](const Wrapper& self) {
             return std::hash<const void*>()(self.GetHandle().Identity());
           })
      .def("__repr__", [prefix, describe](const Wrapper& self) {
        if (!self.GetHandle().Alive()) {
          return prefix + ", gone: " + self.GetHandle().Gone() + ">";
        }
        return prefix + " " + describe(self) + ">";
      });
}

template <typename Wrapper, typename... Options>
void DefineName(pybind11::class_<Wrapper, Options...>& cls, const char* what,
                size_t room, const char* doc) {
  cls.def_property(
      "name",
      [room](const Wrapper& self) {
        return TextToPython(self.Get()->GetName(), room);
      },
      [what](const Wrapper& self, pybind11::handle name) {
        self.Get()->SetName(NameFromPython(name, what).c_str());
      },
      doc);
}

#endif  // BRINDLE_PYTHON_WRAPPERMETHODS_H_
