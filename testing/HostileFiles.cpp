/*
 * Builds byte streams from small pieces: signatures and values form members, members form
 * interface definitions, and ChannelStream joins these with combinations into a channel, which
 * GroupFile wraps as a file. A channel is written in two passes, definitions first and channel
 * data after, so the bytes of one interface or combination lie in two places and must keep the
 * same order in both. Nested channels are finished bytes placed in a member's channel data. The
 * builders share no state. The last two return bare class instances instead of a group file.
 */
#include "testing/HostileFiles.h"

#include <cstdint>
#include <string>
#include <vector>

#include "brindle/HostChannelTypes.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/InterfaceCreation.h"

namespace {

// Item, environment and class types of the members used here.
struct MemberKind {
  int32_t itemType;
  int32_t envType;
  int32_t classType;
};
constexpr MemberKind kSharedChannel = {11, 0, 5};
constexpr MemberKind kPerCombinationChannel = {12, 1, 5};
constexpr MemberKind kPerCombinationText = {5, 1, 1};
constexpr MemberKind kPerCombinationFunction = {0, 1, 0};

// GUIDs that differ by a running number, so that files are reproducible.
GUID NumberedGuid(uint32_t kind, uint32_t number) {
  // Bytes not set below stay zero, so two GUIDs differ only in number and kind: NumberedGuid(2, 3)
  // has Data1 = 3 and Data2 = 2. The kind is cut to 16 bits.
  GUID guid = {};
  guid.Data1 = number;
  guid.Data2 = static_cast<uint16_t>(kind);
  guid.Data3 = 0x4000;
  guid.Data4[0] = 0x80;
  guid.Data4[7] = 0x5A;
  return guid;
}
// The kind keeps equal numbers apart: ChannelGuid(0) and InterfaceGuid(0) differ in Data2, so
// channels, interfaces and combinations can each be numbered from 0. GroupFile takes kind 9 for
// the group.
GUID ChannelGuid(uint32_t n) { return NumberedGuid(1, n); }
GUID InterfaceGuid(uint32_t n) { return NumberedGuid(2, n); }
GUID CombinationGuid(uint32_t n) { return NumberedGuid(3, n); }

Bytes OverloadedBlock() { return StreamBuilder().Bool("IIOM", false).bytes(); }

// The channel's GUID comes first, then that of the interface defined in it. Callers write the pair
// as a block after "ICID", which is how a combination position names its interface.
Bytes InterfaceDefBytes(const GUID& channel, const GUID& iface) {
  return StreamBuilder().RawGuid(channel).RawGuid(iface).bytes();
}

// A member's signature: the type numbers, the name and, after "IIIS", the
// signature form of its value object.
Bytes MemberSignature(const MemberKind& kind, const Bytes& valueSignature) {
  return StreamBuilder()
      .Bool("IIPM", false)
      .Int32("IIIT", kind.itemType)
      .Int32("IIET", kind.envType)
      .Int32("IICT", kind.classType)
      .Text("IIIN", "m", 79)
      .Tag("IIIS")
      .Raw(valueSignature)
      .bytes();
}

// A signature gives the channel type as a GUID tagged "IIIT", while the data form below has it
// untagged; the two are not interchangeable, and an interface's member entry needs both, signature
// first.
Bytes ChannelMemberSignature(const MemberKind& kind) {
  return MemberSignature(kind, StreamBuilder()
                                   .Raw(OverloadedBlock())
                                   .Guid("IIIT", kInterfaceCreationTypeGuid)
                                   .bytes());
}

// The data form of a channel member holding an InterfaceCreation channel.
Bytes ChannelMemberData() {
  return StreamBuilder()
      .Raw(OverloadedBlock())
      .RawGuid(kInterfaceCreationTypeGuid)
      .bytes();
}

// An interface definition: its head, then one "INIT" entry per member.
Bytes InterfaceDefinition(const GUID& guid,
                          const std::vector<Bytes>& memberEntries) {
  // The count is taken from the entries, so it matches what follows. An entry is copied as it
  // stands, which lets callers pass full members or ones cut down to two numbers.
  StreamBuilder b;
  b.Guid("INID", guid).Bool("INPI", false).Text("ININ", "O", 80);
  b.Int32("INIC", static_cast<int32_t>(memberEntries.size()));
  for (const Bytes& entry : memberEntries) b.Tag("INIT").Raw(entry);
  return b.bytes();
}

// The channel data of a channel member: the nested channel's own bytes,
// plain or scrambled in a "SAPR" block.
Bytes NestedChannelData(const Bytes& channel, bool scrambled) {
  if (!scrambled) return channel;
  // Scrambling works in place, so it runs on a copy and leaves the length unchanged; the size
  // written ahead of the block is therefore right for both the plain and the scrambled bytes.
  Bytes block = channel;
  const uint32_t size = static_cast<uint32_t>(block.size());
  ScrambleChannelData(block.data(), size);
  return StreamBuilder().Tag("SAPR").Uint32Block(size).Block(block).bytes();
}

// One combination's two passes.
struct Combination {
  // ChannelStream writes all definitions before the first channelData, both in the order of the
  // vector, so the two parts of a combination find each other by position alone.
  Bytes definition;
  Bytes channelData;
};

// A whole InterfaceCreation channel stream: base data, GUID, the definition
// pass and the channel-data pass.
Bytes ChannelStream(const GUID& guid, const std::vector<Bytes>& interfaces,
                    const std::vector<Bytes>& interfaceChannelData,
                    const std::vector<Combination>& combinations) {
  // Pass one entry in interfaceChannelData per interface, an empty one if it has no members;
  // nothing here checks that the two counts agree. With no combinations the stream ends in the
  // channel data of the last interface, which NestedChannelChain relies on.
  StreamBuilder b;
  b.Raw(ChannelBaseData("InterfaceCreation", 0)).Guid("INID", guid);
  b.Int32("ICIC", static_cast<int32_t>(interfaces.size()));
  for (const Bytes& definition : interfaces) b.Tag("ICIT").Raw(definition);
  b.Int32("ICCC", static_cast<int32_t>(combinations.size()));
  for (const Combination& c : combinations) b.Tag("ICI2").Raw(c.definition);
  // "ICI2" serves twice: here with the number of channel-data entries for the interfaces, and as
  // the bare tag in front of a combination in either pass.
  b.Int32("ICI2", static_cast<int32_t>(interfaceChannelData.size()));
  for (const Bytes& data : interfaceChannelData) b.Tag("ICIT").Raw(data);
  for (const Combination& c : combinations) b.Tag("ICI2").Raw(c.channelData);
  return b.bytes();
}

// Writes just the head: the caller must append as many "ICID" positions as it announces here.
Bytes CombinationHead(const GUID& guid, int32_t positions) {
  return StreamBuilder()
      .Guid("ICID", guid)
      .Bool("ICPC", false)
      .Text("IIIN", "K", 79)
      .Int32("ICIC", positions)
      .bytes();
}

// A combination of one interface whose members all have the given
// signature, with `internalInstance` as its stored internal instance data;
// the channel-data pass stores no channel data for the members.
Combination SinglePositionCombination(const GUID& guid, const GUID& channel,
                                      const GUID& iface,
                                      const std::vector<Bytes>& signatures,
                                      const Bytes& internalInstance) {
  // The same signature goes into both passes. For two members it is a count of 2 and two "INIT"
  // entries, and internalInstance must then hold two entries as well, since it follows the
  // signature unchanged.
  StreamBuilder signature;
  signature.Int32("INIC", static_cast<int32_t>(signatures.size()));
  for (const Bytes& member : signatures) signature.Tag("INIT").Raw(member);
  Combination c;
  c.definition = StreamBuilder()
                     .Raw(CombinationHead(guid, 1))
                     .Tag("ICID")
                     .Block(InterfaceDefBytes(channel, iface))
                     .Tag("ICSI")
                     .Raw(signature.bytes())
                     .Raw(internalInstance)
                     .bytes();
  StreamBuilder channelData;
  channelData.Int32("ICIC", 1)
      .Tag("ICID")
      .Block(InterfaceDefBytes(channel, iface))
      .Tag("ICSI")
      .Raw(signature.bytes());
  // One "IFNS" per member stands where its channel data would be. These tags are the last bytes of
  // the pass, and ChannelDataForAMemberInUse cuts one off to put real channel data there.
  for (size_t i = 0; i < signatures.size(); ++i) channelData.Tag("IFNS");
  c.channelData = channelData.bytes();
  return c;
}

// The nested channel of a cycle: a combination of the interface that holds
// the member, whose internal instance stores a value for that member.
Bytes CycleChannel(uint32_t number, const GUID& outerChannel, const GUID& iface,
                   const MemberKind& kind) {
  // One stored value for the one signature passed below. The data form repeats the channel type,
  // so reading the value sets the type of a member whose own channel is just being loaded.
  const Bytes storedValue =
      StreamBuilder().Tag("IFSI").Raw(ChannelMemberData()).Tag("ENDL").bytes();
  // The offset of 1000000 keeps the nested channels' GUIDs apart from channels 0 and 1, which
  // MemberCycle uses for the outer channel and the holders.
  return ChannelStream(
      ChannelGuid(1000000 + number), {}, {},
      {SinglePositionCombination(CombinationGuid(number), outerChannel, iface,
                                 {ChannelMemberSignature(kind)}, storedValue)});
}

Bytes GroupFile(const std::vector<Bytes>& channels) {
  StreamBuilder b;
  b.Int32("ZCGF", 1)
      .Guid("CGGU", NumberedGuid(9, 1))
      .Int32("CGPN", 0)
      .Text("CGPL", "Hostile", 80)
      .Int32("CGCC", static_cast<int32_t>(channels.size()));
  // A channel is stored as its type GUID followed by one block with its whole stream, so channels
  // of different sizes can follow one another.
  for (const Bytes& channel : channels) {
    b.Guid("CGCH", kInterfaceCreationTypeGuid).Tag("CGCD").Block(channel);
  }
  return b.bytes();
}

// With two copies, channel 0 defines interfaces 0 and 1; the member of interface 0 holds channel
// 1000000 with a combination of interface 0, and the member of interface 1 holds channel 1000001
// with one of interface 1. The cycles are thus separate, and the file grows evenly with the number
// of copies.
Bytes MemberCycle(int copies, bool scrambled, const MemberKind& kind,
                  bool withHolders) {
  const GUID outer = ChannelGuid(0);
  std::vector<Bytes> interfaces;
  std::vector<Bytes> channelData;
  std::vector<Combination> holders;
  for (int i = 0; i < copies; ++i) {
    const uint32_t n = static_cast<uint32_t>(i);
    const GUID iface = InterfaceGuid(n);
    interfaces.push_back(
        InterfaceDefinition(iface, {StreamBuilder()
                                        .Raw(ChannelMemberSignature(kind))
                                        .Raw(ChannelMemberData())
                                        .bytes()}));
    channelData.push_back(
        StreamBuilder()
            .Tag("INIT")
            .Raw(NestedChannelData(CycleChannel(n, outer, iface, kind),
                                   scrambled))
            .bytes());
    if (withHolders) {
      // Holders are numbered from 500000 so that their combinations do not share GUIDs with those
      // in the nested channels, which count from 0; this holds for up to 500000 copies. Their
      // "IFNS" stores no value for the member.
      holders.push_back(SinglePositionCombination(
          CombinationGuid(500000 + n), outer, iface,
          {ChannelMemberSignature(kind)}, StreamBuilder().Tag("IFNS").bytes()));
    }
  }
  std::vector<Bytes> channels = {
      ChannelStream(outer, interfaces, channelData, {})};
  // The holders' channel comes second because its combinations refer to interfaces that the first
  // channel defines.
  if (withHolders)
    channels.push_back(ChannelStream(ChannelGuid(1), {}, {}, holders));
  return GroupFile(channels);
}

// InterfaceCreation channels nested `levels` deep, the outermost first, each
// in a shared channel member of the one around it.
Bytes NestedChannelChain(int levels, bool scrambled) {
  // Level n (from 1, the outermost) is a channel with one interface whose
  // shared channel member holds level n + 1; the innermost is empty.
  auto level = [](uint32_t n, const Bytes& inner) {
    const Bytes member = StreamBuilder()
                             .Raw(ChannelMemberSignature(kSharedChannel))
                             .Raw(ChannelMemberData())
                             .bytes();
    return ChannelStream(ChannelGuid(n),
                         {InterfaceDefinition(InterfaceGuid(n), {member})},
                         {StreamBuilder().Tag("INIT").Raw(inner).bytes()}, {});
  };
  // The innermost channel has number 0 and the others count from 1 at the outside: three levels
  // give channel 1 holding 2 holding 0. With one level, or fewer, this empty channel is the whole
  // result.
  Bytes channel = ChannelStream(ChannelGuid(0), {}, {}, {});
  if (scrambled) {
    // A scrambled block needs its finished content and its size first, so this form is built from
    // the inside out. The outermost channel is returned plain, and a caller that nests it further
    // has to scramble it itself.
    for (int n = levels - 1; n >= 1; --n) {
      channel =
          level(static_cast<uint32_t>(n), NestedChannelData(channel, true));
    }
    return channel;
  }
  // In the plain form a level's data ends with the level inside it, so the
  // levels are written outermost first, each without its inner part.
  Bytes nested;
  // An empty inner part makes a level end right after its "INIT" tag, where the next level's bytes
  // belong. Appending the pieces gives the same stream as nesting them, without copying the inner
  // levels again at each step.
  for (int n = 1; n < levels; ++n) {
    const Bytes prefix = level(static_cast<uint32_t>(n), {});
    nested.insert(nested.end(), prefix.begin(), prefix.end());
  }
  nested.insert(nested.end(), channel.begin(), channel.end());
  return nested;
}

// A channel with the least a channel needs (the base data's version) and
// one combination of the interface, stored as a bare position.
Bytes SmallChannelWithACombination(const GUID& channel, const GUID& iface) {
  // Written by hand because ChannelStream would add a GUID, an interface count and a second pass.
  // The bytes stop after the single position, which keeps the channel small next to the interface
  // values it refers to.
  return StreamBuilder()
      .Int32("ZCHN", 1)
      .Int32("ICCC", 1)
      .Tag("ICI2")
      .Int32("ICIC", 1)
      .Tag("ICID")
      .Block(InterfaceDefBytes(channel, iface))
      .bytes();
}

// `first`, the channel that defines interface 0 of channel 0, then
// `channels` small channels, each with a combination of that interface.
Bytes CombinationsInSmallChannels(const Bytes& first, int channels) {
  // The vector is filled with one channel more than asked for and its front is then replaced: for
  // three small channels it holds four, the defining one first, so the interface precedes the
  // combinations that name it.
  std::vector<Bytes> all(
      static_cast<size_t>(channels) + 1,
      SmallChannelWithACombination(ChannelGuid(0), InterfaceGuid(0)));
  all.front() = first;
  return GroupFile(all);
}

// Interface 0 of channel 0 with one per-combination channel member, whose
// channel data is `channel`; and interface 1, without members.
Bytes InterfaceHoldingAChannel(const Bytes& channel, bool scrambled) {
  const Bytes member = StreamBuilder()
                           .Raw(ChannelMemberSignature(kPerCombinationChannel))
                           .Raw(ChannelMemberData())
                           .bytes();
  // Interface 1 has no members and so gets an empty channel-data entry, without "INIT"; it is
  // still needed to keep the entries in step. CombinationsCopyingAChannel has its held
  // combinations refer to this interface.
  return ChannelStream(ChannelGuid(0),
                       {InterfaceDefinition(InterfaceGuid(0), {member}),
                        InterfaceDefinition(InterfaceGuid(1), {})},
                       {StreamBuilder()
                            .Tag("INIT")
                            .Raw(NestedChannelData(channel, scrambled))
                            .bytes(),
                        Bytes()},
                       {});
}

}  // namespace

