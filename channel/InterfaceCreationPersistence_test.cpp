/*
 * Saves InterfaceCreation channels to byte vectors and compares them with streams assembled by
 * hand, then loads intact, altered and shortened streams into fresh channels and checks what comes
 * back, which messages the engine holds and where the reader stopped. The format under test is the
 * base channel data, an optional GUID, a definition pass over interfaces and combinations, and
 * then a channel-data pass over the same positions. The fixture's source channel, channel_, stays
 * loaded beside the copy unless a test removes its contents, so GUID clashes between the two can
 * show up in the engine's messages. The last tests move from one channel to whole groups, with
 * held channels that cannot be made and channels nested to the limit. Tests that start the global
 * engine again must register the module's type before they add a group.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "brindle/ChannelType.h"
#include "brindle/HostChannelTypes.h"
#include "brindle/PluginManager.h"
#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"
#include "brindle/ZelLoadState.h"
#include "brindle/Zel_ChannelGroup.h"
#include "brindle/Zel_DataChannel.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/ItemTypes.h"
#include "interfacecreation/ModuleEntry.h"
#include "testing/MemberValues.h"
#include "testing/ModuleTest.h"
#include "testing/StreamBuilder.h"

namespace {

constexpr int kValuePerInstance = 1;  // item types
constexpr int kVectorPerInstance = 9;

// Takes head by value, so the caller's vector stays as it was while the copy is extended and
// returned. Either part may be empty.
Bytes Join(Bytes head, const Bytes& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Supplies the save and load helpers. BaseData and Save on the same channel differ by what
// InterfaceCreation adds after the Zel_Channel part, and this is why the expected streams start
// with BaseData.
class ChannelPersistenceTest : public ModuleTest {
 protected:
  // Keeps the order of the messages, so the result can be compared position by position with Texts
  // or Lines of the same facility. It tells apart messages that carry two texts from those that
  // carry a number.
  static std::vector<DebugMessage::Form> Forms(
      const ShowDebugMessage& facility) {
    std::vector<DebugMessage::Form> forms;
    for (const DebugMessage& message : facility.GetMessages()) {
      forms.push_back(message.form);
    }
    return forms;
  }
  // A failing ASSERT_TRUE returns from the lambda alone: the test is marked as failed, but Save
  // still hands back whatever bytes were written, and the caller runs on.
  Bytes Save(InterfaceCreation* channel) {
    return SaveToBytes([&](ZelFileSaver* saver) {
      ASSERT_TRUE(channel->SaveChannel(*saver));
    });
  }
  // The qualified call bypasses virtual dispatch, so the InterfaceCreation part is left out even
  // though the object is one.
  Bytes BaseData(InterfaceCreation* channel) {
    return SaveToBytes([&](ZelFileSaver* saver) {
      channel->Zel_Channel::SaveChannel(*saver);
    });
  }
  // A fresh channel in a group of its own, loaded from the bytes.
  InterfaceCreation* Load(const Bytes& bytes, bool* loaded) {
    Zel_ChannelGroup* group = AddGroup("Loaded");
    InterfaceCreation* channel = AddChannel(group);
    // The loader ends with this call. A test that needs remaining() or the load state afterwards
    // has to build its own BytesLoader instead of using Load.
    BytesLoader loader(bytes);
    *loaded = channel->LoadChannel(*loader, group);
    return channel;
  }
  // One interface with a value and a vector member, and one combination
  // holding it.
  void MakeSmallProject() {
    // The interface is fully set up before its definition is taken for the combination. Callers
    // rely on the result sitting at position 0 of both lists, which holds when channel_ starts out
    // empty.
    Interface* iface = AddInterface();
    iface->SetName("Shape");
    iface->AddNewMember(kValuePerInstance)->SetName("size");
    iface->AddNewMember(kVectorPerInstance)->SetName("offset");
    channel_->CreateNewInterfaceComb();
    InterfaceCombination* combination = channel_->GetInterfaceComb(0);
    combination->SetName("Solid");
    InterfaceDef def = iface->GetInterfaceDef();
    // A failure here leaves this helper but not the calling test, which then goes on with a
    // combination that holds no interface.
    ASSERT_TRUE(combination->AddInterface(&def, -1));
  }
};

// The counts are written even when they are zero. The last one, ICI2, opens the channel-data pass,
// so an empty channel still has both passes in its stream.
TEST_F(ChannelPersistenceTest, EmptyChannelWritesGuidAndThreeZeroCounts) {
  Bytes expected = Join(BaseData(channel_),
                        StreamBuilder()
                            .Guid("INID", channel_->GetInterfaceCreationGuid())
                            .Int32("ICIC", 0)
                            .Int32("ICCC", 0)
                            .Int32("ICI2", 0)
                            .bytes());
  EXPECT_EQ(Save(channel_), expected);
}

// Pins the order of the two passes: the interface and combination definitions come first, then
// their channel data in the same order. ICI2 has two roles here: with a number it is the interface
// count of the second pass, and as a bare tag it marks a combination. The second pass has no count
// of its own for combinations.
TEST_F(ChannelPersistenceTest, OneInterfaceAndOneCombinationLayout) {
  MakeSmallProject();
  Interface* iface = channel_->GetInterface(0);
  InterfaceCombination* combination = channel_->GetInterfaceComb(0);
  // The four bodies come from the objects' own save methods, so this test pins the tags, counts
  // and order around them and not their inner layout.
  Bytes definition =
      SaveToBytes([&](ZelFileSaver* saver) { iface->SaveInterface(saver); });
  Bytes interfaceChannelData = SaveToBytes(
      [&](ZelFileSaver* saver) { iface->SaveInterfaceChannelData(saver); });
  Bytes combinationDefinition = SaveToBytes(
      [&](ZelFileSaver* saver) { combination->SaveInterfaceComb(saver); });
  Bytes combinationChannelData = SaveToBytes([&](ZelFileSaver* saver) {
    combination->SaveInterfaceCombChannelData(saver);
  });

  Bytes expected = Join(BaseData(channel_),
                        StreamBuilder()
                            .Guid("INID", channel_->GetInterfaceCreationGuid())
                            .Int32("ICIC", 1)
                            .Tag("ICIT")
                            .Raw(definition)
                            .Int32("ICCC", 1)
                            .Tag("ICI2")
                            .Raw(combinationDefinition)
                            .Int32("ICI2", 1)
                            .Tag("ICIT")
                            .Raw(interfaceChannelData)
                            .Tag("ICI2")
                            .Raw(combinationChannelData)
                            .bytes());
  EXPECT_EQ(Save(channel_), expected);
}

// Removing position 1 of 3 leaves a hole and does not move position 2 down. The hole is written as
// a bare mark, ICNO for an interface and ICN2 for a combination, with no body after it. The mark
// appears in both passes, so a reader that goes by position stays in step, and the counts remain
// 3.
TEST_F(ChannelPersistenceTest, HolesAreMarkedInBothPassesAndRestored) {
  for (int i = 0; i < 3; ++i) AddInterface()->SetName("Part");
  for (int i = 0; i < 3; ++i) channel_->CreateNewInterfaceComb();
  channel_->RemoveInterface(1);
  channel_->RemoveInterfaceCombination(1);
  Bytes saved = Save(channel_);

  auto definition = [&](int position) {
    return SaveToBytes([&](ZelFileSaver* saver) {
      channel_->GetInterface(position)->SaveInterface(saver);
    });
  };
  auto channelData = [&](int position) {
    return SaveToBytes([&](ZelFileSaver* saver) {
      channel_->GetInterface(position)->SaveInterfaceChannelData(saver);
    });
  };
  // The flag picks the pass: true gives the body that follows the mark among the definitions,
  // false the body that follows it in the channel-data pass.
  auto combination = [&](int position, bool definitionPass) {
    return SaveToBytes([&](ZelFileSaver* saver) {
      InterfaceCombination* entry = channel_->GetInterfaceComb(position);
      if (definitionPass) {
        entry->SaveInterfaceComb(saver);
      } else {
        entry->SaveInterfaceCombChannelData(saver);
      }
    });
  };
  Bytes expected = Join(BaseData(channel_),
                        StreamBuilder()
                            .Guid("INID", channel_->GetInterfaceCreationGuid())
                            .Int32("ICIC", 3)
                            .Tag("ICIT")
                            .Raw(definition(0))
                            .Tag("ICNO")
                            .Tag("ICIT")
                            .Raw(definition(2))
                            .Int32("ICCC", 3)
                            .Tag("ICI2")
                            .Raw(combination(0, true))
                            .Tag("ICN2")
                            .Tag("ICI2")
                            .Raw(combination(2, true))
                            .Int32("ICI2", 3)
                            .Tag("ICIT")
                            .Raw(channelData(0))
                            .Tag("ICNO")
                            .Tag("ICIT")
                            .Raw(channelData(2))
                            .Tag("ICI2")
                            .Raw(combination(0, false))
                            .Tag("ICN2")
                            .Tag("ICI2")
                            .Raw(combination(2, false))
                            .bytes());
  EXPECT_EQ(saved, expected);

  bool loaded = false;
  InterfaceCreation* copy = Load(saved, &loaded);
  EXPECT_TRUE(loaded);
  // The GUID in the stream replaces the one the copy got when it was created;
  // StreamWithoutGuidKeepsTheNewOne covers a stream that has none.
  EXPECT_EQ(copy->GetInterfaceCreationGuid(),
            channel_->GetInterfaceCreationGuid());
  ASSERT_EQ(copy->GetInterfaceCount(), 3);
  EXPECT_NE(copy->GetInterface(0), nullptr);
  // Position 1 comes back null while position 2 keeps its index, so code that walks these lists up
  // to the count has to expect null entries.
  EXPECT_EQ(copy->GetInterface(1), nullptr);
  EXPECT_NE(copy->GetInterface(2), nullptr);
  ASSERT_EQ(copy->GetInterfaceClassCount(), 3);
  EXPECT_NE(copy->GetInterfaceComb(0), nullptr);
  EXPECT_EQ(copy->GetInterfaceComb(1), nullptr);
  EXPECT_NE(copy->GetInterfaceComb(2), nullptr);
}

// Here the removed entry is the last one. With two entries and position 1 removed, the copy ends
// up with a count of 1, whereas a hole in the middle keeps its place. A count may therefore shrink
// over a save and load, but the index of a remaining entry does not change.
TEST_F(ChannelPersistenceTest, TrailingHolesAreNotRestored) {
  AddInterface();
  AddInterface();
  channel_->CreateNewInterfaceComb();
  channel_->CreateNewInterfaceComb();
  channel_->RemoveInterface(1);
  channel_->RemoveInterfaceCombination(1);

  bool loaded = false;
  InterfaceCreation* copy = Load(Save(channel_), &loaded);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(copy->GetInterfaceCount(), 1);
  EXPECT_EQ(copy->GetInterfaceClassCount(), 1);
}

// A member list that ends in a hole loads back whole, and what follows it
// in the stream (here a channel member's channel data) is read in step.
TEST_F(ChannelPersistenceTest, MemberListEndingInAHoleKeepsWhatFollows) {
  Interface* first = AddInterface();
  first->AddNewMember(kValuePerInstance);
  first->AddNewMember(kVectorPerInstance);
  // Of the two members the second goes, so the list ends in a hole. Unlike the channel's own
  // lists, the member list keeps this last hole: the copy still reports 2 members, with null at
  // index 1.
  first->RemoveItem(1);
  Interface* second = AddInterface();
  // Given 4.0, the helper leaves the numbers 4 and -4 in the member's channel, as the checks at
  // the end show. They are stored after the first interface's data, so a reader that miscounted
  // the hole would not arrive at them correctly.
  SetDistinctValue(
      second->AddNewMember(kItemChannelShared)->GetInternalInstance(), 4.0f);

  bool loaded = false;
  InterfaceCreation* copy = Load(Save(channel_), &loaded);
  EXPECT_TRUE(loaded);
  // (The source is still loaded: its GUIDs clash, nothing else is said.)
  for (const std::string& text : Texts(engine()->errorMessage)) {
    EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
  }
  ASSERT_EQ(copy->GetInterfaceCount(), 2);
  EXPECT_EQ(copy->GetInterface(0)->GetMemberCount(), 2);
  EXPECT_EQ(copy->GetInterface(0)->GetMember(1), nullptr);
  auto* channelMember = dynamic_cast<IItemChannel*>(
      copy->GetInterface(1)->GetMember(0)->GetInternalInstance());
  ASSERT_NE(channelMember, nullptr);
  auto* data = dynamic_cast<Zel_DataChannel*>(channelMember->GetChannel());
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->GetNumberCount(), 2);
  EXPECT_EQ(data->GetNumber(0), 4.0f);
  EXPECT_EQ(data->GetNumber(1), -4.0f);
}

// The flag is set before saving, so the check afterwards shows that SaveChannel itself cleared it.
TEST_F(ChannelPersistenceTest, SavingClearsTheDirtyFlagLoadingKeepsIt) {
  channel_->SetIfInterfaceGroupIsDirty(true);
  Bytes saved = Save(channel_);
  EXPECT_FALSE(channel_->GetIfInterfaceGroupIsDirty());

  // Both starting values are tried, because a load that forced the flag to one fixed value would
  // pass with the other left out.
  for (bool dirty : {false, true}) {
    Zel_ChannelGroup* group = AddGroup("Loaded");
    InterfaceCreation* copy = AddChannel(group);
    copy->SetIfInterfaceGroupIsDirty(dirty);
    BytesLoader loader(saved);
    EXPECT_TRUE(copy->LoadChannel(*loader, group));
    EXPECT_EQ(copy->GetIfInterfaceGroupIsDirty(), dirty);
  }
}

// Covers the order of work in both directions. The base part goes first, and if it fails, the
// dirty flag, the read position and the GUID must be as they were before the call.
TEST_F(ChannelPersistenceTest, FailedBaseSaveOrLoadTouchesNothingElse) {
  channel_->SetIfInterfaceGroupIsDirty(true);
  ZelFileSaver unopened;  // neither a file nor memory: every write fails
  EXPECT_FALSE(channel_->SaveChannel(unopened));
  EXPECT_TRUE(channel_->GetIfInterfaceGroupIsDirty());

  // Starts directly with the channel's own GUID and lacks the base data in front, so the base load
  // finds nothing it can use.
  Bytes ownPart = StreamBuilder()
                      .Guid("INID", channel_->GetInterfaceCreationGuid())
                      .Int32("ICIC", 0)
                      .bytes();
  InterfaceCreation* copy = AddChannel();
  GUID fresh = copy->GetInterfaceCreationGuid();
  BytesLoader loader(ownPart);
  EXPECT_FALSE(copy->LoadChannel(*loader, group_));
  // The whole stream is still unread: the failed base load took no bytes, and the channel's own
  // part was not tried. Had it been, the GUID in the stream would have replaced the fresh one.
  EXPECT_EQ(loader.remaining(), ownPart.size());
  EXPECT_EQ(copy->GetInterfaceCreationGuid(), fresh);
}

TEST_F(ChannelPersistenceTest,
       RegistryIsToldTheLoadingGroupBeforeEachCombination) {
  // The small project brings one combination and two more are added, so removing position 1 leaves
  // entries at 0 and 2. The first case therefore expects 2 calls: the hole at position 1 causes
  // none.
  MakeSmallProject();
  channel_->CreateNewInterfaceComb();
  channel_->CreateNewInterfaceComb();
  channel_->RemoveInterfaceCombination(1);
  Bytes saved = Save(channel_);

  // The registry is told about the group when there is a group and it has a file name. The second
  // case takes away the name, and the third the group as well.
  struct Case {
    const char* fileName;  // of the loading group; null: none
    bool withGroup;
    int calls;
  };
  const Case cases[] = {
      {"shapes.grp", true, 2}, {nullptr, true, 0}, {nullptr, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calls);
    Zel_ChannelGroup* group = AddGroup("Loaded");
    group->SetChannelGroupFileName(c.fileName);
    InterfaceCreation* copy = AddChannel(group);
    // Reset after the copy is made, so that the count covers the load and not the setup before it.
    registry()->ResetCallCounts();
    BytesLoader loader(saved);
    EXPECT_TRUE(copy->LoadChannel(*loader, c.withGroup ? group : nullptr));
    EXPECT_EQ(registry()->GetCallCount(InterfaceRegistry::kSetLoadingGroup),
              c.calls);
    if (c.calls > 0) {
      EXPECT_EQ(registry()->GetLoadingGroupFileName(), c.fileName);
      EXPECT_EQ(registry()->GetLoadingGroupGuid(), group->GetUniqueGroupGuid());
    }
    // The combinations load in all three cases, with the hole counted as a position. Going without
    // a file name costs the registry calls and nothing else that is checked here.
    EXPECT_EQ(copy->GetInterfaceClassCount(), 3);
  }
}

// INID is optional on loading. The reader meets ICIC in its place, keeps the GUID made with the
// copy and goes on.
TEST_F(ChannelPersistenceTest, StreamWithoutGuidKeepsTheNewOne) {
  Bytes stream = Join(BaseData(channel_), StreamBuilder()
                                              .Int32("ICIC", 0)
                                              .Int32("ICCC", 0)
                                              .Int32("ICI2", 0)
                                              .bytes());
  Zel_ChannelGroup* group = AddGroup("Loaded");
  InterfaceCreation* copy = AddChannel(group);
  GUID fresh = copy->GetInterfaceCreationGuid();
  BytesLoader loader(stream);
  EXPECT_TRUE(copy->LoadChannel(*loader, group));
  EXPECT_EQ(copy->GetInterfaceCreationGuid(), fresh);
  // Nothing is left over, so the three counts were read in spite of the absent GUID.
  EXPECT_EQ(loader.remaining(), 0u);
}

TEST_F(ChannelPersistenceTest, UnexpectedTagsAtInterfacePositions) {
  // Announces two interfaces but gives neither a known mark nor the later counts.
  Bytes head = Join(BaseData(channel_),
                    StreamBuilder()
                        .Guid("INID", channel_->GetInterfaceCreationGuid())
                        .Int32("ICIC", 2)
                        .Tag("XXXX")
                        .Tag("XXXX")
                        .bytes());
  bool loaded = true;
  Load(head, &loaded);
  // Nothing is consumed, so both positions meet the same tag, each message
  // with the read position as its second text; the channel-data pass then
  // meets it too.
  using Form = DebugMessage::Form;
  EXPECT_EQ(
      Texts(engine()->errorMessage),
      (std::vector<std::string>{"ERROR LoadInterface", "ERROR LoadInterface",
                                "ERROR LoadInterfaceChannelData"}));
  // Texts leaves out the number that the channel-data message carries, so the forms are compared
  // as well. Lines, used below, shows that number after the text.
  EXPECT_EQ(
      Forms(engine()->errorMessage),
      (std::vector<Form>{Form::kTwoTexts, Form::kTwoTexts, Form::kInteger}));

  // The channel-data pass stops at a tag it does not know.
  engine()->errorMessage.Clear();
  // The definition pass finds a proper hole here, so the one message comes from the channel-data
  // pass. That pass gives up at the first unknown tag and fails the load, while the definition
  // pass above reported the tag and went on to the next position.
  Bytes stream = Join(BaseData(channel_), StreamBuilder()
                                              .Int32("ICIC", 1)
                                              .Tag("ICNO")
                                              .Int32("ICCC", 0)
                                              .Int32("ICI2", 1)
                                              .Tag("XXXX")
                                              .bytes());
  Load(stream, &loaded);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(Lines(engine()->errorMessage),
            (std::vector<std::string>{"ERROR LoadInterfaceChannelData 0"}));

  // With a loaded interface at the position, its name follows.
  engine()->errorMessage.Clear();
  Interface* named = AddInterface();
  named->SetName("Named");
  // The definition is taken while the interface exists, and the interface is removed before the
  // load. Left in place, its GUID would clash with the loaded one and add a message to the exact
  // list compared below.
  Bytes definition =
      SaveToBytes([&](ZelFileSaver* saver) { named->SaveInterface(saver); });
  channel_->RemoveInterface(0);
  Load(Join(BaseData(channel_), StreamBuilder()
                                    .Int32("ICIC", 1)
                                    .Tag("ICIT")
                                    .Raw(definition)
                                    .Int32("ICCC", 0)
                                    .Int32("ICI2", 1)
                                    .Tag("XXXX")
                                    .bytes()),
       &loaded);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(Lines(engine()->errorMessage),
            (std::vector<std::string>{"ERROR LoadInterfaceChannelData 0",
                                      "interfacename Named"}));
  EXPECT_EQ(Forms(engine()->errorMessage),
            (std::vector<Form>{Form::kInteger, Form::kTwoTexts}));
}

TEST_F(ChannelPersistenceTest, MarkedPositionWithoutEntry) {
  // The second count promises more interfaces than the first pass made.
  Bytes interfaceStream = Join(BaseData(channel_), StreamBuilder()
                                                       .Int32("ICIC", 0)
                                                       .Int32("ICCC", 0)
                                                       .Int32("ICI2", 2)
                                                       .Tag("ICIT")
                                                       .Tag("ICIT")
                                                       .bytes());
  bool loaded = true;
  Load(interfaceStream, &loaded);
  EXPECT_FALSE(loaded);
  // Two marks follow but one message is expected: the pass stops at position 0, where it has no
  // interface to hand the data to, and does not try position 1.
  EXPECT_EQ(Lines(engine()->errorMessage),
            (std::vector<std::string>{"ERROR LoadInterfaceChannelData 0"}));

  // A combination position marked in the second pass only is passed over.
  Bytes combinationStream = Join(BaseData(channel_), StreamBuilder()
                                                         .Int32("ICIC", 0)
                                                         .Int32("ICCC", 1)
                                                         .Tag("ICN2")
                                                         .Int32("ICI2", 0)
                                                         .Tag("ICI2")
                                                         .bytes());
  // The first pass left position 0 as a hole, and the second marks it as filled. Unlike the
  // interface case above, this does not fail the load; no body follows the mark, so there is
  // nothing further to skip.
  InterfaceCreation* copy = Load(combinationStream, &loaded);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(copy->GetInterfaceComb(0), nullptr);
}

TEST_F(ChannelPersistenceTest, CountsLargerThanTheDataAreCut) {
  // 1 << 30 is 1073741824, which is still a positive int32_t, so it reaches the reader as a huge
  // count and not as a negative one.
  const int32_t huge = 1 << 30;
  for (const char* countTag : {"ICIC", "ICCC", "ICI2"}) {
    SCOPED_TRACE(countTag);
    engine()->errorMessage.Clear();
    StreamBuilder stream;
    stream.Guid("INID", channel_->GetInterfaceCreationGuid());
    for (const char* tag : {"ICIC", "ICCC", "ICI2"}) {
      // Both tags are C strings, so one is turned into a std::string to compare the characters and
      // not the pointers. In a run with countTag "ICCC" the stream holds ICIC 0, ICCC 1073741824
      // and ICI2 0.
      stream.Int32(tag, std::string(tag) == countTag ? huge : 0);
    }
    bool loaded = true;
    InterfaceCreation* copy =
        Load(Join(BaseData(channel_), stream.bytes()), &loaded);
    // An oversized count is reported and cut but does not fail the load by itself. A caller that
    // needs to know about it has to look at the messages or the load state, not at the return
    // value.
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(engine()->errorMessage.Contains(
        "Stream damaged: count larger than the data"));
    // An upper bound and not an exact number: what matters is that the lists do not grow towards
    // the announced size.
    EXPECT_LE(copy->GetInterfaceCount(), 1);
    EXPECT_LE(copy->GetInterfaceClassCount(), 1);
  }
}

// The channels of a group file are read for one load: damage in the second
// channel is kept with its offset in the file, what the reader expected
// there and what it found.
TEST_F(ChannelPersistenceTest, TheFirstDamageIsKeptWithItsOffsetInTheFile) {
  const Bytes intact = Save(channel_);
  // Ends right behind the oversized count, so its size is the offset, within the channel's data,
  // of the first entry after that count.
  const Bytes damagedHead =
      Join(BaseData(channel_),
           StreamBuilder().Guid("INID", GUID{}).Int32("ICIC", 1 << 30).bytes());
  const Bytes damaged = Join(damagedHead, StreamBuilder().Tag("ICNO").bytes());
  // A group file put together by hand with two channels, the first one intact. The second is
  // announced by its size and joined on afterwards, so head.size() is where its bytes begin in the
  // file.
  const Bytes head = StreamBuilder()
                         .Int32("ZCGF", 1)
                         .Int32("CGCC", 2)
                         .Guid("CGCH", kInterfaceCreationTypeGuid)
                         .Tag("CGCD")
                         .Block(intact)
                         .Guid("CGCH", kInterfaceCreationTypeGuid)
                         .Tag("CGCD")
                         .Size(damaged.size())
                         .bytes();
  BytesLoader loader(Join(head, damaged));
  AddGroup("Loaded")->Load(*loader);
  const ZelLoadState& load = loader->GetLoadState();
  ASSERT_TRUE(load.HasDamage());
  // The offset counts from the start of the file, so the sizes of both parts are added. An offset
  // counted from the start of the second channel would be too small by head.size().
  EXPECT_EQ(load.GetFirstDamage().offset, head.size() + damagedHead.size());
  EXPECT_EQ(load.GetFirstDamage().expected,
            "as many entries as the count before them");
  EXPECT_EQ(load.GetFirstDamage().found, "'ICNO'");
  EXPECT_TRUE(engine()->errorMessage.Contains(
      "Stream damaged: count larger than the data"));
}

// A channel type the engine knows whose creator makes nothing (here once
// the project is saved; an allocation that fails inside it does the same).
bool fickleMakes = true;
// Registered by address, so it carries no state of its own and reads the switch from fickleMakes.
// The flag has to be true while the project is built and saved, and false while it is loaded.
Zel_Channel* MakeFickle() {
  return fickleMakes ? new Zel_DataChannel() : nullptr;
}

// A channel member whose channel cannot be made on loading loses what was
// stored for its channel: the load answers failure, in both saved forms.
TEST_F(ChannelPersistenceTest, AHeldChannelThatCannotBeMadeFailsTheLoad) {
  ChannelType fickle = {};
  std::snprintf(fickle.typeName, sizeof(fickle.typeName), "Fickle");
  CoCreateGuid(&fickle.typeGuid);
  ASSERT_TRUE(engine()->pluginManager.RegisterType(fickle, &MakeFickle));
  // Set again here although it starts as true: an ASSERT that fails further down leaves the test
  // before its last line, and the flag could then still be false when the test is repeated.
  fickleMakes = true;
  auto* held = static_cast<IItemChannel*>(
      AddInterface()->AddNewMember(kItemChannelShared)->GetInternalInstance());
  held->SetChannelType(fickle.typeGuid, -1);
  ASSERT_NE(held->GetChannel(), nullptr);
  static_cast<Zel_DataChannel*>(held->GetChannel())->AddNumber(2.5f);
  // The cast gives both elements the type const char*. With a bare nullptr the list would mix two
  // types, and its element type could not be deduced.
  for (const char* fileName :
       {"project.grp", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(fileName != nullptr ? "named" : "memory");
    fickleMakes = true;
    const Bytes saved = SaveToBytes([&](ZelFileSaver* saver) {
      // The saver's file name decides the saved form: with a name the held channel's data goes
      // into a "SAPR" block, and with null it is stored plainly.
      saver->SetSaveingFileName(fileName);
      ASSERT_TRUE(group_->Save(*saver));
    });
    // Switched off after the save and before the load, so the same type GUID is still known but
    // its creator returns null.
    fickleMakes = false;
    Zel_ChannelGroup* group = AddGroup("Loaded");
    BytesLoader loader(saved);
    EXPECT_FALSE(group->Load(*loader));
    EXPECT_TRUE(engine()->errorMessage.Contains(
        "Channel member's channel could not be made: its stored channel data "
        "is lost"));
    // Without this, the message from the named round would satisfy the check in the memory round.
    engine()->ClearMessages();
  }
  fickleMakes = true;
}

// On a host without the held channel's type, its data in a "SAPR" block is
// passed over by its length: it is lost, so the load answers failure, and
// everything after it loads.
TEST_F(ChannelPersistenceTest, AHeldChannelOfATypeNotKnownHereIsPassedOver) {
  ChannelType plugIn = {};
  std::snprintf(plugIn.typeName, sizeof(plugIn.typeName), "PlugIn");
  CoCreateGuid(&plugIn.typeGuid);
  // The lambda captures nothing, and the cast makes its return type the base pointer Zel_Channel*
  // instead of Zel_DataChannel*.
  ASSERT_TRUE(engine()->pluginManager.RegisterType(
      plugIn, [] { return static_cast<Zel_Channel*>(new Zel_DataChannel()); }));
  auto* held = static_cast<IItemChannel*>(
      AddInterface()->AddNewMember(kItemChannelShared)->GetInternalInstance());
  held->SetChannelType(plugIn.typeGuid, -1);
  static_cast<Zel_DataChannel*>(held->GetChannel())->AddNumber(2.5f);
  Interface* after = AddInterface();
  after->SetName("After");
  after->AddNewMember(kItemValueShared)->SetName("Kept");
  const Bytes saved = SaveToBytes([&](ZelFileSaver* saver) {
    saver->SetSaveingFileName("project.grp");
    ASSERT_TRUE(group_->Save(*saver));
  });

  // The new engine gets InterfaceCreation registered but not the PlugIn type, which stands for the
  // other host. The project has to be saved before this point, and its objects from the earlier
  // engine are not touched afterwards.
  EngineInterface::StartGlobalEngine();
  globalEngine->pluginManager.RegisterType(*GetType(), &InitDLL);
  Zel_ChannelGroup* group = AddGroup("Loaded");
  BytesLoader loader(saved);
  EXPECT_FALSE(group->Load(*loader));
  // The load answers failure and yet reads to the end: the block's length lets the reader step
  // over the data it cannot use and carry on with the next interface.
  EXPECT_EQ(loader.remaining(), 0u);
  EXPECT_EQ(Texts(engine()->errorMessage),
            (std::vector<std::string>{
                "Channel member has no channel of its stored type: its stored "
                "channel data is passed over and lost",
                "Channel failed to load"}));
  // The failed load leaves the channel in the group, so its contents can be checked. A caller must
  // not take false to mean that the group is empty.
  auto* channel = static_cast<InterfaceCreation*>(group->GetChannel(0));
  ASSERT_NE(channel, nullptr);
  ASSERT_EQ(channel->GetInterfaceCount(), 2);
  EXPECT_STREQ(channel->GetInterface(1)->GetName(), "After");
  EXPECT_STREQ(channel->GetInterface(1)->GetMember(0)->GetName(), "Kept");
}

TEST_F(ChannelPersistenceTest, CombinationThatFailsStopsTheLoad) {
  // The combination names an interface no loaded group defines.
  InterfaceDef unknown;
  CoCreateGuid(&unknown.interfaceGuid);
  // Inside the combination's body ICIC is again a count, here 1, for the interface definitions
  // that follow it, and not the channel's interface count from the head of the stream. The
  // InterfaceDef goes in as raw memory, so its size and layout are part of the stream.
  Bytes stream =
      Join(BaseData(channel_), StreamBuilder()
                                   .Int32("ICIC", 0)
                                   .Int32("ICCC", 2)
                                   .Tag("ICI2")
                                   .Guid("ICID", unknown.interfaceGuid)
                                   .Bool("ICPC", false)
                                   .Text("IIIN", "Lost", 79)
                                   .Int32("ICIC", 1)
                                   .Tag("ICID")
                                   .Block(&unknown, sizeof(unknown))
                                   .Tag("ICN2")
                                   .Int32("ICI2", 0)
                                   .bytes());
  bool loaded = true;
  InterfaceCreation* copy = Load(stream, &loaded);
  EXPECT_FALSE(loaded);
  // This failure is written to the trace messages, not to the error messages that the other tests
  // read.
  EXPECT_TRUE(engine()->traceMessage.Contains("Error interface not found!"));
  // Two positions were announced, but the count is 1: the load ended at the first combination and
  // did not come to the hole after it. The failed combination stays in the list with the name it
  // had already read.
  EXPECT_EQ(copy->GetInterfaceClassCount(), 1);
  ASSERT_NE(copy->GetInterfaceComb(0), nullptr);
  EXPECT_STREQ(copy->GetInterfaceComb(0)->GetName(), "Lost");
}

TEST_F(ChannelPersistenceTest, LoadingIntoAFilledChannelReplacesItsContents) {
  MakeSmallProject();
  Bytes saved = Save(channel_);
  // The original goes, so that the loaded combination finds the loaded
  // interface rather than the one it was saved with.
  channel_->RemoveInterfaceCombination(0);
  channel_->RemoveInterface(0);
  Zel_ChannelGroup* group = AddGroup("Loaded");
  InterfaceCreation* copy = AddChannel(group);
  for (int i = 0; i < 3; ++i) AddInterface(copy);
  copy->CreateNewInterfaceComb();
  copy->CreateNewInterfaceComb();
  // Taken once the original interface is gone and the copy has its three, so the difference
  // afterwards comes from the load alone.
  const int registeredBefore = registry()->GetRegisteredInterfaceCount();

  BytesLoader loader(saved);
  EXPECT_TRUE(copy->LoadChannel(*loader, group));
  EXPECT_EQ(copy->GetInterfaceCount(), 1);
  EXPECT_EQ(copy->GetInterfaceClassCount(), 1);
  // Three interfaces leave the registry and one enters it, 1 - 3 = -2. Old interfaces that were
  // dropped from the list but stayed registered would make this number too high.
  EXPECT_EQ(registry()->GetRegisteredInterfaceCount(), registeredBefore - 2);
  // Compares pointers: the combination must refer to the very object in the copy's list, not to
  // another with equal contents.
  EXPECT_EQ(copy->GetInterfaceComb(0)->GetInterface(0), copy->GetInterface(0));
}

TEST_F(ChannelPersistenceTest, EveryTruncationLoadsAPrefixOrFails) {
  MakeSmallProject();
  AddInterface()->AddNewMember(kValuePerInstance);
  channel_->RemoveInterface(0);
  AddInterface()->SetName("Last");
  Bytes saved = Save(channel_);
  Bytes base = BaseData(channel_);
  // Starts at the end of the base data, so the cuts fall inside the channel's own part, and stops
  // one byte short of the whole stream.
  for (size_t length = base.size(); length < saved.size(); ++length) {
    SCOPED_TRACE(length);
    Zel_ChannelGroup* group = AddGroup("Cut");
    InterfaceCreation* copy = AddChannel(group);
    BytesLoader loader(Bytes(saved.begin(), saved.begin() + length));
    // The result is left unchecked because either answer is allowed, depending on where the cut
    // falls. The counts must in both cases stay within those of the source.
    copy->LoadChannel(*loader, group);
    EXPECT_LE(copy->GetInterfaceCount(), channel_->GetInterfaceCount());
    EXPECT_LE(copy->GetInterfaceClassCount(),
              channel_->GetInterfaceClassCount());
    // The group is new in each round, so index 0 is the copy. It goes before the next length is
    // tried, so that the copies do not pile up beside one another.
    group->RemoveChannel(0);
  }
}

// A project nested `levels` deep as the module saves it: level n (from 1) is
// an InterfaceCreation channel with one interface whose first member, a
// shared channel member, holds level n + 1, and whose second holds a data
// channel with the number n, stored after the level inside.
class NestingTest : public ModuleTest {
 protected:
  // Calls itself until level equals levels, and the innermost holder is then left without a
  // channel type. BuildLevels(channel, 1, 2) gives the outer channel the number 1 and a held
  // channel with the number 2, so levels counts the outermost channel too. InterfaceCreation has
  // to be registered with the engine first, because the held levels are made from its type GUID.
  static void BuildLevels(InterfaceCreation* channel, int level, int levels) {
    channel->CreateNewInterface();
    Interface* iface = channel->GetInterface(0);
    auto* holder = static_cast<IItemChannel*>(
        iface->AddNewMember(kItemChannelShared)->GetInternalInstance());
    auto* numbers = static_cast<IItemChannel*>(
        iface->AddNewMember(kItemChannelShared)->GetInternalInstance());
    numbers->SetChannelType(kDataChannelTypeGuid, -1);
    static_cast<Zel_DataChannel*>(numbers->GetChannel())
        ->AddNumber(static_cast<float>(level));
    if (level == levels) return;
    holder->SetChannelType(kInterfaceCreationTypeGuid, -1);
    BuildLevels(static_cast<InterfaceCreation*>(holder->GetChannel()),
                level + 1, levels);
  }

  // The levels whose number loaded, from the outermost on, until the first
  // level that did not load whole.
  static std::vector<int> LoadedLevels(Zel_Channel* outer) {
    // The number serves as proof that a level is complete: it is stored after the level inside, so
    // it is absent if reading broke off in there. The walk ends at the first level without exactly
    // one number, or when the innermost holder yields no further InterfaceCreation channel.
    std::vector<int> loaded;
    auto* channel = dynamic_cast<InterfaceCreation*>(outer);
    while (channel != nullptr && channel->GetInterface(0) != nullptr) {
      Interface* iface = channel->GetInterface(0);
      auto* numbers = dynamic_cast<IItemChannel*>(
          iface->GetMember(1) != nullptr
              ? iface->GetMember(1)->GetInternalInstance()
              : nullptr);
      auto* data = numbers != nullptr
                       ? dynamic_cast<Zel_DataChannel*>(numbers->GetChannel())
                       : nullptr;
      if (data == nullptr || data->GetNumberCount() != 1) break;
      loaded.push_back(static_cast<int>(data->GetNumber(0)));
      auto* holder = dynamic_cast<IItemChannel*>(
          iface->GetMember(0)->GetInternalInstance());
      channel = dynamic_cast<InterfaceCreation*>(holder->GetChannel());
    }
    return loaded;
  }

  // Both ends are included, so Levels(1, 64) has 64 entries; with first greater than last the
  // result is empty.
  static std::vector<int> Levels(int first, int last) {
    std::vector<int> levels;
    for (int n = first; n <= last; ++n) levels.push_back(n);
    return levels;
  }
};

// At most InterfaceCreation::kMaxChannelNesting levels load. A deeper level
// in the plain data of the level around it (a memory save, and every inner
// level of a named file) cannot be passed over: the load says it failed,
// keeping what came before. A named file's outermost level holds the rest
// in a "SAPR" block, so what follows that block loads.
TEST_F(NestingTest, SixtyFourLevelsLoadAndTheSixtyFifthFailsTheLoad) {
  static_assert(InterfaceCreation::kMaxChannelNesting == 64,
                "the pinned limit");
  struct Case {
    int levels;
    bool named;
    bool loads;
    std::vector<int> loaded;
  };
  // With 65 levels in a named file, level 1 skips the failed block and still reads its own number,
  // but level 2 holds the rest as plain data and breaks off before its number, hence {1}. In a
  // memory save level 1 is itself broken off in this way, so the list is empty.
  const Case cases[] = {
      {64, true, true, Levels(1, 64)},
      {64, false, true, Levels(1, 64)},
      {65, true, false, {1}},
      {65, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.levels) + (c.named ? " named" : " memory"));
    EngineInterface::StartGlobalEngine();
    globalEngine->pluginManager.RegisterType(*GetType(), &InitDLL);
    Zel_ChannelGroup* group = AddGroup();
    BuildLevels(AddChannel(group), 1, c.levels);
    TempFile file;
    Bytes saved;
    if (c.named) {
      ASSERT_TRUE(group->SaveToFile(file.path()));
      ZelFileLoader read;
      ASSERT_TRUE(read.LoadFile(file.path()));
      // Copies the file's bytes out, since the loader ends with this block. From here on both
      // forms are loaded through the same BytesLoader.
      saved.assign(read.GetTagData(),
                   read.GetTagData() + read.GetBufferLength());
    } else {
      saved = SaveToBytes([&](ZelFileSaver* saver) { group->Save(*saver); });
    }

    // A second fresh engine, so that the project just saved is not loaded beside its copy.
    EngineInterface::StartGlobalEngine();
    globalEngine->pluginManager.RegisterType(*GetType(), &InitDLL);
    Zel_ChannelGroup* loaded = AddGroup();
    // The bytes come from memory, so the group has to be given the file's name by hand.
    if (c.named) loaded->SetChannelGroupFileName(file.path());
    BytesLoader loader(saved);
    EXPECT_EQ(loaded->Load(*loader), c.loads);
    EXPECT_EQ(LoadedLevels(loaded->GetChannel(0)), c.loaded);
    const char* tooDeep =
        "InterfaceCreation channels nested too deep: the innermost is not "
        "loaded";
    // Ties the message to the result: it appears in the cases that fail and is absent from those
    // that load.
    EXPECT_EQ(engine()->errorMessage.Contains(tooDeep), !c.loads);
    if (c.loads) {
      // A project that loaded whole must save to the same bytes again. The saver gets the same
      // file name, or null, as in the first save, because the name decides between the two forms
      // and the bytes would otherwise differ. Failed loads are left out, since they have lost
      // data.
      EXPECT_EQ(SaveToBytes([&](ZelFileSaver* saver) {
                  saver->SetSaveingFileName(c.named ? file.path() : nullptr);
                  loaded->Save(*saver);
                }),
                saved);
    }
  }
}

}  // namespace
