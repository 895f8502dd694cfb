/*
 * Tests a channel group from adding and removing channels through saving, loading and damaged
 * streams. Expected streams are built field by field and compared with saved bytes, or fed to Load
 * to provoke one fault at a time. A probe channel type, registered with the engine before each
 * test, records which file name and group it was shown while saving and loading. Positions are a
 * recurring concern: a removed, forgotten or unmakeable channel leaves a null so that later
 * channels keep their index.
 */
#include "brindle/Zel_ChannelGroup.h"
#include "brindle/GuidText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "brindle/HostChannelTypes.h"
#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"
#include "brindle/Zel_DataChannel.h"
#include "brindle/Zel_SkipDataChannel.h"
#include "brindle/Zel_TextChannel.h"
#include "testing/HostTest.h"
#include "testing/StreamBuilder.h"

namespace {

// Registered only by this fixture, so that the engine can make a ProbeChannel from a GUID just as
// Load does.
const GUID kProbeTypeGuid = {
    0x5A17C0DE, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};

// A channel that remembers what it saw of its stream and group, as a module
// channel would read them.
class ProbeChannel : public Zel_Channel {
 public:
  // The base data is written even when failSave is set, so a failure comes from the return value
  // alone and not from an error in the saver.
  bool SaveChannel(ZelFileSaver& saver) override {
    const char* name = saver.GetSaveingFileName();
    savedInFile = name != nullptr ? name : "";
    return Zel_Channel::SaveChannel(saver) && !failSave;
  }
  // The file name is read through the group during the call, because LoadFromFile has to set it
  // before the channels load. Reading it after the load would not show that order.
  bool LoadChannel(ZelFileLoader& loader, Zel_ChannelGroup* group) override {
    const char* name =
        group != nullptr ? group->GetChannelGroupFileName() : nullptr;
    groupFileWhileLoading = name != nullptr ? name : "";
    loadedGroup = group;
    return Zel_Channel::LoadChannel(loader, group);
  }

  static Zel_Channel* Create() { return new ProbeChannel(); }

  bool failSave = false;
  // Static because Load makes its own probe, which the test has no pointer to beforehand. The
  // values are not reset between tests, so a test must save or load a probe before it reads them.
  static std::string savedInFile;
  static std::string groupFileWhileLoading;
  static Zel_ChannelGroup* loadedGroup;
};

// Binary mode keeps line-end translation from altering the bytes. A file that cannot be opened
// gives an empty result, which then fails the comparison.
Bytes ReadFileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in),
               std::istreambuf_iterator<char>());
}

std::string ProbeChannel::savedInFile;
std::string ProbeChannel::groupFileWhileLoading;
Zel_ChannelGroup* ProbeChannel::loadedGroup = nullptr;

class ChannelGroupTest : public HostTest {
 protected:
  // The base set-up comes first because RegisterProbe uses globalEngine without a null check.
  void SetUp() override {
    HostTest::SetUp();
    RegisterProbe();
  }

  static void RegisterProbe() {
    ChannelType type;
    type.typeGuid = kProbeTypeGuid;
    globalEngine->pluginManager.RegisterType(type, &ProbeChannel::Create);
  }

  // A group of a text channel, an empty position and a data channel.
  static void Fill(Zel_ChannelGroup* group) {
    // The group owns each channel from AddChannel on, so nothing here is deleted by hand. The
    // positions come out as text 0, empty 1, data 2.
    Zel_TextChannel* text = new Zel_TextChannel();
    text->SetChannelName("Notes");
    text->SetText("first line\nsecond line");
    group->AddChannel(text);
    group->AddChannel(new Zel_Channel());
    Zel_DataChannel* data = new Zel_DataChannel();
    data->SetChannelName("Curve");
    // Both numbers have an exact float form, so the round trip can be compared with plain
    // equality.
    data->AddNumber(1.5f);
    data->AddNumber(-2.0f);
    group->AddChannel(data);
    // Removed last, so that the hole stands at 1 whether or not the host
    // reuses null positions.
    group->RemoveChannel(1);
  }

  // A failed save is recorded as a test failure, but the bytes written so far are still returned
  // and the test goes on.
  static Bytes SaveGroup(Zel_ChannelGroup* group) {
    return SaveToBytes(
        [&](ZelFileSaver* saver) { EXPECT_TRUE(group->Save(*saver)); });
  }
};