Bytes HostileFiles::SharedMemberCycle(int copies, bool scrambled) {
  return MemberCycle(copies, scrambled, kSharedChannel, false);
}

// The holders make this a file of two channels, where the shared form above has one.
Bytes HostileFiles::PerCombinationMemberCycle(int copies, bool scrambled) {
  return MemberCycle(copies, scrambled, kPerCombinationChannel, true);
}

Bytes HostileFiles::NestedChannels(int levels, bool scrambled) {
  return GroupFile({NestedChannelChain(levels, scrambled)});
}

Bytes HostileFiles::ChannelDataForAMemberInUse(bool scrambled) {
  const GUID outer = ChannelGuid(0);
  const GUID iface = InterfaceGuid(0);
  const Bytes member = StreamBuilder()
                           .Raw(ChannelMemberSignature(kSharedChannel))
                           .Raw(ChannelMemberData())
                           .bytes();
  // With one signature, the holder's channel-data pass ends in a single "IFNS" of 4 bytes. The
  // resize below removes exactly that tag, so the "IFSI" and "CHAC" that are appended take its
  // place; with more members, the earlier ones would keep theirs.
  Combination holder =
      SinglePositionCombination(CombinationGuid(0), outer, iface,
                                {ChannelMemberSignature(kSharedChannel)},
                                StreamBuilder().Tag("IFNS").bytes());
  // Channel data for the shared member, in place of "IFNS".
  holder.channelData.resize(holder.channelData.size() - 4);
  const Bytes again =
      NestedChannelData(ChannelStream(ChannelGuid(2), {}, {}, {}), scrambled);
  holder.channelData = StreamBuilder()
                           .Raw(holder.channelData)
                           .Tag("IFSI")
                           .Tag("CHAC")
                           .Raw(again)
                           .bytes();
  const Bytes cycle = ChannelStream(ChannelGuid(1), {}, {}, {holder});
  // Belongs to the second interface, whose data comes after the cycle in the stream. Its own
  // interface 3 can be found only if reading goes on at the right place once the cycle has been
  // dealt with.
  const Bytes following =
      ChannelStream(ChannelGuid(3), {InterfaceDefinition(InterfaceGuid(3), {})},
                    {Bytes()}, {});
  return GroupFile(
      {ChannelStream(outer,
                     {InterfaceDefinition(iface, {member}),
                      InterfaceDefinition(InterfaceGuid(1), {member})},
                     {StreamBuilder()
                          .Tag("INIT")
                          .Raw(NestedChannelData(cycle, scrambled))
                          .bytes(),
                      StreamBuilder()
                          .Tag("INIT")
                          .Raw(NestedChannelData(following, scrambled))
                          .bytes()},
                     {})});
}

