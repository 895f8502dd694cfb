// The project the class-instance fuzz target loads its inputs into, built
// in memory the same way in every process (its GUIDs come from a fixed
// sequence), so that saved class instances name its interfaces; the seed
// writer builds it too, with the same verbs.
//
// Group A ("PoolA") holds "Everything", an interface with a member of every
// item type 0 to 13, and "Second", with a removed member, and the
// combination "Combined": Everything, an empty position, Second. Group B
// ("PoolB") holds "Local" and the combination "Cross": Local and group A's
// Everything. Channel members hold data, text and skip-marker channels.
#ifndef BRINDLE_FUZZ_FUZZPROJECT_H_
#define BRINDLE_FUZZ_FUZZPROJECT_H_

#include <cstdint>

#include "testing/HeldClassInstance.h"

class Interface;
class InterfaceCombination;
class InterfaceCreation;
class InterfaceMember;
class MemberInstance;
class Zel_ChannelGroup;

namespace fuzz {

// The first field of the project's first GUID (see GuidSequence).
constexpr uint32_t kProjectGuids = 0x1C0A0000u;

using ::HeldClassInstance;

struct Project {
  static constexpr int kCombinationCount = 2;

  Zel_ChannelGroup* groupA = nullptr;
  Zel_ChannelGroup* groupB = nullptr;
  Interface* everything = nullptr;
  Interface* second = nullptr;
  Interface* local = nullptr;
  // 0: "Combined" of group A; 1: "Cross" of group B.
  InterfaceCombination* combinations[kCombinationCount] = {};
  Zel_ChannelGroup* combinationGroups[kCombinationCount] = {};
};

// Builds the project into the running engine, which owns its groups. Aborts
// when the module refuses a step.
Project BuildProject();

// The steps the project is built from, also for the seed writer's other
// structures. Each aborts when the module refuses it.
InterfaceCreation* AddChannel(Zel_ChannelGroup* group);
Interface* AddInterface(InterfaceCreation* channel, const char* name);
// A member of the item type named after it, whose own value object gets a
// distinct value (SetDistinctValue, testing/MemberValues.h).
InterfaceMember* AddMember(Interface* iface, int itemType, float seed);

// A new class instance of the combination, numbered by the registry, and
// the index of its record in the combination (-1 when none was made).
int CreateClassInstance(InterfaceCombination* combination,
                        HeldClassInstance* instance);

}  // namespace fuzz

#endif  // BRINDLE_FUZZ_FUZZPROJECT_H_
