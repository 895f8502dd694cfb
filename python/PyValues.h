// brindle.Values: the member values of one set of interface instances of a
// combination, one per position: its template's or one class instance's.
// Indexed by Member, or by name ("Size", "Shape.Size"); values() gives them
// all in the order of Combination.members. Values are read and written as
// MemberValues.h says; a value object a set shares (a shared member's, a
// template's per-combination one) is the same object for all who share it.
#ifndef BRINDLE_PYTHON_PYVALUES_H_
#define BRINDLE_PYTHON_PYVALUES_H_

#include <pybind11/pybind11.h>

#include "python/Handle.h"

class Interface;
class InterfaceCombination;
class InterfaceMember;
class MemberInstance;
class ValueSlot;

class PyValues {
 public:
  using Class = pybind11::class_<PyValues>;

  explicit PyValues(Handle<InterfaceCombination> combination)
      : combination_(std::move(combination)) {}
  virtual ~PyValues() = default;

  static Class Declare(pybind11::module_& module);
  static void Define(Class& cls);

  // The combination, once the set is known to exist.
  InterfaceCombination* GetCombination() const;
  // The wrapper of the set's function or channel value of the member: the
  // one kept for a value the set shares (Environment SHARED or
  // PER_COMBINATION), else one of the set's own slot.
  pybind11::object Wrap(InterfaceMember* member, int classType) const;

 protected:
  // Throws ObjectGone when the set is gone.
  virtual void Check() const = 0;
  // The number of the set's instance of the interface at the position.
  virtual int InstanceNrAt(int position) const = 0;
  // Where the member's value object of this set is found.
  virtual ValueSlot SlotOf(Handle<InterfaceMember> member) const = 0;

  const Handle<InterfaceCombination>& CombinationHandle() const {
    return combination_;
  }

 private:
  // A key resolved: the member and the position of its interface.
  struct Place {
    int position;
    Interface* iface;
    InterfaceMember* member;
  };
  Place Find(pybind11::handle key) const;
  MemberInstance* ValueAt(const Place& place) const;
  pybind11::object Read(InterfaceMember* member, MemberInstance* value) const;

  pybind11::object GetItem(pybind11::handle key) const;
  void SetItem(pybind11::handle key, pybind11::handle value) const;
  pybind11::list Values() const;
  bool Overloaded(pybind11::handle key) const;
  void SetOverloaded(pybind11::handle key, bool overloaded) const;

  Handle<InterfaceCombination> combination_;
};

#endif  // BRINDLE_PYTHON_PYVALUES_H_