Bytes HostileFiles::LargeTextInManyCombinations(size_t size) {
  const GUID channel = ChannelGuid(0);
  const GUID iface = InterfaceGuid(0);
  // Half of the size goes to the text and half to combinations: a size of 1000 gives 500
  // characters and about 500 bytes of combinations. The tags and signatures around them are extra,
  // so the file comes out somewhat larger than asked.
  const std::string text(size / 2, 't');
  const Bytes textData = StreamBuilder()
                             .Raw(OverloadedBlock())
                             .Raw(ChannelBaseData("Text", 1))
                             .Tag("ZTXT")
                             .Block(text.data(), text.size())
                             .bytes();
  const Bytes member =
      StreamBuilder()
          .Raw(MemberSignature(kPerCombinationText, OverloadedBlock()))
          .Raw(textData)
          .bytes();
  std::vector<Combination> combinations;
  const Bytes bare = StreamBuilder()
                         .Tag("ICID")
                         .Block(InterfaceDefBytes(channel, iface))
                         .bytes();
  size_t used = 0;
  // Adds combinations until their share is reached, so the last one may exceed it. The 8 counts
  // the two "ICI2" tags of 4 bytes that ChannelStream puts before the definition and before the
  // channel data. A size of 0 or 1 gives none.
  for (uint32_t n = 0; used < size / 2; ++n) {
    Combination c;
    c.definition = StreamBuilder()
                       .Raw(CombinationHead(CombinationGuid(n), 1))
                       .Raw(bare)
                       .bytes();
    c.channelData = StreamBuilder().Tag("ICNI").bytes();
    used += c.definition.size() + c.channelData.size() + 8;
    combinations.push_back(c);
  }
  return GroupFile(
      {ChannelStream(channel, {InterfaceDefinition(iface, {member})},
                     {StreamBuilder().Tag("INIT").bytes()}, combinations)});
}

