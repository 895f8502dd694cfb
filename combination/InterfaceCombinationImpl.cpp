#include "combination/InterfaceCombinationImpl.h"

#include <cstdint>

#include "brindle/InterfaceRegistry.h"
#include "brindle/Invariant.h"
#include "core/CombinationDirectory.h"
#include "core/InterfaceIdChanges.h"
#include "core/ModuleServices.h"
#include "core/NameField.h"
#include "interfacecreation/InstanceInfo.h"
#include "interfacecreation/Interface.h"

namespace {

// Entries of hasInterfaceMemo_, stored as pointer-sized integers; an entry
// never written reads as 0, "not yet known". A held entry also keeps the
// position above its two low bits.
constexpr intptr_t kMemoNotHeld = 1;
constexpr intptr_t kMemoHeld = 2;
constexpr intptr_t kMemoCodeBits = 3;
constexpr int kMemoPositionShift = 2;

}  // namespace

InterfaceCombinationImpl::InterfaceCombinationImpl()
    : uniqueId_(-1),
      name_{},
      registry_(FetchInterfaceRegistry()),
      interfaceCreation_(nullptr),
      guid_{},
      interfaceCreationGuid_{},
      isPrivate_(false) {
  CopyNameField(name_, "No Name");
  internalInstance_.index_ = kInternalInstanceIndex;
  CoCreateGuid(&guid_);
#ifndef NDEBUG
  memoEmptiedAt_ = interfaceIdChangeCount;
#endif
}

InterfaceCombinationImpl::~InterfaceCombinationImpl() { Release(); }

void InterfaceCombinationImpl::Initialize() {
  if (registry_ != nullptr) uniqueId_ = registry_->RegisterInterfaceComb(this);
}

void InterfaceCombinationImpl::Release() {
  EmptyMemo();
  // Class instance by class instance first: the interface instances of one
  // class instance were made together and lie together, and with them gone
  // no template has records left that share its objects. Then the internal
  // instances, and the positions.
  for (int index = 0; index < instances_.GetItemCount(); ++index) {
    ClassInstanceInfo* record = GetRecord(index);
    if (record == nullptr) continue;
    for (int position = 0; position < interfaces_.GetItemCount(); ++position) {
      if (GetInterface(position) == nullptr) continue;
      RemoveInterfaceInstance(record, position);
      record->SetInterfaceInstance(position, -1);
    }
  }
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
  // The whole field is saved: it is written whole.
  if (name != nullptr) CopyNameField(name_, name);
}

