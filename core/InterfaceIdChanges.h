// A count of the changes of any interface's unique id, anywhere in the
// module (an interface registered anew, or let go). A combination keeps its
// index of positions by unique id together with the count it was made at,
// and makes it again once the count moved.
//
// Module-internal.
#ifndef INTERFACECREATION_CORE_INTERFACEIDCHANGES_H_
#define INTERFACECREATION_CORE_INTERFACEIDCHANGES_H_

#include <cstdint>

inline uint64_t interfaceIdChangeCount = 0;

#endif  // INTERFACECREATION_CORE_INTERFACEIDCHANGES_H_