Bytes HostileFiles::MembersTimesCombinations(int members, int combinations) {
  const GUID channel = ChannelGuid(0);
  const GUID iface = InterfaceGuid(0);
  // The least a member entry can hold: its environment and class type.
  const Bytes member = StreamBuilder()
                           .Int32("IIET", kPerCombinationFunction.envType)
                           .Int32("IICT", kPerCombinationFunction.classType)
                           .bytes();
  std::vector<Bytes> entries(static_cast<size_t>(members), member);
  StreamBuilder channelData;
  // The channel-data pass has one "INIT" per member, function members included, so the tags must
  // be as many as the entries above.
  for (int i = 0; i < members; ++i) channelData.Tag("INIT");
  std::vector<Combination> stored;
  // The file grows with the sum of the two numbers, the members to be made with their product:
  // 1000 members and 1000 combinations are 2000 entries in the file but 1000000 pairs.
  for (int n = 0; n < combinations; ++n) {
    Combination c;
    c.definition = StreamBuilder()
                       .Raw(CombinationHead(CombinationGuid(n), 1))
                       .Tag("ICID")
                       .Block(InterfaceDefBytes(channel, iface))
                       .bytes();
    c.channelData = StreamBuilder().Tag("ICNI").bytes();
    stored.push_back(c);
  }
  return GroupFile(
      {ChannelStream(channel, {InterfaceDefinition(iface, entries)},
                     {channelData.bytes()}, stored)});
}

