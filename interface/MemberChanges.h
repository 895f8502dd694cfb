// A count of the changes that alter how instances see members, anywhere in
// the module: a member made, destroyed, or given another environment type,
// class type or internal instance, and a member put into or taken out of an
// interface. An interface keeps what it read of its members together with
// the count it read them at, and reads them again once the count moved.
//
// Module-internal.
#ifndef INTERFACECREATION_INTERFACE_MEMBERCHANGES_H_
#define INTERFACECREATION_INTERFACE_MEMBERCHANGES_H_

#include <cstdint>

inline uint64_t memberChangeCount = 0;

inline void NoteMemberChange() { ++memberChangeCount; }

#endif  // INTERFACECREATION_INTERFACE_MEMBERCHANGES_H_