// Positions serve as index numbers, so removing a channel must not move the ones after it.
TEST_F(ChannelGroupTest, AddRemoveAndForgetKeepPositions) {
  Zel_ChannelGroup* group = AddGroup();
  Zel_Channel* first = new Zel_Channel();
  Zel_Channel* second = new Zel_Channel();
  EXPECT_EQ(group->AddChannel(nullptr), -1);
  EXPECT_EQ(group->AddChannel(first), 0);
  EXPECT_EQ(group->AddChannel(second), 1);
  EXPECT_EQ(second->GetChannelGroup(), group);
  EXPECT_EQ(second->GetChannelIDIndexNr(), 1);

  group->RemoveChannel(0);
  // The position is already null here, and 7 lies beyond the list; both calls find no channel and
  // return. The count stays at 2 because it counts positions, not channels.
  group->RemoveChannel(0);
  group->RemoveChannel(7);
  EXPECT_EQ(group->GetChannelCount(), 2);
  EXPECT_EQ(group->GetChannel(0), nullptr);
  EXPECT_EQ(group->GetChannel(1), second);

  // Forgetting a channel that is not at its index number changes nothing.
  Zel_Channel stranger;
  // The stranger claims position 1, where the group holds second. ForgetChannel compares the
  // pointers as well as the index, so second stays.
  stranger.SetChannelIDIndexNr(1);
  group->ForgetChannel(&stranger);
  EXPECT_EQ(group->GetChannel(1), second);
  group->ForgetChannel(second);
  EXPECT_EQ(group->GetChannel(1), nullptr);
  // Forgetting gives ownership back, so the test must delete the channel. Its destructor still
  // calls the group, which finds null at position 1 and does nothing.
  delete second;
}

// The engine keeps positions as a group does: the first group leaves a null at 0, and the second
// is still found at 1. Its channel is deleted along with it.
TEST_F(ChannelGroupTest, DestroyedGroupLeavesTheEngine) {
  Zel_ChannelGroup* first = AddGroup("First");
  Zel_ChannelGroup* second = AddGroup("Second");
  first->AddChannel(new Zel_TextChannel());
  delete first;
  EXPECT_EQ(engine()->GetChannelGroupCount(), 2);
  EXPECT_EQ(engine()->GetChannelGroupAt(0), nullptr);
  EXPECT_EQ(engine()->GetChannelGroupAt(1), second);
}

// Pins the byte layout of a group stream, so a change in field order, tag or size shows up here
// before it makes existing files unreadable.
TEST_F(ChannelGroupTest, SavesFieldsThenEveryPosition) {
  Zel_ChannelGroup group;
  group.SetPoolName("Pool");
  group.SetPoolNr(3);
  Zel_SkipDataChannel* skip = new Zel_SkipDataChannel();
  skip->SetChannelName("Skip");
  group.AddChannel(skip);
  // Added and removed again to leave an empty position at the end, which must still be counted and
  // written as CGNO.
  group.AddChannel(new Zel_Channel());
  group.RemoveChannel(1);

  // The channel's block comes from its own SaveChannel, so this test fixes only the layout of the
  // group around it.
  const Bytes channelData =
      SaveToBytes([&](ZelFileSaver* saver) { skip->SaveChannel(*saver); });
  const Bytes expected = StreamBuilder()
                             .Int32("ZCGF", 1)
                             .Guid("CGGU", group.GetUniqueGroupGuid())
                             .Int32("CGPN", 3)
                             .Text("CGPL", "Pool", 80)
                             .Int32("CGCC", 2)
                             .Guid("CGCH", kSkipDataChannelTypeGuid)
                             .Tag("CGCD")
                             .Block(channelData)
                             .Tag("CGNO")
                             .bytes();
  const Bytes saved = SaveGroup(&group);
  EXPECT_EQ(saved, expected) << DescribeBytes(saved);
}

