#include "combination/InterfaceCombinationImpl.h"

#include <cstdint>
#include <cstring>

#include "brindle/EngineInterface.h"
#include "brindle/InterfaceRegistry.h"
#include "core/CombinationDirectory.h"
#include "core/ModuleServices.h"
#include "interfacecreation/Interface.h"

namespace {

// Entries of hasInterfaceMemo_, stored as pointer-sized integers; an entry
// never written reads as 0, "not yet known".
constexpr intptr_t kMemoNotHeld = 1;
constexpr intptr_t kMemoHeld = 2;

}  // namespace

InterfaceCombinationImpl::InterfaceCombinationImpl()
    : uniqueId_(-1),
      name_{},
      registry_(FetchInterfaceRegistry()),
      interfaceCreation_(nullptr),
      guid_{},
      interfaceCreationGuid_{},
      isPrivate_(false) {
  std::strcpy(name_, "No Name");
  internalInstance_.index_ = -2;
  CoCreateGuid(&guid_);
}

InterfaceCombinationImpl::~InterfaceCombinationImpl() { Release(); }

void InterfaceCombinationImpl::Initialize() {
  if (registry_ != nullptr) uniqueId_ = registry_->RegisterInterfaceComb(this);
}

void InterfaceCombinationImpl::Release() {
  hasInterfaceMemo_.ReleaseItems();
  for (int position = 0; position < interfaces_.GetItemCount(); ++position) {
    if (GetInterface(position) != nullptr) ClearPosition(position);
  }
  for (int index = 0; index < instances_.GetItemCount(); ++index) {
    RemoveInstance(index, false);
  }
  instances_.ReleaseItems();
  uniqueId_ = -1;
  if (registry_ != nullptr) registry_->UnregisterInterfaceComb(this);
}

int InterfaceCombinationImpl::GetUniqueId() { return uniqueId_; }

char* InterfaceCombinationImpl::GetName() { return name_; }

void InterfaceCombinationImpl::SetName(const char* name) {
  if (name == nullptr) return;
  std::memset(name_, 0, sizeof(name_));
  std::strncpy(name_, name, sizeof(name_) - 1);
}

bool InterfaceCombinationImpl::AddInterface(InterfaceDef* def, int position) {
  hasInterfaceMemo_.ReleaseItems();
  if (def == nullptr) return false;
  // An interface a combination holds keeps its GUID (Interface::
  // LoadInterface), so the index by GUID answers for every position.
  if (positionByGuid_.count(def->interfaceGuid) != 0) return true;

  Interface* iface =
      registry_ != nullptr ? registry_->ResolveInterface(def) : nullptr;
  if (iface == nullptr) {
    if (globalEngine == nullptr) return false;
    globalEngine->warningMessage(
        "We didn't find the interface the group that has our needed "
        "interface definition is not found");
    globalEngine->warningMessage("Class name ", name_);
    return false;
  }
  // Overwriting an occupied position would orphan the instances of the
  // interface standing there.
  if (position < -1 || GetInterface(position) != nullptr) return false;

  if (position == -1) {
    position = interfaces_.AddItemOrNULL(iface);
  } else {
    interfaces_.SetItem(iface, position);
  }
  // The position and the interface's note of its holders go together, so
  // that the interface can always take itself out again.
  const GUID guid = iface->GetInterfaceDef().interfaceGuid;
  try {
    positionByGuid_[guid] = position;
    CombinationDirectory::AddHolder(iface, this);
  } catch (...) {
    positionByGuid_.erase(guid);
    interfaces_.SetItem(nullptr, position);
    throw;
  }
  internalInstance_.SetInterfaceInstance(position,
                                         iface->GetNewInstance(-2, -1, -1));
  for (int index = 0; index < instances_.GetItemCount(); ++index) {
    ClassInstanceInfo* record = GetRecord(index);
    if (record != nullptr) {
      CreateInterfaceInstance(record, position, record->instanceNr_);
    }
  }
  return true;
}

void InterfaceCombinationImpl::RemoveInterface(InterfaceDef* def) {
  hasInterfaceMemo_.ReleaseItems();
  if (def == nullptr) return;
  auto held = positionByGuid_.find(def->interfaceGuid);
  if (held != positionByGuid_.end()) ClearPosition(held->second);
}

void InterfaceCombinationImpl::ClearPosition(int position) {
  Interface* iface = GetInterface(position);
  RemoveInterfaceInstance(&internalInstance_, position);
  for (int index = 0; index < instances_.GetItemCount(); ++index) {
    RemoveInterfaceInstance(GetRecord(index), position);
  }
  interfaces_.SetItem(nullptr, position);
  if (iface == nullptr) return;
  positionByGuid_.erase(iface->GetInterfaceDef().interfaceGuid);
  CombinationDirectory::RemoveHolder(iface, this);
}

int InterfaceCombinationImpl::GetInterfaceCount() {
  return interfaces_.GetItemCount();
}

Interface* InterfaceCombinationImpl::GetInterface(int position) {
  return static_cast<Interface*>(interfaces_.GetItem(position));
}

int InterfaceCombinationImpl::GetInstanceCount() {
  return instances_.GetItemCount();
}

int InterfaceCombinationImpl::GetInternalInstanceNr(int position) {
  return internalInstance_.GetInterfaceInstance(position);
}

bool InterfaceCombinationImpl::HasInterface(int interfaceUniqueId) {
  if (interfaceUniqueId < 0) return false;
  intptr_t known =
      reinterpret_cast<intptr_t>(hasInterfaceMemo_.GetItem(interfaceUniqueId));
  if (known == kMemoHeld) return true;
  if (known == kMemoNotHeld) return false;
  bool held = false;
  for (int position = 0; position < interfaces_.GetItemCount(); ++position) {
    Interface* iface = GetInterface(position);
    if (iface != nullptr && iface->GetUniqueId() == interfaceUniqueId) {
      held = true;
      break;
    }
  }
  hasInterfaceMemo_.SetItem(
      reinterpret_cast<void*>(held ? kMemoHeld : kMemoNotHeld),
      interfaceUniqueId);
  return held;
}

ClassDef InterfaceCombinationImpl::GetClassDef() {
  ClassDef def;
  def.interfaceCreationGuid = interfaceCreationGuid_;
  def.classGuid = guid_;
  return def;
}

void InterfaceCombinationImpl::SetInterfaceCreationGuid(
    GUID guid, InterfaceCreation* owner) {
  interfaceCreationGuid_ = guid;
  interfaceCreation_ = owner;
}

void InterfaceCombinationImpl::SetClassIsPrivate(bool isPrivate) {
  isPrivate_ = isPrivate;
}

bool InterfaceCombinationImpl::GetClassIsPrivate() { return isPrivate_; }

InterfaceCreation* InterfaceCombinationImpl::GetInterfaceCreation() {
  return interfaceCreation_;
}
