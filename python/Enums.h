// The module's type numbers as Python IntEnums: ItemType (0 to 13, named by
// the kind and environment each fixes, as in interfacecreation/ItemTypes.h),
// Environment and ClassType. A number outside an enum (from a file) is given
// back as a plain int.
#ifndef BRINDLE_PYTHON_ENUMS_H_
#define BRINDLE_PYTHON_ENUMS_H_

#include <pybind11/pybind11.h>

void AddEnums(pybind11::module_& module);

pybind11::object ItemTypeToPython(int itemType);
pybind11::object EnvironmentToPython(int envType);
pybind11::object ClassTypeToPython(int classType);

#endif  // BRINDLE_PYTHON_ENUMS_H_
