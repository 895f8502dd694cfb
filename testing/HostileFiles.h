// Channel-group streams built the way a hostile file's author builds them:
// structures the module's savers never write, each at a chosen size, for the
// tests that check every load ends cleanly in time and memory linear in the
// file's size. Every stream is a whole channel-group file (Zel_ChannelGroup::
// Load reads it) whose channels are InterfaceCreation channels.
//
// `scrambled` selects how channels nested in channel members are stored:
// the "SAPR" form a named file holds, or the plain form of a memory save.
#ifndef BRINDLE_TESTING_HOSTILEFILES_H_
#define BRINDLE_TESTING_HOSTILEFILES_H_

#include <cstddef>

#include "brindle/Platform.h"
#include "testing/StreamBuilder.h"

class HostileFiles {
 public:
  // `copies` interfaces, each with a shared channel member whose nested
  // InterfaceCreation channel holds a combination of that very interface,
  // with a stored value for the member in the combination's internal
  // instance: loading the nested channel re-types the member that holds it.
  static Bytes SharedMemberCycle(int copies, bool scrambled);
  // The same with per-combination channel members, and a second channel
  // whose combinations hold the interfaces: making their internal instances
  // copies a member whose channel holds a combination of the same
  // interface, whose internal instance copies the member again.
  static Bytes PerCombinationMemberCycle(int copies, bool scrambled);
  // InterfaceCreation channels nested `levels` deep, each in a shared
  // channel member of the one around it.
  static Bytes NestedChannels(int levels, bool scrambled);
  // An interface whose shared channel member holds a channel with a
  // combination of that interface, whose channel-data pass stores channel
  // data for the shared member, the very member whose channel is loading;
  // then a second interface whose channel member's channel holds one
  // interface.
  static Bytes ChannelDataForAMemberInUse(bool scrambled);
  // One interface with a per-combination text member whose default holds
  // about half of `size` bytes, and as many combinations of it as fit in
  // the other half (no stored internal instances).
  static Bytes LargeTextInManyCombinations(size_t size);
  // One interface with `members` per-combination function members and
  // `combinations` combinations of it, each stored as one bare position.
  static Bytes MembersTimesCombinations(int members, int combinations);
  // `positions` interfaces without members and one combination holding
  // them all.
  static Bytes ManyPositions(int positions);
  // An interface count followed by that many bare "ICIT" entries: every
  // 4 bytes make an interface.
  static Bytes BareInterfaceEntries(int count);
  // A combination count followed by that many bare "ICI2" entries: every 4
  // bytes make a combination.
  static Bytes BareCombinationEntries(int count);

  // Many small channels, each holding one combination (a bare position) of
  // an interface that the first channel defines, so that the internal
  // instance of every combination copies that interface's values:
  // - an interface of `members` per-combination function members;
  static Bytes CombinationsOfAWideInterface(int channels, int members);
  // - an interface whose per-combination channel member holds a channel of
  //   `combinations` combinations: every copy loads them all again;
  static Bytes CombinationsCopyingAChannel(int channels, int combinations,
                                           bool scrambled);
  // - an interface whose per-combination channel member holds
  //   InterfaceCreation channels nested `levels` deep.
  static Bytes CombinationsCopyingNestedChannels(int channels, int levels,
                                                 bool scrambled);

  // An interface count followed by bytes that match no entry: each position
  // reports again.
  static Bytes UnmatchedCount(int count);

  // A class instance for a combination of one interface whose `members`
  // members are all shared channel members: its value for each re-types
  // the member to InterfaceCreation, and the member's channel data then
  // holds a channel whose combination's internal instance stores a value for
  // the same members again.
  static Bytes SharedMemberClassInstance(const GUID& interfaceGuid,
                                         const GUID& channelGuid, int members);
  // `instances` class instances one after another, as a holding module
  // stores them in one stream with signatures, for a combination of one
  // interface whose first member is a per-instance channel member of the
  // InterfaceCreation type: each gives that member a channel holding a
  // combination of the same interface, whose internal instance copies the
  // interface's per-combination and per-instance values.
  static Bytes ClassInstancesCopyingTheirInterface(const GUID& interfaceGuid,
                                                   const GUID& channelGuid,
                                                   int instances);
};

#endif  // BRINDLE_TESTING_HOSTILEFILES_H_
