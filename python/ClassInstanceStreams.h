// Class instances saved and loaded as the module that holds them does:
// one after another, each with or without its interfaces' signatures
// (docs/module-format.md, "A saved class-instance file"), into bytes or a
// file (replaced whole or not at all), and back into new class instances.
//
// Loading makes one class instance per saved one and reads it with the
// module's loader for data with signatures, which also reads data saved
// without. Data saved with signatures is checked with brindle dump's decoder
// first: damaged data is a DamagedFile and makes nothing (data without them
// is not decodable alone; only the module's loader checks it). A class
// instance the module refuses is a LoadError, and the class instances made
// for the data are removed again.
#ifndef BRINDLE_PYTHON_CLASSINSTANCESTREAMS_H_
#define BRINDLE_PYTHON_CLASSINSTANCESTREAMS_H_

#include <pybind11/pybind11.h>

#include <vector>

#include "python/Handle.h"

class InterfaceCombination;
class PyClassInstance;

// Bytes without a path; None after writing the file.
pybind11::object SaveClassInstances(
    const Handle<InterfaceCombination>& combination,
    const std::vector<HeldClassInstance*>& instances, pybind11::handle path,
    bool signatures);

// From bytes-like data or a path.
std::vector<PyClassInstance> LoadClassInstances(
    const Handle<InterfaceCombination>& combination, pybind11::handle source);

#endif  // BRINDLE_PYTHON_CLASSINSTANCESTREAMS_H_