bool InterfaceCombinationImpl::AddInterface(InterfaceDef* def, int position) {
  EmptyMemo();
  if (def == nullptr) return false;
  // An interface a combination holds keeps its GUID (Interface::
  // LoadInterface), so the index by GUID answers for every position.
  const bool held = positionByGuid_.count(def->interfaceGuid) != 0;
  BRINDLE_INDEX_CHECK(held == (WalkToGuid(def->interfaceGuid) >= 0));
  if (held) return true;

  Interface* iface =
      registry_ != nullptr ? registry_->ResolveInterface(def) : nullptr;
  if (iface == nullptr) {
    Report(Facility::kWarning,
           "We didn't find the interface the group that has our needed "
           "interface definition is not found");
    Report(Facility::kWarning, "Class name ", name_);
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
  const int id = iface->GetUniqueId();
  try {
    positionByGuid_[guid] = position;
    auto byId = positionById_.emplace(id, position);
    if (!byId.second && position < byId.first->second) {
      byId.first->second = position;
    }
    CombinationDirectory::AddHolder(iface, this);
  } catch (...) {
    positionByGuid_.erase(guid);
    // The index by id is made anew when it is next used.
    positionByIdAt_ = ~interfaceIdChangeCount;
    interfaces_.SetItem(nullptr, position);
    throw;
  }
  internalInstance_.SetInterfaceInstance(
      position, iface->GetNewInstance(kNoOwner, -1, -1));
  for (int index = 0; index < instances_.GetItemCount(); ++index) {
    ClassInstanceInfo* record = GetRecord(index);
    if (record != nullptr) {
      CreateInterfaceInstance(record, position, record->instanceNr_);
    }
  }
  return true;
}

void InterfaceCombinationImpl::RemoveInterface(InterfaceDef* def) {
  EmptyMemo();
  if (def == nullptr) return;
  auto held = positionByGuid_.find(def->interfaceGuid);
  BRINDLE_INDEX_CHECK((held != positionByGuid_.end() ? held->second : -1) ==
                      WalkToGuid(def->interfaceGuid));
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
  auto byId = positionById_.find(iface->GetUniqueId());
  if (byId != positionById_.end() && byId->second == position) {
    positionById_.erase(byId);
    // Only an id of no registered interface (-1) can stand at another
    // position too: then the index is made anew.
    if (iface->GetUniqueId() < 0) positionByIdAt_ = ~interfaceIdChangeCount;
  }
  CombinationDirectory::RemoveHolder(iface, this);
}

void InterfaceCombinationImpl::DropLoadedPosition(int position) {
  ClearPosition(position);
  int count = 0;
  for (int p = 0; p < interfaces_.GetItemCount(); ++p) {
    if (interfaces_.GetItem(p) != nullptr) count = p + 1;
  }
  if (count == interfaces_.GetItemCount()) return;
  Zel_List kept;
  kept.ReserveItems(count);
  for (int p = 0; p < count; ++p) kept.SetItem(interfaces_.GetItem(p), p);
  interfaces_ = kept;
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
  if ((known & kMemoCodeBits) == kMemoHeld) {
    BRINDLE_INDEX_CHECK(MemoMatchesPositions(interfaceUniqueId, true));
    return true;
  }
  if (known == kMemoNotHeld) {
    BRINDLE_INDEX_CHECK(MemoMatchesPositions(interfaceUniqueId, false));
    return false;
  }
  const int position = FindPosition(interfaceUniqueId);
  memoIds_.push_back(interfaceUniqueId);
  hasInterfaceMemo_.SetItem(
      reinterpret_cast<void*>(
          position >= 0 ? kMemoHeld | (intptr_t{position} << kMemoPositionShift)
                        : kMemoNotHeld),
      interfaceUniqueId);
  return position >= 0;
}

int InterfaceCombinationImpl::FindPosition(int interfaceUniqueId) {
  const int position = LookUpPosition(interfaceUniqueId);
  BRINDLE_INDEX_CHECK(position == WalkToPosition(interfaceUniqueId));
  return position;
}

int InterfaceCombinationImpl::WalkToPosition(int interfaceUniqueId) {
  for (int position = 0; position < interfaces_.GetItemCount(); ++position) {
    Interface* iface = GetInterface(position);
    if (iface != nullptr && iface->GetUniqueId() == interfaceUniqueId) {
      return position;
    }
  }
  return -1;
}

int InterfaceCombinationImpl::WalkToGuid(const GUID& interfaceGuid) {
  for (int position = 0; position < interfaces_.GetItemCount(); ++position) {
    Interface* iface = GetInterface(position);
    if (iface != nullptr &&
        iface->GetInterfaceDef().interfaceGuid == interfaceGuid) {
      return position;
    }
  }
  return -1;
}

bool InterfaceCombinationImpl::MemoMatchesPositions(int interfaceUniqueId,
                                                    bool held) {
#ifndef NDEBUG
  if (memoEmptiedAt_ != interfaceIdChangeCount) return true;
#endif
  return (WalkToPosition(interfaceUniqueId) >= 0) == held;
}

int InterfaceCombinationImpl::LookUpPosition(int interfaceUniqueId) {
  // The memo's position, while that position still holds the interface.
  const intptr_t known =
      reinterpret_cast<intptr_t>(hasInterfaceMemo_.GetItem(interfaceUniqueId));
  if ((known & kMemoCodeBits) == kMemoHeld) {
    const int position = static_cast<int>(known >> kMemoPositionShift);
    Interface* iface = GetInterface(position);
    if (iface != nullptr && iface->GetUniqueId() == interfaceUniqueId) {
      return position;
    }
  }
  return FindPositionByIndex(interfaceUniqueId);
}

int InterfaceCombinationImpl::FindPositionByIndex(int interfaceUniqueId) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (positionByIdAt_ != interfaceIdChangeCount) {
      // Some interface's id changed since the index was made (or a removed
      // position may have hidden another): made anew, first position first.
      positionById_.clear();
      for (int position = 0; position < interfaces_.GetItemCount();
           ++position) {
        if (Interface* iface = GetInterface(position)) {
          positionById_.emplace(iface->GetUniqueId(), position);
        }
      }
      positionByIdAt_ = interfaceIdChangeCount;
    }
    auto found = positionById_.find(interfaceUniqueId);
    if (found == positionById_.end()) return -1;
    Interface* iface = GetInterface(found->second);
    if (iface != nullptr && iface->GetUniqueId() == interfaceUniqueId) {
      return found->second;
    }
    // An index just made from the positions answers as they stand.
    if (BRINDLE_NEVER(attempt == 1)) break;
    positionByIdAt_ = ~interfaceIdChangeCount;
  }
  return -1;
}

void InterfaceCombinationImpl::EmptyMemo() {
  for (int id : memoIds_) hasInterfaceMemo_.SetItem(nullptr, id);
  memoIds_.clear();
#ifndef NDEBUG
  memoEmptiedAt_ = interfaceIdChangeCount;
#endif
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
