/*
 * Builds an interface, enters it in the host's registry and takes it apart again, and answers its
 * name, id, GUIDs and members. The id stays -1 until Initialize registers the interface, and the
 * owner stays null until SetInterfaceCreationGuid supplies it. Release works from the users
 * inwards: cache links, instance records, registration, and last the members.
 */
#include "interface/Interface.h"

#include "cache/InterfaceCacheLink.h"
#include "channel/ModuleServices.h"
#include "combination/CombinationDirectory.h"
#include "host/InterfaceRegistry.h"
#include "interface/InstanceSharing.h"
#include "interface/InterfaceMember.h"
#include "interface/NameField.h"

Interface::Interface()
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

Interface::~Interface() {
  // Combinations of other channels may still hold this interface.
  CombinationDirectory::ReleaseInterface(this);
  // The qualified call runs this class's own Release without virtual dispatch. The sharing lists
  // are deleted only afterwards, since the records removed there may still be entered in them.
  Interface::Release();
  delete sharing_;
}

void Interface::Initialize() {
  if (registry_ != nullptr) uniqueId_ = registry_->RegisterInterface(this);
}

void Interface::Release() {
  // Detached links also leave the list: a link without a cache manager can
  // no longer find this interface to take itself out before it is destroyed.
  for (int i = 0; i < cacheLinks_.GetItemCount(); ++i) {
    auto* link = static_cast<InterfaceCacheLink*>(cacheLinks_.GetItem(i));
    if (link == nullptr) continue;
    cacheLinks_.SetItem(nullptr, i);
    link->SetCacheManager(nullptr);
  }
  // Records go while the members still exist. A removed record leaves a null entry instead of
  // shortening the list, so the index reaches every record.
  for (int i = 0; i < instances_.GetItemCount(); ++i) RemoveInstance(i);
  uniqueId_ = -1;
  if (registry_ != nullptr) registry_->UnregisterInterface(this);
  for (int i = 0; i < members_.GetItemCount(); ++i) {
    delete static_cast<InterfaceMember*>(members_.GetItem(i));
  }
  members_.ReleaseItems();
}

int Interface::GetUniqueId() { return uniqueId_; }

char* Interface::GetName() { return name_; }

void Interface::SetName(const char* name) { CopyName(name_, name); }

int Interface::GetMemberCount() { return members_.GetItemCount(); }

InterfaceMember* Interface::GetMember(int memberNr) {
  return static_cast<InterfaceMember*>(members_.GetItem(memberNr));
}

// A slot without a member answers -1, so callers need no null test of their own.
int Interface::GetMemberNrType(int memberNr) {
  InterfaceMember* member = GetMember(memberNr);
  return member != nullptr ? member->GetClassType() : -1;
}

InterfaceDef Interface::GetInterfaceDef() {
  InterfaceDef def;
  def.interfaceGuid = guid_;
  def.interfaceCreationGuid = interfaceCreationGuid_;
  return def;
}

void Interface::SetInterfaceCreationGuid(GUID guid, InterfaceCreation* owner) {
  interfaceCreationGuid_ = guid;
  interfaceCreation_ = owner;
}

void Interface::SetInterfaceIsPrivate(bool isPrivate) {
  isPrivate_ = isPrivate;
}

bool Interface::GetInterfaceIsPrivate() { return isPrivate_; }

InterfaceCreation* Interface::GetInterfaceCreation() {
  return interfaceCreation_;
}