TEST_F(ChannelGroupTest, FileRoundTripIntoAFreshEngine) {
  TempFile file;
  GUID savedGuid;
  {
    Zel_ChannelGroup* group = AddGroup("Pool", 2);
    Fill(group);
    ASSERT_TRUE(group->SaveToFile(file.path()));
    EXPECT_STREQ(group->GetChannelGroupFileName(), file.path());
    // Copied by value, since the group is not used again once the engine has been started anew.
    savedGuid = group->GetUniqueGroupGuid();
  }
  EngineInterface::StartGlobalEngine();

  // Name and pool number differ from the saved "Pool" and 2, so matching values afterwards can
  // only have come from the file.
  Zel_ChannelGroup* loaded = AddGroup("Other", 0);
  ASSERT_TRUE(loaded->LoadFromFile(file.path()));
  EXPECT_STREQ(loaded->GetChannelGroupFileName(), file.path());
  EXPECT_EQ(loaded->GetUniqueGroupGuid(), savedGuid);
  EXPECT_EQ(loaded->GetPoolNr(), 2);
  EXPECT_STREQ(loaded->GetPoolName(), "Pool");
  ASSERT_EQ(loaded->GetChannelCount(), 3);
  EXPECT_EQ(loaded->GetChannel(1), nullptr);

  // The cast checks that the stored type GUID led to a channel of the right class, not merely to
  // some channel.
  auto* text = dynamic_cast<Zel_TextChannel*>(loaded->GetChannel(0));
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->GetChannelName(), "Notes");
  EXPECT_STREQ(text->GetText(), "first line\nsecond line");
  EXPECT_EQ(text->GetChannelGroup(), loaded);
  EXPECT_EQ(text->GetChannelIDIndexNr(), 0);

  auto* data = dynamic_cast<Zel_DataChannel*>(loaded->GetChannel(2));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetChannelIDIndexNr(), 2);
  ASSERT_EQ(data->GetNumberCount(), 2);
  EXPECT_EQ(data->GetNumber(0), 1.5f);
  EXPECT_EQ(data->GetNumber(1), -2.0f);
  // A load can finish and still report trouble, so the message list is checked as well.
  EXPECT_TRUE(engine()->errorMessage.GetMessages().empty());
}

// Into memory each channel's block is written in place and sized after it,
// into a file it is written whole: the bytes are the same.
TEST_F(ChannelGroupTest, AFileHoldsTheBytesOfTheGroupSavedIntoMemory) {
  TempFile file;
  Zel_ChannelGroup* group = AddGroup("Pool", 2);
  Fill(group);
  ASSERT_TRUE(group->SaveToFile(file.path()));
  // Both saves must use the same group: its GUID is part of the stream, and another group would
  // have made its own.
  EXPECT_EQ(ReadFileBytes(file.path()), SaveGroup(group));
}

// On saving, the name travels from the file saver into the memory saver that each channel writes
// to. On loading, it is reached through the group.
TEST_F(ChannelGroupTest, ChannelsSeeTheFileTheyBelongTo) {
  TempFile file;
  Zel_ChannelGroup* group = AddGroup();
  group->AddChannel(engine()->CreateChannelOfType(kProbeTypeGuid, 0, 0));
  ASSERT_TRUE(group->SaveToFile(file.path()));
  EXPECT_EQ(ProbeChannel::savedInFile, file.path());

  // A group saved into memory names no file.
  SaveGroup(group);
  // The empty string also shows that the probe was saved again, since it replaced the path left by
  // the save to the file.
  EXPECT_EQ(ProbeChannel::savedInFile, "");

  Zel_ChannelGroup* loaded = AddGroup();
  ASSERT_TRUE(loaded->LoadFromFile(file.path()));
  EXPECT_EQ(ProbeChannel::groupFileWhileLoading, file.path());
  EXPECT_EQ(ProbeChannel::loadedGroup, loaded);
}

