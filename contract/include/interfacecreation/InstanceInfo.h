// An interface's record of one of its instances: per member number, the
// value object and whether the record owns it. The interface owns the
// records; destroying a record destroys no value object (the interface lets
// owned objects go first, member by member).
#ifndef INTERFACECREATION_INSTANCEINFO_H_
#define INTERFACECREATION_INSTANCEINFO_H_

#include <stdint.h>

#include "brindle/Zel_List.h"

// Codes of memberOwnership.
enum MemberOwnership {
  kOwnershipNone = 0,    // no member in the slot when the entry was made
  kOwnershipShared = 1,  // belongs to the member or to the template record
  kOwnershipOwned = 2,   // made for this record, destroyed when it lets go
};

// The owner id of an instance that belongs to no combination.
constexpr int kNoOwner = -2;

struct InstanceInfo {
  Zel_List memberInstances;  // MemberInstance* per member number
  Zel_List memberOwnership;  // MemberOwnership codes, stored as pointers
  int32_t interfaceInstanceNr = -1;
  int32_t classInstanceNr = -1;
  int32_t ownerId = kNoOwner;
  int32_t templateInstanceNr = -1;
};

// The ownership code of a record's member; 0 where none was written.
inline int GetOwnershipCode(const InstanceInfo& info, int memberNr) {
  return static_cast<int>(
      reinterpret_cast<intptr_t>(info.memberOwnership.GetItem(memberNr)));
}

inline void SetOwnershipCode(InstanceInfo& info, int memberNr, int code) {
  info.memberOwnership.SetItem(reinterpret_cast<void*>(intptr_t{code}),
                               memberNr);
}

#endif  // INTERFACECREATION_INSTANCEINFO_H_
