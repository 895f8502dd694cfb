// Class instances of a combination: one record per class instance, holding
// per position the number of its instance of that interface.
#include <memory>

#include "brindle/InterfaceRegistry.h"
#include "combination/InterfaceCombinationImpl.h"
#include "interfacecreation/Interface.h"

// Makes, looks up, updates and removes the class instances of a combination. CreateInstance puts a
// record in instances_, registers it to get its number, then asks the interface at each filled
// position for an instance and notes that instance's number in the record. Lookups and single
// updates go back the same way, from instance index to record to interface instance number to
// interface. The list holds bare pointers, so RemoveInstance deletes the record and empties its
// slot; the slot stays, which keeps the other indexes valid.
ClassInstanceInfo* InterfaceCombinationImpl::GetRecord(int instanceIndex) {
  return static_cast<ClassInstanceInfo*>(instances_.GetItem(instanceIndex));
}

int InterfaceCombinationImpl::CreateInstance(ClassInstance* classInstance) {
  auto made = std::make_unique<ClassInstanceInfo>();
  made->skipSave_ = false;
  made->interfaceInstances_.reserve(
      static_cast<size_t>(interfaces_.GetItemCount()));
  // The index must be known before the registry call below, which files the record under it.
  // Ownership then passes from the smart pointer to the list, and RemoveInstance frees the record.
  made->index_ = instances_.AddItemOrNULL(made.get());
  ClassInstanceInfo* record = made.release();
  // Without a registry the number is -1, and the interface instances below are made with -1 too.
  record->instanceNr_ = registry_ != nullptr
                            ? registry_->RegisterClassInstance(
                                  uniqueId_, record->index_, classInstance)
                            : -1;
  for (int position = 0; position < interfaces_.GetItemCount(); ++position) {
    if (GetInterface(position) != nullptr) {
      CreateInterfaceInstance(record, position, record->instanceNr_);
    }
  }
  return record->instanceNr_;
}

void InterfaceCombinationImpl::CreateInterfaceInstance(ClassInstanceInfo* info,
                                                       int position,
                                                       int instanceNr) {
  Interface* iface = GetInterface(position);
  if (iface == nullptr || info == nullptr) return;
  // The position's internal instance is the template. The class instance's number goes along so
  // that the member caches can hold the new values under it.
  int interfaceInstanceNr = iface->GetNewInstance(
      uniqueId_, internalInstance_.GetInterfaceInstance(position), instanceNr);
  info->SetInterfaceInstance(position, interfaceInstanceNr);
}

void InterfaceCombinationImpl::RemoveInterfaceInstance(ClassInstanceInfo* info,
                                                       int position) {
  Interface* iface = GetInterface(position);
  if (iface == nullptr || info == nullptr) return;
  iface->RemoveInstance(info->GetInterfaceInstance(position));
}

void InterfaceCombinationImpl::RemoveInstance(int instanceIndex, bool flag) {
  ClassInstanceInfo* record = GetRecord(instanceIndex);
  if (record != nullptr) {
    // The interface instances go first, while the record still holds their numbers. The registry
    // call needs the record as well, so the delete comes last.
    for (int position = 0; position < interfaces_.GetItemCount(); ++position) {
      RemoveInterfaceInstance(record, position);
    }
    if (registry_ != nullptr) {
      registry_->UnregisterClassInstance(record->instanceNr_, flag);
    }
    delete record;
  }
  // Only an existing entry is cleared: one past the end would grow the list.
  if (instanceIndex >= 0 && instanceIndex < instances_.GetItemCount()) {
    instances_.SetItem(nullptr, instanceIndex);
  }
}

int InterfaceCombinationImpl::GetInterfaceInstanceNr(int position,
                                                     int instanceIndex) {
  ClassInstanceInfo* record = GetRecord(instanceIndex);
  return record != nullptr ? record->GetInterfaceInstance(position) : -1;
}

int InterfaceCombinationImpl::GetInstanceInterfaceNr(int instanceIndex,
                                                     int position) {
  return GetInterfaceInstanceNr(position, instanceIndex);
}

int InterfaceCombinationImpl::GetInterfaceInstanceNrById(int interfaceUniqueId,
                                                         int instanceIndex) {
  const int position = FindPosition(interfaceUniqueId);
  return position >= 0 ? GetInterfaceInstanceNr(position, instanceIndex) : -1;
}

MemberInstance* InterfaceCombinationImpl::GetInstanceInterfaceMember(
    int interfaceUniqueId, int instanceIndex, int memberNr) {
  // Noted before any check, so that lookups ending in null are counted too.
  if (registry_ != nullptr) {
    registry_->NoteClassMemberAccess(interfaceUniqueId, instanceIndex,
                                     memberNr);
  }
  ClassInstanceInfo* record = GetRecord(instanceIndex);
  if (record == nullptr) return nullptr;
  const int position = FindPosition(interfaceUniqueId);
  if (position < 0) return nullptr;
  return GetInterface(position)->GetInstanceInterfaceMember(
      record->GetInterfaceInstance(position), memberNr);
}

void InterfaceCombinationImpl::UpdateInstances(int position, int memberNr) {
  Interface* iface = GetInterface(position);
  // Passing uniqueId_ limits the update to instances made for this combination.
  if (iface != nullptr) iface->UpdateInstances(memberNr, uniqueId_);
}

void InterfaceCombinationImpl::UpdateInstance(int instanceIndex,
                                              int interfaceUniqueId,
                                              int memberNr) {
  ClassInstanceInfo* record = GetRecord(instanceIndex);
  if (record == nullptr) return;
  for (int position = 0; position < interfaces_.GetItemCount(); ++position) {
    Interface* iface = GetInterface(position);
    // The loop goes on after a match, so an interface held at several positions is updated at each
    // of them.
    if (iface != nullptr && iface->GetUniqueId() == interfaceUniqueId) {
      iface->UpdateInstance(record->GetInterfaceInstance(position), memberNr);
    }
  }
}
