// The text member forwards to a text channel of its own; without one it
// answers zero and stores only its flag.
#include "interfacecreation/IItemText.h"

#include <memory>

#include "brindle/HostChannelTypes.h"
#include "brindle/PluginManager.h"
#include "brindle/Zel_TextChannel.h"
#include "testing/ModuleTest.h"

namespace {

class IItemTextTest : public ModuleTest {
 protected:
  // A text channel made the way the member makes its own.
  std::unique_ptr<Zel_TextChannel> MakeReference(const char* text) {
    // The cast is unchecked, so it relies on the engine's creator for this type making a
    // Zel_TextChannel.
    std::unique_ptr<Zel_TextChannel> channel(static_cast<Zel_TextChannel*>(
        engine()->CreateChannelOfType(kTextChannelTypeGuid, 0, 0)));
    channel->SetText(text);
    return channel;
  }
};

// Answers are compared with a reference channel given the same text, not with literal numbers, so
// the test holds however the channel counts lengths and lines.
TEST_F(IItemTextTest, CallsAnswerWhatTheTextChannelAnswers) {
  const char* text = "one two\nthree two\n";
  std::unique_ptr<Zel_TextChannel> reference = MakeReference(text);
  IItemText member;
  member.SetText(text);

  EXPECT_STREQ(member.GetText(), text);
  EXPECT_EQ(member.TextCall1(), reference->GetTextLength());
  EXPECT_EQ(member.TextCall6("two"), reference->CountOccurrences("two"));
  char line[32] = {};
  char expectedLine[32] = {};
  // Both buffers have 32 bytes, so the two calls are given equal room and any cut would fall at
  // the same place.
  EXPECT_EQ(member.TextCall2(1, line, sizeof(line)),
            reference->GetLine(1, expectedLine, sizeof(expectedLine)));
  EXPECT_STREQ(line, expectedLine);
}

TEST_F(IItemTextTest, DataFormIsTheFlagThenTheChannelData) {
  std::unique_ptr<Zel_TextChannel> reference = MakeReference("hello");
  IItemText member;
  member.SetText("hello");
  // The constructor sets the flag to false, so true shows that the member's own flag is saved.
  member.SetOverloaded(true);
  Bytes saved = SaveToBytes([&](ZelFileSaver* s) { member.SaveData(s); });
  // The base's SaveData runs first, which puts the flag in front; the channel's bytes follow with
  // no tag of the member's around them.
  Bytes expected = StreamBuilder()
                       .Bool("IIOM", true)
                       .Raw(SaveToBytes([&](ZelFileSaver* s) {
                         reference->SaveChannel(*s);
                       }))
                       .bytes();
  EXPECT_EQ(saved, expected) << DescribeBytes(saved);
}

TEST_F(IItemTextTest, CloneHasItsOwnChannel) {
  IItemText member;
  member.SetText("before");
  std::unique_ptr<MemberInstance> clone(member.Clone());
  // Changing the original after the copy is made would show in the clone if the two shared a
  // channel, which both destructors would then delete.
  member.SetText("after");
  EXPECT_STREQ(static_cast<IItemText*>(clone.get())->GetText(), "before");
}

TEST_F(IItemTextTest, WithoutATextChannelOnlyTheFlagIsStored) {
  ChannelTypeRecord* record =
      engine()->pluginManager.FindType(kTextChannelTypeGuid);
  ASSERT_NE(record, nullptr);
  // The creator has to be replaced before the member is built, because the constructor is the one
  // place where it asks for its channel.
  record->creator = []() -> Zel_Channel* { return nullptr; };
  IItemText member;

  member.SetText("ignored");
  EXPECT_EQ(member.GetText(), nullptr);
  EXPECT_EQ(member.TextCall1(), 0);
  char line[8] = {};
  EXPECT_EQ(member.TextCall2(0, line, sizeof(line)), 0);
  EXPECT_EQ(member.TextCall6("x"), 0);
  // The clone's constructor meets the same replaced creator, so it has no channel either, and
  // Clone must cope with a null text.
  std::unique_ptr<MemberInstance> clone(member.Clone());
  EXPECT_EQ(static_cast<IItemText*>(clone.get())->GetText(), nullptr);

  member.SetOverloaded(true);
  Bytes flagOnly = StreamBuilder().Bool("IIOM", true).bytes();
  EXPECT_EQ(SaveToBytes([&](ZelFileSaver* s) { member.SaveData(s); }),
            flagOnly);
  Bytes rest = StreamBuilder().Tag("NEXT").bytes();
  // The stored flag is false while the member's is true, so the load has to change it; finding
  // NEXT afterwards shows that nothing past the flag was consumed.
  BytesLoader loader(StreamBuilder().Bool("IIOM", false).Raw(rest).bytes());
  member.LoadData(loader.get(), group_);
  EXPECT_FALSE(member.GetOverloaded());
  EXPECT_TRUE(loader->GetInfoIfTag("NEXT"));
}

}  // namespace
