// What the member value objects cost once made, as a load is charged for
// those it makes (brindle/ZelLoadState.h): the object, what it allocates at
// once and the heap's own bookkeeping, rounded up.
#ifndef INTERFACECREATION_MEMBERS_MEMBERCOSTS_H_
#define INTERFACECREATION_MEMBERS_MEMBERCOSTS_H_

#include <cstdint>

// A host channel object, of a type whose size the module cannot know (a
// text member's text channel, a channel member's channel).
constexpr uint64_t kHostChannelCost = 512;

// A value object of the class type (0 to 5) with what it makes at once; 0
// for a class type that makes none. A channel member's channel, made
// later, and a text's characters are not included.
uint64_t MemberInstanceCost(int classType);

#endif  // INTERFACECREATION_MEMBERS_MEMBERCOSTS_H_