Bytes HostileFiles::ManyPositions(int positions) {
  const GUID channel = ChannelGuid(0);
  std::vector<Bytes> interfaces;
  std::vector<Bytes> channelData;
  StreamBuilder definition;
  definition.Raw(CombinationHead(CombinationGuid(0), positions));
  for (int i = 0; i < positions; ++i) {
    const GUID iface = InterfaceGuid(static_cast<uint32_t>(i));
    // The GUID alone is enough to be named by a position, so no member count is written, and the
    // channel data for the interface is empty.
    interfaces.push_back(StreamBuilder().Guid("INID", iface).bytes());
    channelData.push_back({});
    definition.Tag("ICID").Block(InterfaceDefBytes(channel, iface));
  }
  Combination c;
  c.definition = definition.bytes();
  // A position count of 0 ends the combination's second pass at once, although its definition
  // announces all the positions.
  c.channelData = StreamBuilder().Int32("ICIC", 0).bytes();
  return GroupFile({ChannelStream(channel, interfaces, channelData, {c})});
}

Bytes HostileFiles::BareInterfaceEntries(int count) {
  StreamBuilder b;
  b.Raw(ChannelBaseData("InterfaceCreation", 0)).Guid("INID", ChannelGuid(0));
  // The stream ends with the last tag: no combination count and no second pass follow, so nearly
  // all of its bytes are entries.
  b.Int32("ICIC", count);
  for (int i = 0; i < count; ++i) b.Tag("ICIT");
  return GroupFile({b.bytes()});
}

