// The checks and conversions of what scripts pass in and get back: texts
// (UTF-8; bytes that are not UTF-8 round-trip as surrogate escapes), names
// that must fit the module's fixed fields, GUIDs in their braced text form,
// paths, and 32-bit floats. A bad value is a ValueError, a value of the
// wrong type a TypeError.
#ifndef BRINDLE_PYTHON_ARGUMENTS_H_
#define BRINDLE_PYTHON_ARGUMENTS_H_

#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>

#include "brindle/Platform.h"

// The longest name the module's name fields keep, in bytes.
constexpr size_t kMostNameBytes = 78;

// The text up to its terminator, at most `room` bytes of it, as a str.
pybind11::str TextToPython(const char* text, size_t room);
// A str as the bytes the module stores; TypeError for anything else,
// ValueError for a text holding a NUL character (the module's texts end at
// one).
std::string TextFromPython(pybind11::handle text, const char* what);
// TextFromPython of a name, also ValueError when it is longer than `most`
// bytes (the module would cut it without notice).
std::string NameFromPython(pybind11::handle name, const char* what,
                           size_t most = kMostNameBytes);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
pybind11::str GuidToPython(const GUID& guid);
// The braced form, or without braces, in either case; ValueError otherwise.
GUID GuidFromPython(pybind11::handle text, const char* what);

// A str, bytes or os.PathLike path as text; TypeError for anything else.
std::string PathFromPython(pybind11::handle path);

// A real number as a 32-bit float; TypeError for other types (str too),
// ValueError for a finite number beyond the float's range.
float FloatFromPython(pybind11::handle number, const char* what);

#endif  // BRINDLE_PYTHON_ARGUMENTS_H_
