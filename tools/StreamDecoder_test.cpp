/*
 * Checks the stream decoder against bytes that a group saved and against streams built by hand.
 * SavedGroup produces the full group that the cut, corruption and definition tests start from,
 * while Group and WithChannel put together small ones whose parts can be left out or spoiled. Dump
 * runs bytes through DecodeStream into a text writer and gives a test both the verdict and the
 * text to search.
 */
#include "tools/StreamDecoder.h"

#include <sstream>

#include "brindle/HostChannelTypes.h"
#include "brindle/Zel_ChannelGroup.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceMember.h"
#include "testing/ModuleTest.h"
#include "tools/DumpTextWriter.h"

namespace {

const GUID kUnknownType = MakeGuid("{11111111-2222-3333-4444-555555555555}");

// The head of a group file up to its channel count, each part optional.
struct GroupHead {
  // Values can be given from the front: {2} changes the version alone, and {1, false, false,
  // false} leaves out the three fields between the version and the channel count.
  int32_t version = 1;
  bool guid = true;
  bool poolNumber = true;
  bool poolName = true;
};

// Writes the head in file order and does not compare channels with what follows, so a test can
// announce 1000 entries and add none.
StreamBuilder Group(const GroupHead& head, int32_t channels) {
  StreamBuilder builder;
  builder.Int32("ZCGF", head.version);
  if (head.guid) {
    builder.Guid("CGGU", MakeGuid("{01234567-89AB-4CDE-8F01-23456789ABCD}"));
  }
  if (head.poolNumber) builder.Int32("CGPN", 0);
  if (head.poolName) builder.Text("CGPL", "Pool", 80);
  builder.Int32("CGCC", channels);
  return builder;
}

// The builder is taken by value, so the caller's head stays as it was; the channel's bytes become
// one CGCD block.
Bytes WithChannel(StreamBuilder group, const GUID& type, const Bytes& data) {
  return group.Guid("CGCH", type).Tag("CGCD").Block(data).bytes();
}

class StreamDecoderTest : public ModuleTest {
 protected:
  // A group holding an interface with a member of every class type (one a
  // channel member holding a text channel) and a combination of it.
  Bytes SavedGroup() {
    Interface* iface = AddInterface();
    iface->SetName("All");
    // Members get the indexes 0 to 5 in this order, so index 2 has item type 4 and index 5 has
    // type 13, the one cast to a channel below. The tests rely on these places and on the count of
    // 6.
    for (int itemType : {0, 1, 4, 7, 9, 13}) iface->AddNewMember(itemType);
    iface->GetMember(2)->SetName("Label");
    MemberInstance* channel = iface->GetMember(5)->GetInternalInstance();
    if (channel != nullptr) {
      static_cast<IItemChannel*>(channel)->SetChannelType(kTextChannelTypeGuid,
                                                          -1);
    }
    channel_->CreateNewInterfaceComb();
    InterfaceCombination* combination = channel_->GetInterfaceComb(0);
    combination->SetName("Holder");
    InterfaceDef def = iface->GetInterfaceDef();
    combination->AddInterface(&def, -1);
    return SaveToBytes([&](ZelFileSaver* saver) { group_->Save(*saver); });
  }