Bytes HostileFiles::BareCombinationEntries(int count) {
  StreamBuilder b;
  b.Raw(ChannelBaseData("InterfaceCreation", 0)).Guid("INID", ChannelGuid(0));
  // The interface count of 0 keeps the usual order, interfaces before combinations, and leaves the
  // entries below as combinations alone.
  b.Int32("ICIC", 0).Int32("ICCC", count);
  for (int i = 0; i < count; ++i) b.Tag("ICI2");
  return GroupFile({b.bytes()});
}

Bytes HostileFiles::CombinationsOfAWideInterface(int channels, int members) {
  // The least a member entry can hold: its environment and class type.
  const Bytes member = StreamBuilder()
                           .Int32("IIET", kPerCombinationFunction.envType)
                           .Int32("IICT", kPerCombinationFunction.classType)
                           .bytes();
  // The wide interface is stored once and referred to by each small channel, so 100 channels and
  // 50 members take 150 small pieces in the file but call for 5000 copied values.
  StreamBuilder channelData;
  for (int i = 0; i < members; ++i) channelData.Tag("INIT");
  const Bytes first = ChannelStream(
      ChannelGuid(0),
      {InterfaceDefinition(
          InterfaceGuid(0),
          std::vector<Bytes>(static_cast<size_t>(members), member))},
      {channelData.bytes()}, {});
  return CombinationsInSmallChannels(first, channels);
}

Bytes HostileFiles::CombinationsCopyingAChannel(int channels, int combinations,
                                                bool scrambled) {
  // The held channel: combinations of interface 1, as bare positions.
  Combination bare;
  // These combinations have no head, so they carry no GUID and are identical bytes. Interface 1
  // has no members, so the work lies in the number of combinations: with 100 channels and 50
  // combinations, 5000 are loaded through copies.
  bare.definition =
      StreamBuilder()
          .Int32("ICIC", 1)
          .Tag("ICID")
          .Block(InterfaceDefBytes(ChannelGuid(0), InterfaceGuid(1)))
          .bytes();
  bare.channelData = StreamBuilder().Tag("ICNI").bytes();
  const Bytes held = ChannelStream(
      ChannelGuid(1), {}, {},
      std::vector<Combination>(static_cast<size_t>(combinations), bare));
  return CombinationsInSmallChannels(InterfaceHoldingAChannel(held, scrambled),
                                     channels);
}

