#include "interfacecreation/InterfaceCacheLink.h"

#include "brindle/ClassInstance.h"
#include "brindle/InterfaceRegistry.h"
#include "core/ModuleServices.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/InterfaceMemberCacheManager.h"

InterfaceCacheLink::InterfaceCacheLink()
    : cacheManager_(nullptr),
      memberIndex_(-1),
      index_(-1),
      registry_(FetchInterfaceRegistry()) {}

InterfaceCacheLink::InterfaceCacheLink(const InterfaceCacheLink& other)
    : cacheManager_(nullptr),
      memberIndex_(-1),
      index_(-1),
      registry_(other.registry_) {}

InterfaceCacheLink& InterfaceCacheLink::operator=(
    const InterfaceCacheLink& other) {
  if (this == &other) return *this;
  if (cacheManager_ != nullptr) ReleaseFromInterface();
  cacheManager_ = nullptr;
  memberIndex_ = -1;
  index_ = -1;
  registry_ = other.registry_;
  return *this;
}

InterfaceCacheLink::~InterfaceCacheLink() {
  if (cacheManager_ != nullptr) ReleaseFromInterface();
}

MemberInstance* InterfaceCacheLink::GetClassMemberInstance(
    int classType, ClassInstance* classInstance, InterfaceDef* def,
    int memberNr) {
  // An attached link and a class instance whose value is cached: one list
  // access, the read this operation is there for. The manager is the one
  // attached when the class instance is asked for its number.
  InterfaceMemberCacheManager* cache = cacheManager_;
  if (cache != nullptr && classInstance != nullptr) {
    const int instanceNr = classInstance->GetInstanceNr(0);
    if (MemberInstance* cached = cache->GetCachedItem(instanceNr)) {
      return cached;
    }
    return cache->GetItem(classType, instanceNr);
  }
  return GetUncached(classType, classInstance, def, memberNr);
}

MemberInstance* InterfaceCacheLink::GetUncached(int classType,
                                                ClassInstance* classInstance,
                                                InterfaceDef* def,
                                                int memberNr) {
  if (cacheManager_ == nullptr) {
    if (def == nullptr || registry_ == nullptr) return nullptr;
    registry_->CreateCacheLink(*def, this, memberNr);
    if (cacheManager_ == nullptr) return nullptr;
    if (cacheManager_->GetItemInternalItem(classType) == nullptr) {
      // Out of the interface's list as well, so that nothing there refers
      // to a link its owner may destroy without knowing it was attached.
      ReleaseFromInterface();
      Report(Facility::kError, "EROR");
      return nullptr;
    }
  }
  if (classInstance != nullptr) {
    return cacheManager_->GetItem(classType, classInstance->GetInstanceNr(0));
  }
  return cacheManager_->GetItemInternalItem(classType);
}

InterfaceMemberCacheManager* InterfaceCacheLink::GetCacheManager() {
  return cacheManager_;
}

void InterfaceCacheLink::SetCacheManager(InterfaceMemberCacheManager* cm) {
  cacheManager_ = cm;
}

void InterfaceCacheLink::SetMemberIndex(int memberIndex) {
  memberIndex_ = memberIndex;
}

int InterfaceCacheLink::GetMemberIndex() { return memberIndex_; }

void InterfaceCacheLink::SetIndex(int index) { index_ = index; }

int InterfaceCacheLink::GetIndex() { return index_; }

void InterfaceCacheLink::ReleaseFromInterface() {
  // Only a link attached through its interface stands in a list of links,
  // and only then does the interface keep its manager alive for it. A
  // manager given with SetCacheManager alone (index -1) may be gone by now,
  // so it is not read.
  if (index_ != -1 && cacheManager_ != nullptr) {
    InterfaceMember* member = cacheManager_->GetInterfaceMember();
    Interface* owner =
        member != nullptr ? member->GetInterfacePointer() : nullptr;
    if (owner != nullptr) owner->ReleaseCacheLink(this);
  }
  cacheManager_ = nullptr;
  memberIndex_ = -1;
  index_ = -1;
}
