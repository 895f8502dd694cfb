/*
 * Turns a slot into the value object it holds at the moment of asking. The three factories record
 * who owns the value and fill only the handle that this owner needs. Find then goes from the
 * member to its interface, the interface's position in the combination, the instance number there
 * and finally the member's index. Nothing found is cached, so each call sees the current state.
 */
#include "python/ValueSlot.h"

#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceMember.h"
#include "tools/Describe.h"

// With interfaces A, B, A the answer for A is 0. Null is turned away first, so it cannot match a
// position.
int PositionOf(InterfaceCombination* combination, Interface* iface) {
  if (iface == nullptr) return -1;
  for (int p = 0; p < combination->GetInterfaceCount(); ++p) {
    if (combination->GetInterface(p) == iface) return p;
  }
  return -1;
}

ValueSlot ValueSlot::OfDefault(Handle<InterfaceMember> member) {
  return ValueSlot(Owner::kDefault, std::move(member));
}

ValueSlot ValueSlot::OfTemplate(Handle<InterfaceCombination> combination,
                                Handle<InterfaceMember> member) {
  ValueSlot slot(Owner::kTemplate, std::move(member));
  slot.combination_ = std::move(combination);
  return slot;
}

ValueSlot ValueSlot::OfClassInstance(Handle<HeldClassInstance> instance,
                                     Handle<InterfaceMember> member) {
  ValueSlot slot(Owner::kClassInstance, std::move(member));
  slot.instance_ = std::move(instance);
  return slot;
}

MemberInstance* ValueSlot::Find() const {
  InterfaceMember* member = member_.Get();
  if (owner_ == Owner::kDefault) return member->GetInternalInstance();
  Interface* iface = member->GetInterfacePointer();
  if (owner_ == Owner::kTemplate) {
    InterfaceCombination* combination = combination_.Get();
    const int position = PositionOf(combination, iface);
    // Reached when the combination does not hold the interface, and also when the member has no
    // interface, so iface is not null below.
    if (position < 0) return nullptr;
    return iface->GetInstanceInterfaceMember(
        combination->GetInternalInstanceNr(position),
        member->GetMemberIndexNr());
  }
  HeldClassInstance* instance = instance_.Get();
  InterfaceCombination* combination = instance->GetCombination();
  const int position = PositionOf(combination, iface);
  if (position < 0) return nullptr;
  // Same lookup as for a template, but with the instance number that belongs to this class
  // instance's index.
  return iface->GetInstanceInterfaceMember(
      combination->GetInterfaceInstanceNr(position, instance->GetIndex()),
      member->GetMemberIndexNr());
}

// Tests Alive and reads through Raw instead of Get, so a message can still be built when the
// member or owner is gone.
std::string ValueSlot::Describe() const {
  const std::string member =
      member_.Alive() ? "member " + QuoteText(member_.Raw()->GetName(), 80)
                      : std::string("a member");
  switch (owner_) {
    case Owner::kDefault:
      return "the default of " + member;
    case Owner::kTemplate:
      return member + " in the template of " +
             (combination_.Alive()
                  ? "combination " +
                        QuoteText(combination_.Raw()->GetName(), 79)
                  : std::string("a combination"));
    case Owner::kClassInstance:
      break;
  }
  return member + " in class instance " +
         (instance_.Alive() ? std::to_string(instance_.Raw()->GetNumber())
                            : std::string("(gone)"));
}