Bytes HostileFiles::CombinationsCopyingNestedChannels(int channels, int levels,
                                                      bool scrambled) {
  // The flag is needed twice: the chain uses it for the levels inside, and
  // InterfaceHoldingAChannel for the outermost level, which the chain returns plain.
  return CombinationsInSmallChannels(
      InterfaceHoldingAChannel(NestedChannelChain(levels, scrambled),
                               scrambled),
      channels);
}

Bytes HostileFiles::UnmatchedCount(int count) {
  StreamBuilder b;
  b.Raw(ChannelBaseData("InterfaceCreation", 0)).Guid("INID", ChannelGuid(0));
  // The count is written as given and followed by 4 bytes for each position claimed, so the stream
  // does not run out before the positions have been tried.
  b.Int32("ICIC", count);
  for (int i = 0; i < count; ++i) b.Tag("XXXX");
  return GroupFile({b.bytes()});
}

Bytes HostileFiles::SharedMemberClassInstance(const GUID& interfaceGuid,
                                              const GUID& channelGuid,
                                              int members) {
  // Signatures and stored values are both repeated `members` times, so the nested channel
  // describes as many members as the class instance does.
  std::vector<Bytes> signatures(static_cast<size_t>(members),
                                ChannelMemberSignature(kSharedChannel));
  StreamBuilder internalInstance;
  for (int i = 0; i < members; ++i) {
    internalInstance.Tag("IFSI").Raw(ChannelMemberData()).Tag("ENDL");
  }
  const Bytes nested = ChannelStream(
      ChannelGuid(7), {}, {},
      {SinglePositionCombination(CombinationGuid(7), channelGuid, interfaceGuid,
                                 signatures, internalInstance.bytes())});
  StreamBuilder b;
  b.Int32("ICIC", 1).Guid("ICTD", interfaceGuid).Tag("ICIF");
  // The values of all members come first and their channel data after, in a second loop, followed
  // by "ENDI"; joining the loops would change the format. The whole nested channel is repeated for
  // each member, so the size grows with the square: 10 members store 10 channels with 10 values
  // each.
  for (int i = 0; i < members; ++i) {
    b.Tag("IFSI").Raw(ChannelMemberData()).Tag("ENDL");
  }
  for (int i = 0; i < members; ++i) b.Tag("IFSI").Tag("CHAC").Raw(nested);
  b.Tag("ENDI");
  return b.bytes();
}

Bytes HostileFiles::ClassInstancesCopyingTheirInterface(
    const GUID& interfaceGuid, const GUID& channelGuid, int instances) {
  // Differs from the kinds at the top in its environment type, 2, and is used for the signature
  // alone.
  constexpr MemberKind kPerInstanceChannel = {13, 2, 5};
  // The nested channel: a combination of the interface, stored as a bare
  // position, so that making its internal instance copies every
  // per-combination and per-instance value of the interface.
  Combination holder;
  holder.definition = StreamBuilder()
                          .Raw(CombinationHead(CombinationGuid(8), 1))
                          .Tag("ICID")
                          .Block(InterfaceDefBytes(channelGuid, interfaceGuid))
                          .bytes();
  holder.channelData = StreamBuilder().Tag("ICNI").bytes();
  const Bytes nested = ChannelStream(ChannelGuid(8), {}, {}, {holder});
  // A signature of the first member alone: the readers walk no further.
  const Bytes signature = StreamBuilder()
                              .Int32("INIC", 1)
                              .Tag("INIT")
                              .Raw(ChannelMemberSignature(kPerInstanceChannel))
                              .bytes();
  StreamBuilder b;
  // An instance is complete in itself, from its own "ICIC" to "ENDI", so the next can follow
  // directly. The signature covers one member, so one value and one channel-data entry follow it;
  // the nested channel is the same bytes each time.
  for (int n = 0; n < instances; ++n) {
    b.Int32("ICIC", 1).Guid("ICTD", interfaceGuid);
    b.Tag("ICSI").Raw(signature).Tag("ICIF");
    b.Tag("IFSI").Raw(ChannelMemberData()).Tag("ENDL");
    b.Tag("IFSI").Tag("CHAC").Raw(nested);
    b.Tag("ENDI");
  }
  return b.bytes();
}
