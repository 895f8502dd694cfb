/*
 * Converts between Python objects and the C++ values the bindings work with. TextFromPython does
 * the checking for text: names, GUIDs and paths pass through it before their own tests, so a NUL
 * or a non-str is refused in one place. Failures leave as pybind11 exceptions whose text starts
 * with the caller's `what`, or "the path" for paths.
 */
#include "python/Arguments.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "brindle/GuidText.h"

namespace py = pybind11;

py::str TextToPython(const char* text, size_t room) {
  const size_t length = strnlen(text, room);
  // strnlen stops at `room`, so a field filled to its end without a terminator is not read past. A
  // byte such as 0xFF decodes to U+DCFF, which TextFromPython encodes back to 0xFF.
  PyObject* decoded = PyUnicode_DecodeUTF8(
      text, static_cast<Py_ssize_t>(length), "surrogateescape");
  if (decoded == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(decoded);
}

std::string TextFromPython(py::handle text, const char* what) {
  if (!PyUnicode_Check(text.ptr())) {
    throw py::type_error(std::string(what) + " must be a str, not " +
                         Py_TYPE(text.ptr())->tp_name);
  }
  PyObject* encoded =
      PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogateescape");
  if (encoded == nullptr) throw py::error_already_set();
  std::string bytes(PyBytes_AS_STRING(encoded),
                    static_cast<size_t>(PyBytes_GET_SIZE(encoded)));
  // Only now may the bytes object go: the string above was copied out of its memory.
  Py_DECREF(encoded);
  if (bytes.find('\0') != std::string::npos) {
    throw py::value_error(std::string(what) + " holds a NUL character");
  }
  return bytes;
}

std::string NameFromPython(py::handle name, const char* what, size_t most) {
  std::string bytes = TextFromPython(name, what);
  // Counts UTF-8 bytes, not characters: with the default limit, 40 two-byte letters make 80 bytes
  // and are refused, while exactly 78 pass.
  if (bytes.size() > most) {
    throw py::value_error(
        std::string(what) + " is " + std::to_string(bytes.size()) +
        " bytes long; the module keeps at most " + std::to_string(most));
  }
  return bytes;
}

py::str GuidToPython(const GUID& guid) { return py::str(GuidToString(guid)); }

GUID GuidFromPython(py::handle text, const char* what) {
  const std::string bytes = TextFromPython(text, what);
  GUID guid{};
  if (!GuidFromString(bytes.c_str(), &guid)) {
    throw py::value_error(std::string(what) + " is not a GUID: " +
                          py::repr(text).cast<std::string>() +
                          " (expected {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX})");
  }
  return guid;
}

std::string PathFromPython(py::handle path) {
  py::object text = py::module_::import("os").attr("fsdecode")(path);
  return TextFromPython(text, "the path");
}

float FloatFromPython(py::handle number, const char* what) {
  if (PyUnicode_Check(number.ptr()) || PyBytes_Check(number.ptr()) ||
      PyByteArray_Check(number.ptr())) {
    throw py::type_error(std::string(what) + " must be a number, not " +
                         Py_TYPE(number.ptr())->tp_name);
  }
  const double value = PyFloat_AsDouble(number.ptr());
  // -1.0 is both a valid number and PyFloat_AsDouble's error answer, so only a pending Python
  // error tells them apart. It is cleared because the TypeError thrown next replaces it.
  if (value == -1.0 && PyErr_Occurred()) {
    PyErr_Clear();
    throw py::type_error(std::string(what) + " must be a number, not " +
                         Py_TYPE(number.ptr())->tp_name);
  }
  // Infinities and NaN skip this test and convert as they are; 1e39 is finite but above FLT_MAX
  // (about 3.4e38), so it is refused before the cast.
  if (std::isfinite(value) && std::fabs(value) > FLT_MAX) {
    throw py::value_error(std::string(what) + " " + std::to_string(value) +
                          " is beyond the range of a 32-bit float");
  }
  return static_cast<float>(value);
}
