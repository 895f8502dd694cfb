#include "interface/InterfaceImpl.h"

#include "brindle/InterfaceRegistry.h"
#include "core/CombinationDirectory.h"
#include "core/ModuleServices.h"
#include "core/NameField.h"
#include "interface/InstanceSharing.h"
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
  if (registry_ != nullptr) uniqueId_ = registry_->RegisterInterface(this);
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
  uniqueId_ = -1;
  if (registry_ != nullptr) registry_->UnregisterInterface(this);
  for (int i = 0; i < members_.GetItemCount(); ++i) {
    delete static_cast<InterfaceMember*>(members_.GetItem(i));
  }
  members_.ReleaseItems();
}

int InterfaceImpl::GetUniqueId() { return uniqueId_; }

char* InterfaceImpl::GetName() { return name_; }

void InterfaceImpl::SetName(const char* name) { CopyName(name_, name); }

int InterfaceImpl::GetMemberCount() { return members_.GetItemCount(); }

InterfaceMember* InterfaceImpl::GetMember(int memberNr) {
  return static_cast<InterfaceMember*>(members_.GetItem(memberNr));
}

int InterfaceImpl::GetMemberNrType(int memberNr) {
  InterfaceMember* member = GetMember(memberNr);
  return member != nullptr ? member->GetClassType() : -1;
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
