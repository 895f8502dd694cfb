// ==, != and hash for a wrapper class, by the object it stands for: two
// wrappers are equal when they stand for the same object, whether or not it
// still exists (by its Life, Handle.h).
#ifndef BRINDLE_PYTHON_IDENTITY_H_
#define BRINDLE_PYTHON_IDENTITY_H_

#include <pybind11/pybind11.h>

#include <functional>

template <typename Wrapper, typename... Options>
void DefineIdentity(pybind11::class_<Wrapper, Options...>& cls) {
  cls.def("__eq__",
          [](const Wrapper& self, const Wrapper& other) {
            return self.GetHandle() == other.GetHandle();
          })
      .def("__eq__", [](const Wrapper&, pybind11::handle) { return false; })
      .def("__hash__", [](const Wrapper& self) {
        return std::hash<const void*>()(self.GetHandle().Identity());
      });
}

#endif  // BRINDLE_PYTHON_IDENTITY_H_
