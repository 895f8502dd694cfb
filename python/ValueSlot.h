// Where a member's value object is found: the member's own (its default,
// and for a shared member the one value everyone uses), a combination's
// template, or a class instance. Wrappers of function and channel values
// keep their slot and look the object up again at every use, because the
// module replaces and destroys value objects by itself (an update of the
// instances, an interface taken out of a combination).
#ifndef BRINDLE_PYTHON_VALUESLOT_H_
#define BRINDLE_PYTHON_VALUESLOT_H_

#include "python/Handle.h"

class Interface;
class InterfaceCombination;
class InterfaceMember;
class MemberInstance;

// The first position of the combination holding the interface, or -1.
int PositionOf(InterfaceCombination* combination, Interface* iface);

class ValueSlot {
 public:
  static ValueSlot OfDefault(Handle<InterfaceMember> member);
  static ValueSlot OfTemplate(Handle<InterfaceCombination> combination,
                              Handle<InterfaceMember> member);
  static ValueSlot OfClassInstance(Handle<HeldClassInstance> instance,
                                   Handle<InterfaceMember> member);

  // The value object now in the slot, or null when the slot holds none.
  // Throws ObjectGone when the member or the slot's owner is gone.
  MemberInstance* Find() const;
  // What the slot is, for messages: "the default of member "Size"".
  std::string Describe() const;
  const Handle<InterfaceMember>& GetMember() const { return member_; }

 private:
  enum class Owner { kDefault, kTemplate, kClassInstance };
  ValueSlot(Owner owner, Handle<InterfaceMember> member)
      : owner_(owner), member_(std::move(member)) {}

  Owner owner_;
  Handle<InterfaceMember> member_;
  Handle<InterfaceCombination> combination_;  // of a template
  Handle<HeldClassInstance> instance_;        // of a class instance
};

#endif  // BRINDLE_PYTHON_VALUESLOT_H_
