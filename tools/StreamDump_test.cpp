/*
 * Checks DumpStream from outside, by its answer and by pieces of the text it prints. Two tests
 * save a real group through the fixture and then spoil the bytes, one by cutting the stream and
 * one by changing a single byte at a time. The third builds a small stream by hand around a
 * channel the decoder does not know. All of them go through Dump(), which hands back text and
 * answer together so that a failing check can print the tree.
 */
#include "tools/StreamDump.h"

#include <sstream>

#include "brindle/HostChannelTypes.h"
#include "brindle/Zel_ChannelGroup.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceMember.h"
#include "testing/ModuleTest.h"

namespace {

class StreamDumpTest : public ModuleTest {
 protected:
  // A group holding an interface with a member of every class type (one a
  // channel member holding a text channel) and a combination of it.
  Bytes SavedGroup() {
    Interface* iface = AddInterface();
    iface->SetName("All");
    // The order matters: type 13 is added last and so becomes member 5, which the next lines fetch
    // to give it a text channel.
    for (int itemType : {0, 1, 4, 7, 9, 13}) iface->AddNewMember(itemType);
    MemberInstance* channel = iface->GetMember(5)->GetInternalInstance();
    if (channel != nullptr) {
      static_cast<IItemChannel*>(channel)->SetChannelType(kTextChannelTypeGuid,
                                                          -1);
    }
    channel_->CreateNewInterfaceComb();
    InterfaceDef def = iface->GetInterfaceDef();
    channel_->GetInterfaceComb(0)->AddInterface(&def, -1);
    return SaveToBytes([&](ZelFileSaver* saver) { group_->Save(*saver); });
  }

  static std::string Dump(const Bytes& bytes, bool* whole) {
    std::ostringstream out;
    *whole = DumpStream(bytes, out);
    return out.str();
  }
};

TEST_F(StreamDumpTest, EveryCutOfAGroupIsReportedAsDamaged) {
  Bytes bytes = SavedGroup();
  bool whole = false;
  std::string full = Dump(bytes, &whole);
  // The uncut stream must decode whole first; otherwise the cuts below would prove nothing.
  ASSERT_TRUE(whole) << full;
  for (const char* line :
       {"\"ININ\" interface name: \"All\"",
        "template instance channel data:", "\"CHAC\" channel data:"}) {
    EXPECT_NE(full.find(line), std::string::npos) << line << "\n" << full;
  }
  // Runs from the empty stream to one byte short of the full one. The full length is left out
  // because it is the undamaged case.
  for (size_t length = 0; length < bytes.size(); ++length) {
    Bytes cut(bytes.begin(), bytes.begin() + static_cast<long>(length));
    std::string text = Dump(cut, &whole);
    EXPECT_FALSE(whole) << "cut at " << length << "\n" << text;
  }
}

TEST_F(StreamDumpTest, CorruptBytesNeverStopTheDecoder) {
  Bytes bytes = SavedGroup();
  for (size_t offset = 0; offset < bytes.size(); ++offset) {
    for (unsigned char mask : {0x01, 0x80, 0xFF}) {
      bool whole = false;
      // The answer is not checked, since a changed byte, such as a letter in a name, can still
      // leave a valid stream. What must survive is the heading, even when the very first byte is
      // hit.
      std::string text = Dump(CorruptByte(bytes, offset, mask), &whole);
      EXPECT_NE(text.find("stream of "), std::string::npos);
    }
  }
}

TEST_F(StreamDumpTest, UnknownChannelDataIsShownAsRawItems) {
  // Three bytes after WXYZ are too few for a block length, so that tag must come out as a marker
  // and the bytes as a raw run.
  Bytes channel = StreamBuilder()
                      .Int32("ZCHN", 1)
                      .Int32("ABCD", 7)
                      .Tag("WXYZ")
                      .Raw("\x01\x02\x03", 3)
                      .bytes();
  Bytes group =
      StreamBuilder()
          .Int32("ZCGF", 1)
          .Guid("CGGU", MakeGuid("{01234567-89AB-4CDE-8F01-23456789ABCD}"))
          .Int32("CGPN", 0)
          .Text("CGPL", "Pool", 80)
          .Int32("CGCC", 1)
          .Guid("CGCH", MakeGuid("{11111111-2222-3333-4444-555555555555}"))
          .Tag("CGCD")
          .Block(channel)
          .bytes();
  bool whole = false;
  std::string text = Dump(group, &whole);
  // A channel of unknown kind is not damage, so the stream still counts as whole.
  EXPECT_TRUE(whole) << text;
  for (const char* line :
       {"bytes, unknown channel", "\"ZCHN\" channel base, version: 1",
        "(the channel's own data has no known layout)",
        "\"ABCD\" block of 4 bytes: 07 00 00 00", "\"WXYZ\" marker",
        "raw 3 bytes: 01 02 03"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
}

}  // namespace
