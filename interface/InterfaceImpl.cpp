#include "interface/InterfaceImpl.h"

#include "brindle/InterfaceRegistry.h"
#include "core/CombinationDirectory.h"
#include "core/ExactDelete.h"
#include "core/InterfaceIdChanges.h"
#include "core/ModuleServices.h"
#include "core/NameField.h"
#include "interface/InstanceSharing.h"
#include "interface/MemberChanges.h"
#include "interfacecreation/InterfaceCacheLink.h"
#include "interfacecreation/InterfaceMember.h"

InterfaceImpl::InterfaceImpl()
    : uniqueId_(-1),
      name_(),
      registry_(FetchInterfaceRegistry()),
      interfaceCreation_(nullptr),
      guid_(),
      interfaceCreationGuid_(),
      isPrivate_(false),
      sharing_(new InstanceSharing()) {
  SetName("No Name");
  CoCreateGuid(&guid_);
}

InterfaceImpl::~InterfaceImpl() {
  // Combinations of other channels may still hold this interface.
  CombinationDirectory::ReleaseInterface(this);
  InterfaceImpl::Release();
  delete sharing_;
}

void InterfaceImpl::Initialize() {
  if (registry_ == nullptr) return;
  const int32_t id = registry_->RegisterInterface(this);
  // Combinations that hold the interface find its position by its id.
  if (id != uniqueId_ && CombinationDirectory::IsHeld(this)) {
    ++interfaceIdChangeCount;
  }
  uniqueId_ = id;
}

void InterfaceImpl::Release() {
  // Detached links also leave the list: a link without a cache manager can
  // no longer find this interface to take itself out before it is destroyed.
  for (int i = 0; i < cacheLinks_.GetItemCount(); ++i) {
    auto* link = static_cast<InterfaceCacheLink*>(cacheLinks_.GetItem(i));
    if (link == nullptr) continue;
    cacheLinks_.SetItem(nullptr, i);
    link->SetCacheManager(nullptr);
  }
  for (int i = 0; i < instances_.GetItemCount(); ++i) RemoveInstance(i);
  if (uniqueId_ != -1 && CombinationDirectory::IsHeld(this)) {
    ++interfaceIdChangeCount;
  }
  uniqueId_ = -1;
  if (registry_ != nullptr) registry_->UnregisterInterface(this);
  for (int i = 0; i < members_.GetItemCount(); ++i) {
    DeleteExact(static_cast<InterfaceMember*>(members_.GetItem(i)));
  }
  members_.ReleaseItems();
  NoteMemberChange();
}

int InterfaceImpl::GetUniqueId() { return uniqueId_; }

char* InterfaceImpl::GetName() { return name_; }

void InterfaceImpl::SetName(const char* name) { CopyName(name_, name); }

int InterfaceImpl::GetMemberCount() { return members_.GetItemCount(); }

InterfaceMember* InterfaceImpl::GetMember(int memberNr) {
  return static_cast<InterfaceMember*>(members_.GetItem(memberNr));
}

int InterfaceImpl::GetMemberNrType(int memberNr) {
  const int32_t* classTypes = ClassTypes();
  return memberNr >= 0 && memberNr < GetMemberCount() ? classTypes[memberNr]
                                                      : -1;
}

const int32_t* InterfaceImpl::ClassTypes() {
  ViewOf(0);
  return memberClassTypes_.data();
}

const InterfaceImpl::MemberView* InterfaceImpl::ViewOf(int memberNr) {
  const int count = members_.GetItemCount();
  if (memberViewsAt_ != memberChangeCount ||
      memberViews_.size() != static_cast<size_t>(count)) {
    ReadMemberViews(count);
  }
  return memberNr >= 0 && memberNr < count
             ? &memberViews_[static_cast<size_t>(memberNr)]
             : nullptr;
}

void InterfaceImpl::ReadMemberViews(int count) {
  memberViews_.resize(static_cast<size_t>(count));
  memberClassTypes_.resize(static_cast<size_t>(count));
  for (int m = 0; m < count; ++m) {
    InterfaceMember* member = GetMember(m);
    memberViews_[static_cast<size_t>(m)] =
        member != nullptr
            ? MemberView{member, member->GetInternalInstance(),
                         member->GetMemberCacheManager(), member->GetEnvType(),
                         member->GetClassType()}
            : MemberView{nullptr, nullptr, nullptr, -1, -1};
    memberClassTypes_[static_cast<size_t>(m)] =
        memberViews_[static_cast<size_t>(m)].classType;
  }
  memberViewsAt_ = memberChangeCount;
}

InterfaceDef InterfaceImpl::GetInterfaceDef() {
  InterfaceDef def;
  def.interfaceGuid = guid_;
  def.interfaceCreationGuid = interfaceCreationGuid_;
  return def;
}

void InterfaceImpl::SetInterfaceCreationGuid(GUID guid,
                                             InterfaceCreation* owner) {
  interfaceCreationGuid_ = guid;
  interfaceCreation_ = owner;
}

void InterfaceImpl::SetInterfaceIsPrivate(bool isPrivate) {
  isPrivate_ = isPrivate;
}

bool InterfaceImpl::GetInterfaceIsPrivate() { return isPrivate_; }

InterfaceCreation* InterfaceImpl::GetInterfaceCreation() {
  return interfaceCreation_;
}
