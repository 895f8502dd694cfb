/*
 * Reads and writes member values by member or name, for a combination's template and for its class
 * instances alike. Find turns the Python key into a Place, ValueAt turns that into the value
 * object, and Read or WriteValue converts it. What differs between the two kinds of holder is left
 * to the virtual Check, InstanceNrAt and SlotOf. A Place holds raw pointers and serves one call
 * only.
 */
#include "python/PyValues.h"

#include <pybind11/stl.h>

#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/ItemTypes.h"
#include "python/MemberValues.h"
#include "python/PyCombination.h"
#include "python/PyInterface.h"
#include "python/PyMember.h"
#include "python/ValueSlot.h"

namespace py = pybind11;

// Check comes first, so the holder itself is tested as well as the combination. The methods here
// start with this call, directly or through Find, and InstanceNrAt relies on that.
InterfaceCombination* PyValues::GetCombination() const {
  Check();
  return combination_.Get();
}

PyValues::Place PyValues::Find(py::handle key) const {
  InterfaceCombination* combination = GetCombination();
  InterfaceMember* member = nullptr;
  if (PyUnicode_Check(key.ptr())) {
    member = PyCombination(combination_.GetSession(), combination)
                 .FindMember(key.cast<std::string>())
                 .Get();
  } else if (py::isinstance<PyMember>(key)) {
    // A Member object is taken as it is, so it may belong to an interface this combination does
    // not hold; the position test below turns that into KeyError.
    member = key.cast<const PyMember&>().Get();
  } else {
    throw py::type_error(std::string("a member is a Member or its name, not ") +
                         Py_TYPE(key.ptr())->tp_name);
  }
  Interface* iface = member->GetInterfacePointer();
  const int position = PositionOf(combination, iface);
  if (position < 0) {
    throw py::key_error(DescribeCombination(combination) + " does not hold " +
                        DescribeMember(member));
  }
  return {position, iface, member};
}

// The instance number belongs to the interface at that position and the member number to the
// member within it; both are needed to reach one value. The result may be null, which each caller
// has to allow for.
MemberInstance* PyValues::ValueAt(const Place& place) const {
  return place.iface->GetInstanceInterfaceMember(
      InstanceNrAt(place.position), place.member->GetMemberIndexNr());
}

py::object PyValues::Read(InterfaceMember* member,
                          MemberInstance* value) const {
  const int classType = member->GetClassType();
  // Tested before the kind, so a missing value of a wrapped kind is None too and no wrapper is
  // made for it.
  if (value == nullptr) return py::none();
  if (!IsWrappedKind(classType)) return ReadPlainValue(value, classType);
  return Wrap(member, classType);
}

// The environment decides whose value the wrapper leads to. A shared member's belongs to the
// member, so no combination is passed; a per-combination one is found through the combination,
// also when read from a class instance; otherwise the slot comes from this holder. Choosing the
// wrong case would send edits to another value.
py::object PyValues::Wrap(InterfaceMember* member, int classType) const {
  const std::shared_ptr<Session>& session = combination_.GetSession();
  switch (member->GetEnvType()) {
    case kEnvShared:
      return WrapSharedValue(session, member, nullptr, classType);
    case kEnvPerCombination:
      return WrapSharedValue(session, member, &combination_, classType);
    default:
      return WrapValue(
          SlotOf(Handle<InterfaceMember>(session, member, "member")),
          classType);
  }
}

py::object PyValues::GetItem(py::handle key) const {
  const Place place = Find(key);
  return Read(place.member, ValueAt(place));
}

void PyValues::SetItem(py::handle key, py::handle value) const {
  const Place place = Find(key);
  WriteValue(ValueAt(place), place.member->GetClassType(), value,
             DescribeMember(place.member));
}

// Goes through positions and then member numbers, skipping empty ones. A member without a value
// still adds None, so the list keeps one entry for each member and can be paired with the
// combination's members.
py::list PyValues::Values() const {
  InterfaceCombination* combination = GetCombination();
  py::list values;
  for (int p = 0; p < combination->GetInterfaceCount(); ++p) {
    Interface* iface = combination->GetInterface(p);
    if (iface == nullptr) continue;
    const int instanceNr = InstanceNrAt(p);
    for (int m = 0; m < iface->GetMemberCount(); ++m) {
      InterfaceMember* member = iface->GetMember(m);
      if (member == nullptr) continue;
      values.append(
          Read(member, iface->GetInstanceInterfaceMember(instanceNr, m)));
    }
  }
  return values;
}

bool PyValues::Overloaded(py::handle key) const {
  const Place place = Find(key);
  MemberInstance* value = ValueAt(place);
  // Reading a missing value gives None, but a missing value has no mark to report, and answering
  // False would hide that, so this raises.
  if (value == nullptr) {
    throw ModuleRefused(DescribeMember(place.member) + " has no value here");
  }
  return value->GetOverloaded();
}

void PyValues::SetOverloaded(py::handle key, bool overloaded) const {
  const Place place = Find(key);
  MemberInstance* value = ValueAt(place);
  if (value == nullptr) {
    throw ModuleRefused(DescribeMember(place.member) + " has no value here");
  }
  // Changes only the mark; the value stays as it is. In a template it affects what later class
  // instances copy, not those that exist.
  value->SetOverloaded(overloaded);
}

PyValues::Class PyValues::Declare(py::module_& module) {
  return Class(module, "Values",
               "The member values of a combination's template or of one of "
               "its class instances, by Member or by name (\"Size\", "
               "\"Shape.Size\").");
}

void PyValues::Define(Class& cls) {
  cls.def("__getitem__", &PyValues::GetItem, py::arg("member"),
          "The member's value: a float, a tuple (vector), four tuples "
          "(matrix), a str, a FunctionValue or ChannelValue, or None.")
      .def("__setitem__", &PyValues::SetItem, py::arg("member"),
           py::arg("value"),
           "Sets the member's value. A shared value (a shared member's, a "
           "template's per-combination one) changes for all who share it.")
      .def("values", &PyValues::Values,
           "Every member's value, in the order of Combination.members.")
      .def("overloaded", &PyValues::Overloaded, py::arg("member"),
           "The overloaded mark of the member's value: in a template, a "
           "marked per-instance value is what new class instances copy.")
      .def("set_overloaded", &PyValues::SetOverloaded, py::arg("member"),
           py::arg("overloaded"), "Sets the overloaded mark of the value.")
      .def_property_readonly(
          "combination",
          [](const PyValues& self) {
            return PyCombination(self.combination_.GetSession(),
                                 self.GetCombination());
          },
          "The combination the values belong to.");
}