// A channel that cannot be made, of a type not registered or of one whose
// creator answers null (a module's InitDLL does when it is out of memory),
// leaves its position empty, and the load goes on and answers false.
TEST_F(ChannelGroupTest, AChannelThatCannotBeMadeLeavesItsPositionEmpty) {
  const GUID unknown = {0xDEADBEEF, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  const GUID makesNothing = {0xDEADBEEF, 2, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  ChannelType type;
  type.typeGuid = makesNothing;
  ASSERT_TRUE(engine()->pluginManager.RegisterType(
      type, []() -> Zel_Channel* { return nullptr; }));
  // The same valid block follows both type GUIDs below. That the second channel reads "after"
  // proves the first block was stepped over whole.
  const Bytes textData = SaveToBytes([](ZelFileSaver* saver) {
    Zel_TextChannel text;
    text.SetText("after");
    text.SaveChannel(*saver);
  });
  const struct {
    GUID typeGuid;
    const char* message;
  } cases[] = {{unknown, "Channel type not registered"},
               {makesNothing, "Channel could not be made (out of memory)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The group GUID, pool number and pool name are left out on purpose: Load treats them as
    // optional and keeps the group's own values.
    BytesLoader loader(StreamBuilder()
                           .Int32("ZCGF", 1)
                           .Int32("CGCC", 2)
                           .Guid("CGCH", c.typeGuid)
                           .Tag("CGCD")
                           .Block(textData)
                           .Guid("CGCH", kTextChannelTypeGuid)
                           .Tag("CGCD")
                           .Block(textData)
                           .bytes());
    Zel_ChannelGroup group;
    EXPECT_FALSE(group.Load(*loader));
    ASSERT_EQ(group.GetChannelCount(), 2);
    EXPECT_EQ(group.GetChannel(0), nullptr);
    auto* text = dynamic_cast<Zel_TextChannel*>(group.GetChannel(1));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetText(), "after");
    // Exactly two lines are expected, the reason and then the type's GUID, so the second channel
    // must load without a message.
    EXPECT_EQ(Lines(engine()->errorMessage),
              (std::vector<std::string>{c.message, GuidToString(c.typeGuid)}));
    // Both cases share one engine, and messages left from the first would break the exact
    // comparison in the second.
    engine()->ClearMessages();
  }
}

TEST_F(ChannelGroupTest, FailedChannelSaveOrLoadIsReported) {
  Zel_ChannelGroup group;
  auto* probe = static_cast<ProbeChannel*>(
      engine()->CreateChannelOfType(kProbeTypeGuid, 0, 0));
  probe->failSave = true;
  group.AddChannel(probe);
  ZelFileSaver saver;
  saver.OpenMemory();
  // The saver itself has no error here; the probe's false answer alone must make the whole save
  // fail.
  EXPECT_FALSE(group.Save(saver));
  EXPECT_TRUE(engine()->errorMessage.Contains("Channel failed to save"));

  // A channel whose data lacks the base version fails to load.
  BytesLoader loader(StreamBuilder()
                         .Int32("ZCGF", 1)
                         .Int32("CGCC", 1)
                         .Guid("CGCH", kTextChannelTypeGuid)
                         .Tag("CGCD")
                         .Block(StreamBuilder().Int32("ZCHN", 9).bytes())
                         .bytes());
  Zel_ChannelGroup loaded;
  EXPECT_FALSE(loaded.Load(*loader));
  EXPECT_TRUE(engine()->errorMessage.Contains("Channel failed to load"));
  // A channel that was made but failed to load stays at its position, owned by the group, unlike
  // one that could not be made.
  EXPECT_NE(loaded.GetChannel(0), nullptr);
}

// The stream claims 1000000 entries but holds two. Load remembers the damage, still reads the two
// empty positions and then answers false, so the group ends with 2 positions rather than a
// million.
TEST_F(ChannelGroupTest, CountBeyondTheDataIsClamped) {
  BytesLoader loader(StreamBuilder()
                         .Int32("ZCGF", 1)
                         .Int32("CGCC", 1000000)
                         .Tag("CGNO")
                         .Tag("CGNO")
                         .bytes());
  Zel_ChannelGroup group;
  EXPECT_FALSE(group.Load(*loader));
  EXPECT_EQ(group.GetChannelCount(), 2);
  EXPECT_TRUE(engine()->errorMessage.Contains(
      "Stream damaged: count larger than the data"));
}

// Cuts the stream at every length from 0 to one byte short of whole. The last entry is a data
// channel, so even a single missing byte leaves its block incomplete.
TEST_F(ChannelGroupTest, EveryTruncationFailsCleanly) {
  Zel_ChannelGroup source;
  Fill(&source);
  const Bytes saved = SaveGroup(&source);
  for (size_t length = 0; length < saved.size(); ++length) {
    BytesLoader loader(Bytes(saved.begin(), saved.begin() + length));
    Zel_ChannelGroup group;
    EXPECT_FALSE(group.Load(*loader)) << "cut at " << length;
  }
  // The uncut stream must load, which shows that the failures above come from the cuts and not
  // from the stream itself.
  BytesLoader whole(saved);
  Zel_ChannelGroup group;
  EXPECT_TRUE(group.Load(*whole));
}

TEST_F(ChannelGroupTest, UnreadableFileIsRefused) {
  Zel_ChannelGroup group;
  EXPECT_FALSE(group.LoadFromFile("/nonexistent/folder/group.zcg"));
  EXPECT_FALSE(group.LoadFromFile(nullptr));
  // The name is set only once a file has been opened, so two failed loads leave the group without
  // one.
  EXPECT_EQ(group.GetChannelGroupFileName(), nullptr);
  EXPECT_FALSE(group.SaveToFile("/nonexistent/folder/group.zcg"));
  EXPECT_TRUE(
      engine()->errorMessage.Contains("Cannot read channel group file"));
  EXPECT_TRUE(
      engine()->errorMessage.Contains("Cannot write channel group file"));

  // A channel's version tag stands where the group's should be, and Load refuses the stream before
  // it reads any group field.
  BytesLoader notAGroup(StreamBuilder().Int32("ZCHN", 1).bytes());
  EXPECT_FALSE(group.Load(*notAGroup));
}

}  // namespace