  // Takes a copy because DecodeStream wants a mutable buffer, which also lets tests pass const
  // bytes. *whole is the opposite of damaged.
  static std::string Dump(Bytes bytes, bool* whole, bool fullHex = false) {
    std::ostringstream out;
    DumpTextWriter writer(out, true, fullHex);
    *whole = !DecodeStream(bytes, writer, fullHex).damaged;
    return out.str();
  }
};

TEST_F(StreamDecoderTest, EveryCutOfAGroupIsReportedAsDamaged) {
  Bytes bytes = SavedGroup();
  bool whole = false;
  std::string full = Dump(bytes, &whole);
  // The uncut group must be whole and its dump must reach the channel data; otherwise the cuts
  // below would prove nothing.
  ASSERT_TRUE(whole) << full;
  for (const char* line :
       {"\"ININ\" interface name: \"All\"", "template instance channel data",
        "\"CHAC\" channel data"}) {
    EXPECT_NE(full.find(line), std::string::npos) << line << "\n" << full;
  }
  // Lengths run from 0 to one byte short of the full size. Those below 4 are damaged because no
  // kind can be told from them, the others because an item is missing or cut.
  for (size_t length = 0; length < bytes.size(); ++length) {
    Bytes cut(bytes.begin(), bytes.begin() + static_cast<long>(length));
    std::string text = Dump(cut, &whole);
    EXPECT_FALSE(whole) << "cut at " << length << "\n" << text;
  }
}

TEST_F(StreamDecoderTest, ACutBlockIsMarkedAtItsTagAndShownInFull) {
  Bytes bytes = SavedGroup();
  const std::string text(bytes.begin(), bytes.end());
  // The string holds the bytes one to one, so the index found is also the offset that the dump
  // prints.
  const size_t tag = text.find("CGCD");
  ASSERT_NE(tag, std::string::npos);
  // Ten bytes short, the channel block no longer holds as many bytes as its size announces.
  Bytes cut(bytes.begin(), bytes.end() - 10);
  char offset[16];
  std::snprintf(offset, sizeof(offset), "%08zX", tag);
  bool whole = true;
  std::string shown = Dump(cut, &whole);
  EXPECT_FALSE(whole);
  EXPECT_NE(shown.find(std::string(offset) +
                       "      ! \"CGCD\" a block is cut short: the stream "
                       "ends inside it: "),
            std::string::npos)
      << shown;
  // With --hex every byte of it that is there, from its size on.
  std::string full = Dump(cut, &whole, true);
  // The bytes after the tag, the size field included, are printed 16 a line. With 40 present, (40
  // - 1) / 16 * 16 is 32, so the last line starts at tag + 4 + 32; subtracting 1 keeps a full last
  // line from counting as one more.
  const size_t present = cut.size() - tag - 4;
  const size_t lastLine = tag + 4 + (present - 1) / 16 * 16;
  std::snprintf(offset, sizeof(offset), "%08zX", lastLine);
  EXPECT_NE(full.find(std::string(offset) + "        "), std::string::npos)
      << full.substr(full.size() > 2000 ? full.size() - 2000 : 0);
  // Dots would mean that some bytes were left out.
  EXPECT_EQ(full.find("..."), std::string::npos);
}

TEST_F(StreamDecoderTest, CorruptBytesNeverStopTheDecoder) {
  Bytes bytes = SavedGroup();
  for (size_t offset = 0; offset < bytes.size(); ++offset) {
    // The masks cover the lowest bit, the highest bit and all eight. The test passes when each
    // call returns; the verdict is not compared, because a changed letter in a name, for example,
    // can leave a well-formed stream.
    for (unsigned char mask : {0x01, 0x80, 0xFF}) {
      bool whole = false;
      Dump(CorruptByte(bytes, offset, mask), &whole);
    }
  }
}

TEST_F(StreamDecoderTest, KeepsTheDefinitionsTheFileStores) {
  Bytes bytes = SavedGroup();
  std::ostringstream ignored;
  DumpTextWriter writer(ignored, true, false);
  DecodeResult result = DecodeStream(bytes, writer, false);
  Interface* iface = channel_->GetInterface(0);
  const StoredDefinitions& stored = result.definitions;
  ASSERT_EQ(stored.interfaces.size(), 1u);
  EXPECT_EQ(stored.interfaces[0].name, "All");
  EXPECT_EQ(stored.interfaces[0].guid, iface->GetInterfaceDef().interfaceGuid);
  EXPECT_EQ(stored.interfaces[0].channelGuid,
            channel_->GetInterfaceCreationGuid());
  ASSERT_EQ(stored.interfaces[0].members.size(), 6u);
  EXPECT_EQ(stored.interfaces[0].members[2].name, "Label");
  EXPECT_EQ(stored.interfaces[0].members[2].itemType, 4);
  ASSERT_EQ(stored.combinations.size(), 1u);
  EXPECT_EQ(stored.combinations[0].name, "Holder");
  ASSERT_EQ(stored.combinations[0].positions.size(), 1u);
  const StoredPosition& position = stored.combinations[0].positions[0];
  EXPECT_EQ(position.interfaceGuid, iface->GetInterfaceDef().interfaceGuid);
  // The position stores a signature of its own, so its members are counted apart from the six of
  // the interface.
  EXPECT_EQ(position.signature.size(), 6u);
}

// One rule for what is damage; `brindle check` applies the same decoder.
TEST_F(StreamDecoderTest, DamageIsWhatNoWriterPutsThere) {
  // A well-formed text channel, which the cases below use as it is or with one byte added.
  Bytes textChannel = StreamBuilder()
                          .Raw(ChannelBaseData("", 1))
                          .Tag("ZTXT")
                          .Block("hi", 2)
                          .bytes();
  // The shown text must appear for the undamaged cases too, so no case passes on its verdict
  // alone. Two cases mark the border of what is optional: the GUID, pool number and pool name may
  // be absent, the channel count may not.
  struct Case {
    const char* name;
    Bytes bytes;
    bool damaged;
    const char* shown;
  } cases[] = {
      {"a whole group",
       WithChannel(Group({}, 1), kTextChannelTypeGuid, textChannel), false,
       "\"ZTXT\" text: \"hi\""},
      {"optional group fields left out",
       Group({1, false, false, false}, 0).bytes(), false,
       "\"CGPL\" absent: the group keeps its pool name"},
      {"version 2", Group({2}, 0).bytes(), true,
       "! version 2 is not known (only version 1 is)"},
      {"bytes after the last entry",
       Group({}, 0).Raw("\x01\x02\x03", 3).bytes(), true,
       "! 3 bytes after the last entry of the file, read by no reader"},
      {"bytes after a channel's data",
       WithChannel(Group({}, 1), kTextChannelTypeGuid,
                   StreamBuilder().Raw(textChannel).Raw("\x07", 1).bytes()),
       true, "! 1 byte after the end of the channel's data"},
      {"channel without its base data",
       WithChannel(Group({}, 1), kTextChannelTypeGuid,
                   StreamBuilder().Tag("ZTXT").Block("hi", 2).bytes()),
       true, "! \"ZCHN\" missing"},
      {"channel count missing", StreamBuilder().Int32("ZCGF", 1).bytes(), true,
       "! \"CGCC\" missing; found the end of the data"},
      {"count larger than the data", Group({}, 1000).bytes(), true,
       "! count larger than the data; only 0 entries can follow"},
      {"field of the wrong size",
       StreamBuilder()
           .Int32("ZCGF", 1)
           .Int32("CGGU", 7)
           .Int32("CGCC", 0)
           .bytes(),
       true, "! \"CGGU\" unique group GUID: block of 4 bytes, expected 16"},
  };
  for (const Case& c : cases) {
    bool whole = false;
    std::string text = Dump(c.bytes, &whole);
    EXPECT_EQ(!whole, c.damaged) << c.name << "\n" << text;
    EXPECT_NE(text.find(c.shown), std::string::npos) << c.name << "\n" << text;
  }
}

TEST_F(StreamDecoderTest, UnknownChannelDataIsShownRawAndInFullOnRequest) {
  // No fitting block size follows WXYZ, so it is expected as a marker, with the three bytes up to
  // the LONG tag as raw ones. LONG holds 20 bytes, 4 more than the short form shows, which brings
  // out the dots.
  Bytes channel = StreamBuilder()
                      .Int32("ZCHN", 1)
                      .Int32("ABCD", 7)
                      .Tag("WXYZ")
                      .Raw("\x01\x02\x03", 3)
                      .Tag("LONG")
                      .Block(Bytes(20, '\x5A'))
                      .bytes();
  Bytes group = WithChannel(Group({}, 1), kUnknownType, channel);
  bool whole = false;
  std::string text = Dump(group, &whole);
  EXPECT_TRUE(whole) << text;
  for (const char* line :
       {"bytes, unknown channel", "\"ZCHN\" channel base, version: 1",
        "the channel's own data has no known layout",
        "\"ABCD\" block of 4 bytes: 07 00 00 00", "\"WXYZ\" marker",
        "raw 3 bytes: 01 02 03",
        "\"LONG\" block of 20 bytes: 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A "
        "5A 5A 5A ...\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }

  // In full, 16 bytes a line, each line at the offset of its first byte.
  std::string full = Dump(group, &whole, true);
  size_t block = full.find("\"LONG\" block of 20 bytes:\n");
  ASSERT_NE(block, std::string::npos) << full;
  // Each line starts with its offset as 8 hex digits; this reads the offset of the line that holds
  // LONG.
  size_t tagOffset =
      std::stoul(full.substr(full.rfind('\n', block) + 1, 8), nullptr, 16);
  char second[16];
  // The 12 covers the tag and the size in front of the data, the 16 the first full line, so this
  // is where the last 4 of the 20 bytes start.
  std::snprintf(second, sizeof(second), "%08zX",
                static_cast<size_t>(tagOffset + 12 + 16));
  EXPECT_NE(full.find(std::string(second) + " "), std::string::npos) << full;
  EXPECT_NE(full.find(" 5A 5A 5A 5A\n"), std::string::npos) << full;
  EXPECT_EQ(full.find("..."), std::string::npos) << full;
}

}  // namespace
