/*
 * Remembers, for one interface member, the member instance found for each class instance, in a
 * list indexed by instance number. GetItem answers from the list and on a miss goes through the
 * registry to the combination that has the instance, then stores the result. GetItemInternalItem
 * gives the member's default object instead. The list does not own what it points to, so an entry
 * has to be dropped with InvalidateItem or ResetItems when its object is destroyed or replaced.
 */
#include "interfacecreation/InterfaceMemberCacheManager.h"

#include "brindle/InterfaceRegistry.h"
#include "core/ModuleServices.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceMember.h"

InterfaceMemberCacheManager::InterfaceMemberCacheManager()
    : interfaceMember_(nullptr), registry_(FetchInterfaceRegistry()) {}

InterfaceMemberCacheManager::InterfaceMemberCacheManager(
    const InterfaceMemberCacheManager& other) = default;

InterfaceMemberCacheManager& InterfaceMemberCacheManager::operator=(
    const InterfaceMemberCacheManager& other) = default;

InterfaceMemberCacheManager::~InterfaceMemberCacheManager() = default;

void InterfaceMemberCacheManager::SetInterfaceMember(InterfaceMember* member) {
  interfaceMember_ = member;
}

// The class type is compared on a miss only. A cached entry is returned whatever type is asked
// for, so the entries have to be forgotten when the member changes its type.
MemberInstance* InterfaceMemberCacheManager::GetItem(int classType,
                                                     int instanceNr) {
  if (MemberInstance* cached = GetCachedItem(instanceNr)) return cached;
  if (instanceNr < 0) return nullptr;
  MemberInstance* found = GetItemTheLongWay(classType, instanceNr);
  // Null is not stored, so a lookup that failed is made in full the next time and can succeed once
  // the instance has its value.
  if (found != nullptr) items_.SetItem(found, instanceNr);
  return found;
}

MemberInstance* InterfaceMemberCacheManager::GetItemTheLongWay(int classType,
                                                               int instanceNr) {
  if (registry_ == nullptr) return nullptr;
  registry_->NoteCacheMiss(classType, instanceNr);
  ClassInstanceEntry* entry = registry_->GetClassInstanceEntry(instanceNr);
  if (entry == nullptr) return nullptr;
  InterfaceCombination* combination =
      registry_->GetInterfaceCombById(entry->combinationId);
  if (combination == nullptr) return nullptr;
  // A manager without a member, or a member without an interface (one of a
  // signature list), belongs to no combination.
  Interface* memberInterface = interfaceMember_ != nullptr
                                   ? interfaceMember_->GetInterfacePointer()
                                   : nullptr;
  if (memberInterface == nullptr) return nullptr;
  const int interfaceId = memberInterface->GetUniqueId();
  // The instance may belong to a combination that does not hold this member's interface; it then
  // has no value for the member.
  if (!combination->HasInterface(interfaceId)) return nullptr;
  Interface* registered = registry_->GetInterfaceById(interfaceId);
  if (registered == nullptr) return nullptr;
  const int memberNr = interfaceMember_->GetMemberIndexNr();
  if (registered->GetMemberNrType(memberNr) != classType) return nullptr;
  return combination->GetInstanceInterfaceMember(
      interfaceId, entry->instanceIndex, memberNr);
}

MemberInstance* InterfaceMemberCacheManager::GetItemInternalItem(
    int classType) {
  if (interfaceMember_ == nullptr) {
    Report(Facility::kError, "interfaceMember_==NULL");
    return nullptr;
  }
  const int memberClassType = interfaceMember_->GetClassType();
  if (memberClassType != classType) {
    // Three messages for one mismatch: the type asked for, the member's type and its name.
    Report(Facility::kError, "!=itemType", classType);
    Report(Facility::kError, "!=itemType", memberClassType);
    Report(Facility::kError, "!=itemType", interfaceMember_->GetName());
    return nullptr;
  }
  return interfaceMember_->GetInternalInstance();
}

void InterfaceMemberCacheManager::InvalidateItem(int instanceNr) {
  // Clearing past the end would only grow the list.
  if (instanceNr < items_.GetItemCount()) items_.SetItem(nullptr, instanceNr);
}

void InterfaceMemberCacheManager::ResetItems() { items_.ReleaseItems(); }
