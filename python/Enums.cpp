/*
 * Builds three Python IntEnum classes from the native constants and turns native integers into
 * their members. AddEnums must run before any of the ToPython functions, since it fills the class
 * pointers they call through. A number outside an enum's range comes back as a plain int instead
 * of raising.
 */
#include "python/Enums.h"

#include <utility>
#include <vector>

#include "interfacecreation/ItemTypes.h"

namespace py = pybind11;

namespace {

// The classes live as long as the interpreter: the module keeps them too.
PyObject* itemTypeClass = nullptr;
PyObject* environmentClass = nullptr;
PyObject* classTypeClass = nullptr;

using Names = std::vector<std::pair<const char*, int>>;

// Answers a borrowed pointer: `made` drops its reference on return, and the one add_object gave
// the module keeps the class alive.
PyObject* AddEnum(py::module_& module, const char* name, const Names& names,
                  const char* doc) {
  py::list members;
  // Name and value pairs keep the native numbers; given names alone, IntEnum would number the
  // members from 1.
  for (const auto& [member, value] : names) {
    members.append(py::make_tuple(member, value));
  }
  // The module name is passed because enum would otherwise guess it from the calling frame, and
  // pickle finds the class by it.
  py::object made = py::module_::import("enum").attr("IntEnum")(
      name, members, py::arg("module") = "brindle");
  made.attr("__doc__") = doc;
  module.add_object(name, made);
  return made.ptr();
}

// `count` is one past the highest member: with a count of 3, 0 to 2 are looked up while -1 and 3
// stay ints. A gap inside the range would raise ValueError from the enum call, so the members must
// cover it without holes.
py::object Member(PyObject* enumClass, int value, int count) {
  if (value < 0 || value >= count) return py::int_(value);
  return py::reinterpret_borrow<py::object>(enumClass)(value);
}

}  // namespace

void AddEnums(py::module_& module) {
  // This list and kItemTypeCount must change together: a type below the count but not listed here
  // would make ItemTypeToPython raise.
  itemTypeClass = AddEnum(
      module, "ItemType",
      {{"FUNCTION_PER_COMBINATION", kItemFunctionPerCombination},
       {"VALUE_PER_INSTANCE", kItemValuePerInstance},
       {"VALUE_SHARED", kItemValueShared},
       {"FUNCTION_SHARED", kItemFunctionShared},
       {"TEXT_PER_INSTANCE", kItemTextPerInstance},
       {"TEXT_PER_COMBINATION", kItemTextPerCombination},
       {"TEXT_SHARED", kItemTextShared},
       {"MATRIX_PER_INSTANCE", kItemMatrixPerInstance},
       {"MATRIX_SHARED", kItemMatrixShared},
       {"VECTOR_PER_INSTANCE", kItemVectorPerInstance},
       {"VECTOR_SHARED", kItemVectorShared},
       {"CHANNEL_SHARED", kItemChannelShared},
       {"CHANNEL_PER_COMBINATION", kItemChannelPerCombination},
       {"CHANNEL_PER_INSTANCE", kItemChannelPerInstance}},
      "The item type a member is added with: it fixes the member's class "
      "type (its kind of value) and environment (how instances share it).");
  environmentClass = AddEnum(
      module, "Environment",
      {{"SHARED", kEnvShared},
       {"PER_COMBINATION", kEnvPerCombination},
       {"PER_INSTANCE", kEnvPerInstance}},
      "How the instances of an interface share a member's value: one value "
      "for all, one per combination (its template's), or one each.");
  classTypeClass = AddEnum(module, "ClassType",
                           {{"FUNCTION", kClassTypeFunction},
                            {"TEXT", kClassTypeText},
                            {"VALUE", kClassTypeValue},
                            {"VECTOR", kClassTypeVector},
                            {"MATRIX", kClassTypeMatrix},
                            {"CHANNEL", kClassTypeChannel}},
                           "The kind of value a member holds.");
}

py::object ItemTypeToPython(int itemType) {
  return Member(itemTypeClass, itemType, kItemTypeCount);
}

py::object EnvironmentToPython(int envType) {
  // The bound relies on kEnvPerInstance being the highest environment; one numbered above it would
  // come back as a plain int.
  return Member(environmentClass, envType, kEnvPerInstance + 1);
}

py::object ClassTypeToPython(int classType) {
  // Likewise bounded by kClassTypeChannel as the highest class type.
  return Member(classTypeClass, classType, kClassTypeChannel + 1);
}
