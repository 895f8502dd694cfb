// The channel member: its type GUID forms, the four forms of its channel
// data, damaged scrambled data, and clones filled through one serialisation
// per engine update count.
#include "interfacecreation/IItemChannel.h"

#include <cstring>
#include <memory>
#include <vector>

#include "brindle/HostChannelTypes.h"
#include "brindle/Zel_DataChannel.h"
#include "brindle/Zel_SkipMarkerChannel.h"
#include "testing/ModuleTest.h"

namespace {

// The helpers split the work: some build a member with known numbers, others read numbers back or
// capture the bytes written by the member or by its channel alone. Tests compare these instead of
// looking inside the member; group_ and engine() come from ModuleTest.
class IItemChannelTest : public ModuleTest {
 protected:
  // A member of the fixture's group holding a data channel with numbers.
  std::unique_ptr<IItemChannel> MakeDataMember(
      const std::vector<float>& numbers, Zel_ChannelGroup* group) {
    auto member = std::make_unique<IItemChannel>(group);
    // The type has to be set before numbers are added: a member has no channel until then, and the
    // next line calls through the pointer that Data returns without checking it.
    member->SetChannelType(kDataChannelTypeGuid, -1);
    for (float number : numbers) Data(*member)->AddNumber(number);
    return member;
  }
  std::unique_ptr<IItemChannel> MakeDataMember(
      const std::vector<float>& numbers) {
    return MakeDataMember(numbers, group_);
  }

  // The cast gives null both for a member without a channel and for a channel of another type, so
  // a null check on the result also checks the type.
  static Zel_DataChannel* Data(IItemChannel& member) {
    return dynamic_cast<Zel_DataChannel*>(member.GetChannel());
  }
  // The static cast does no check, so pass only members known to be channel members, such as the
  // clones made in these tests.
  static Zel_DataChannel* Data(MemberInstance* member) {
    return Data(*static_cast<IItemChannel*>(member));
  }
  // A null channel gives an empty list as well. A test that means "a channel with no numbers"
  // therefore needs its own null check, as ReadingTheTypeReplacesTheChannel has.
  static std::vector<float> Numbers(Zel_DataChannel* data) {
    std::vector<float> numbers;
    for (int i = 0; data != nullptr && i < data->GetNumberCount(); ++i) {
      numbers.push_back(data->GetNumber(i));
    }
    return numbers;
  }

  static Bytes ChannelData(IItemChannel& member, const char* fileName) {
    return SaveToBytes([&](ZelFileSaver* saver) {
      // The name must be on the saver before the member writes, because the member chooses between
      // the plain and the scrambled form by it.
      saver->SetSaveingFileName(fileName);
      member.SaveChannelData(saver);
    });
  }
  // Saves the channel directly, past the member, which gives the bytes that the member's plain
  // form must equal and its scrambled form must wrap.
  static Bytes OwnData(Zel_Channel* channel) {
    return SaveToBytes([&](ZelFileSaver* s) { channel->SaveChannel(*s); });
  }
  // Takes its argument by value, so scrambling in place changes the copy and the caller's bytes
  // stay usable for comparison.
  static Bytes Scrambled(Bytes bytes) {
    ScrambleChannelData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
  }
};

TEST_F(IItemChannelTest, MemberWithoutChannelHasNoChannelData) {
  IItemChannel member(group_);
  EXPECT_EQ(member.GetChannel(), nullptr);
  EXPECT_TRUE(ChannelData(member, nullptr).empty());
  EXPECT_TRUE(ChannelData(member, "project.grp").empty());
  BytesLoader loader(StreamBuilder().Tag("SKDA").bytes());
  member.LoadChannelData(loader.get(), group_);
  // All four bytes of the marker are left, so a member without a channel reads nothing, not even a
  // marker that a member with a channel would take.
  EXPECT_EQ(loader.remaining(), 4u);
}

TEST_F(IItemChannelTest, ChannelTypeGivesAnEmptyChannelInTheGroup) {
  // Counted before the member is made. The equal count afterwards shows that the member's channel
  // knows its group but is not entered in the group's own list.
  const int channelsInGroup = group_->GetChannelCount();
  std::unique_ptr<IItemChannel> member = MakeDataMember({1.0f});
  ASSERT_NE(Data(*member), nullptr);
  EXPECT_EQ(member->GetChannelTypeGuid(), kDataChannelTypeGuid);
  EXPECT_EQ(member->GetChannel()->GetChannelGroup(), group_);
  EXPECT_EQ(group_->GetChannelCount(), channelsInGroup);

  // Setting the type it already has still makes a new channel: the 1.0 added before is gone.
  member->SetChannelType(kDataChannelTypeGuid, -1);
  EXPECT_TRUE(Numbers(Data(*member)).empty());
}

// The type follows the IIOM flag either as 16 bare bytes or behind an IIIT tag. Nothing may be
// left in the loader in either form, or the next member would start at the wrong place.
TEST_F(IItemChannelTest, ReadingTheTypeReplacesTheChannel) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"raw", StreamBuilder()
                  .Bool("IIOM", false)
                  .RawGuid(kDataChannelTypeGuid)
                  .bytes()},
      {"tagged", StreamBuilder()
                     .Bool("IIOM", false)
                     .Guid("IIIT", kDataChannelTypeGuid)
                     .bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The stored type equals the present one, so only the loss of these two numbers can show that
    // the channel was replaced and not kept.
    std::unique_ptr<IItemChannel> member = MakeDataMember({1.0f, 2.0f});
    BytesLoader loader(c.bytes);
    member->LoadData(loader.get(), group_);
    EXPECT_EQ(loader.remaining(), 0u);
    ASSERT_NE(Data(*member), nullptr);
    EXPECT_TRUE(Numbers(Data(*member)).empty());
  }
}

TEST_F(IItemChannelTest, DamagedTypeLeavesTheChannel) {
  // One byte short of a GUID, and all zero. A reader that accepted them as a zero type would drop
  // the channel, as ZeroTypeGivesNoChannel shows, and the numbers checked below would be lost.
  const char partial[15] = {};
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"fewer than 16 raw bytes", StreamBuilder()
                                      .Bool("IIOM", false)
                                      .Raw(partial, sizeof(partial))
                                      .bytes()},
      {"tag with a cut block",
       StreamBuilder().Bool("IIOM", false).Tag("IIIT").Raw(partial, 8).bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<IItemChannel> member = MakeDataMember({1.0f, 2.0f});
    BytesLoader loader(c.bytes);
    member->LoadData(loader.get(), group_);
    EXPECT_EQ(Numbers(Data(*member)), (std::vector<float>{1.0f, 2.0f}));
  }
}

// A type GUID that starts with the tag reads back as itself; one that also
// carries the tagged form's block size is saved in the tagged form, so that
// it too reads back as itself, with the next member's data after it.
TEST_F(IItemChannelTest, TypeGuidsSpellingTheTaggedFormReadBackAsThemselves) {
  // Four tag bytes and twelve others fill the 16 bytes of a GUID; read as a tagged block, the
  // bytes after the tag would not give the size 16.
  const Bytes spellsTag = StreamBuilder()
                              .Tag("IIIT")
                              .Raw(Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
                              .bytes();
  // Tag, an eight-byte size of 16 and four more bytes also make 16. Saved bare, such a GUID could
  // not be told from the start of a tagged one.
  const Bytes spellsTagAndSize =
      StreamBuilder().Tag("IIIT").Size(16).Raw(Bytes{1, 2, 3, 4}).bytes();
  for (const Bytes& start : {spellsTag, spellsTagAndSize}) {
    GUID stored;
    // The memcpy below reads sizeof(stored) bytes, so the pattern must be exactly that long.
    ASSERT_EQ(start.size(), sizeof(stored));
    std::memcpy(&stored, start.data(), sizeof(stored));
    IItemChannel source(group_);
    source.SetChannelType(stored, -1);
    // A second member is written right behind the first. If the first type were read with the
    // wrong length, this one's type would come out wrong or bytes would be left over.
    IItemChannel next(group_);
    next.SetChannelType(kDataChannelTypeGuid, -1);
    BytesLoader loader(SaveToBytes([&](ZelFileSaver* saver) {
      source.SaveData(saver);
      next.SaveData(saver);
    }));

    IItemChannel read(group_);
    IItemChannel readNext(group_);
    read.LoadData(loader.get(), group_);
    readNext.LoadData(loader.get(), group_);

    EXPECT_EQ(read.GetChannelTypeGuid(), stored);
    EXPECT_EQ(readNext.GetChannelTypeGuid(), kDataChannelTypeGuid);
    EXPECT_EQ(loader.remaining(), 0u);
  }
}

// An all-zero GUID is a complete, readable type, unlike the cut ones above, and it removes the
// channel that the member held.
TEST_F(IItemChannelTest, ZeroTypeGivesNoChannel) {
  std::unique_ptr<IItemChannel> member = MakeDataMember({1.0f});
  BytesLoader loader(
      StreamBuilder().Bool("IIOM", false).RawGuid(GUID{}).bytes());
  member->LoadData(loader.get(), group_);
  EXPECT_EQ(member->GetChannel(), nullptr);
}

// The stream ends after the flag. The flag still takes effect, while the absent type leaves the
// member without a channel.
TEST_F(IItemChannelTest, SignatureWithoutTypeMakesNoChannel) {
  IItemChannel member(group_);
  BytesLoader loader(StreamBuilder().Bool("IIOM", true).bytes());
  member.LoadSignature(loader.get(), group_);
  EXPECT_TRUE(member.GetOverloaded());
  EXPECT_EQ(member.GetChannel(), nullptr);
}

// With a null file name the member writes exactly the channel's own bytes. With "project.grp" it
// writes the SAPR tag, the length of those bytes as a block, then the bytes scrambled. Loading
// takes no file name, so the reader must tell the forms apart from the stream.
TEST_F(IItemChannelTest, ChannelDataIsPlainOrScrambledByFileName) {
  std::unique_ptr<IItemChannel> member = MakeDataMember({1.5f, -3.0f});
  const Bytes own = OwnData(member->GetChannel());
  struct Case {
    const char* fileName;
    Bytes expected;
  };
  const Case cases[] = {
      {nullptr, own},
      {"", own},
      {"project.grp", StreamBuilder()
                          .Tag("SAPR")
                          .Uint32Block(static_cast<uint32_t>(own.size()))
                          .Block(Scrambled(own))
                          .bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName != nullptr ? c.fileName : "(null)");
    Bytes saved = ChannelData(*member, c.fileName);
    EXPECT_EQ(saved, c.expected) << DescribeBytes(saved);

    IItemChannel loaded(group_);
    // The type is set first because channel data does not create a channel; without one the data
    // would stay unread.
    loaded.SetChannelType(kDataChannelTypeGuid, -1);
    BytesLoader loader(saved);
    loaded.LoadChannelData(loader.get(), group_);
    EXPECT_EQ(loader.remaining(), 0u);
    EXPECT_EQ(Numbers(Data(loaded)), (std::vector<float>{1.5f, -3.0f}));
  }
}

TEST_F(IItemChannelTest, SkipDataChannelWritesOnlyTheMarker) {
  IItemChannel member(group_);
  member.SetChannelType(kSkipDataChannelTypeGuid, -1);
  ASSERT_NE(member.GetChannel(), nullptr);
  // The file name would call for the scrambled form for a data channel, but this type writes its
  // four-byte marker and nothing else.
  EXPECT_EQ(ChannelData(member, "project.grp"),
            StreamBuilder().Tag("SKDA").bytes());

  std::unique_ptr<IItemChannel> data = MakeDataMember({2.0f});
  // A data channel that meets the skip marker is not asked to load: its load count stays 0 and its
  // 2.0 stays. The marker itself is consumed, so NEXT is the following tag.
  BytesLoader loader(StreamBuilder().Tag("SKDA").Tag("NEXT").bytes());
  data->LoadChannelData(loader.get(), group_);
  EXPECT_EQ(Data(*data)->GetLoadCount(), 0);
  EXPECT_EQ(Numbers(Data(*data)), std::vector<float>{2.0f});
  EXPECT_TRUE(loader->GetInfoIfTag("NEXT"));
}

TEST_F(IItemChannelTest, SkipMarkerTellsOnlyTheSkipMarkerType) {
  IItemChannel marker(group_);
  marker.SetChannelType(kSkipMarkerChannelTypeGuid, -1);
  auto* skip = dynamic_cast<Zel_SkipMarkerChannel*>(marker.GetChannel());
  ASSERT_NE(skip, nullptr);
  BytesLoader markerLoader(StreamBuilder().Tag("SKIC").Tag("NEXT").bytes());
  marker.LoadChannelData(markerLoader.get(), group_);
  // The channel of the marker type is told once, with a null context, and NEXT can still be read,
  // so only the marker was taken from the stream.
  EXPECT_EQ(skip->GetSkipMarkerCount(), 1);
  EXPECT_EQ(skip->GetLastSkipContext(), nullptr);
  EXPECT_TRUE(markerLoader->GetInfoIfTag("NEXT"));

  // Another type passes over the marker and reads its data after it.
  std::unique_ptr<IItemChannel> source = MakeDataMember({7.0f});
  IItemChannel data(group_);
  data.SetChannelType(kDataChannelTypeGuid, -1);
  BytesLoader dataLoader(
      StreamBuilder().Tag("SKIC").Raw(OwnData(source->GetChannel())).bytes());
  data.LoadChannelData(dataLoader.get(), group_);
  EXPECT_EQ(Numbers(Data(data)), std::vector<float>{7.0f});
}

TEST_F(IItemChannelTest, DamagedScrambledDataLoadsNothing) {
  std::unique_ptr<IItemChannel> source = MakeDataMember({1.0f, 2.0f});
  const Bytes valid = ChannelData(*source, "project.grp");
  // Ten real bytes to set against the claimed lengths 1000000 and 12 in the cases below.
  const Bytes tenBytes(10, 'x');
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // Two sizes can disagree here: the length value with the block that follows it, and the length's
  // own block with the four bytes of a uint32_t, which is given eight. The last case claims the
  // largest 32-bit length with no data behind it at all.
  std::vector<Case> cases = {
      {"length larger than the data", StreamBuilder()
                                          .Tag("SAPR")
                                          .Uint32Block(1000000)
                                          .Block(tenBytes)
                                          .bytes()},
      {"block of another size",
       StreamBuilder().Tag("SAPR").Uint32Block(12).Block(tenBytes).bytes()},
      {"length block of another size",
       StreamBuilder().Tag("SAPR").Block(Bytes(8, 1)).Block(tenBytes).bytes()},
      {"length beyond the stream",
       StreamBuilder().Tag("SAPR").Uint32Block(0xFFFFFFFFu).bytes()},
  };
  // Cut after the marker: a stream without the whole marker is plain data.
  const size_t marker = StreamBuilder().Tag("SAPR").size();
  // Tries each shorter length in turn, from the bare four-byte marker up to one byte less than the
  // valid data. The full length is left out because it would load.
  for (size_t length = marker; length < valid.size(); ++length) {
    cases.push_back({"cut", Bytes(valid.begin(), valid.begin() + length)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cut cases share one name, so the byte count is what tells them apart in a failure
    // message.
    SCOPED_TRACE(c.bytes.size());
    // The 5.0 differs from the stored 1.0 and 2.0, so even a partial load would show in the
    // numbers.
    std::unique_ptr<IItemChannel> member = MakeDataMember({5.0f});
    BytesLoader loader(c.bytes);
    member->LoadChannelData(loader.get(), group_);
    EXPECT_EQ(Data(*member)->GetLoadCount(), 0);
    EXPECT_EQ(Numbers(Data(*member)), std::vector<float>{5.0f});
  }
}

// A length of 0 with an empty block is well formed. The channel is not asked to load, yet both
// blocks are consumed and the stream stands at NEXT.
TEST_F(IItemChannelTest, EmptyScrambledDataIsPassedOver) {
  std::unique_ptr<IItemChannel> member = MakeDataMember({5.0f});
  BytesLoader loader(StreamBuilder()
                         .Tag("SAPR")
                         .Uint32Block(0)
                         .Block(Bytes())
                         .Tag("NEXT")
                         .bytes());
  member->LoadChannelData(loader.get(), group_);
  EXPECT_EQ(Data(*member)->GetLoadCount(), 0);
  EXPECT_TRUE(loader->GetInfoIfTag("NEXT"));
}

TEST_F(IItemChannelTest, ClonesSerialiseOncePerUpdateCount) {
  std::unique_ptr<IItemChannel> member = MakeDataMember({3.0f, 4.0f});
  Zel_DataChannel* held = Data(*member);
  const std::vector<float> expected{3.0f, 4.0f};

  std::unique_ptr<MemberInstance> first(member->Clone());
  std::unique_ptr<MemberInstance> second(member->Clone());
  // Two clones but one save: the second is filled from the bytes of the first one's save, as the
  // update count has not changed in between.
  EXPECT_EQ(held->GetSaveCount(), 1);
  EXPECT_EQ(Numbers(Data(first.get())), expected);
  EXPECT_EQ(Numbers(Data(second.get())), expected);
  // Sharing the bytes must not mean sharing the channel; each clone has its own.
  EXPECT_NE(Data(first.get()), Data(second.get()));

  // The raised count makes the next clone serialise again, which is how the 5.0 added below
  // reaches it.
  engine()->IncreaseUpdateCount();
  held->AddNumber(5.0f);
  std::unique_ptr<MemberInstance> third(member->Clone());
  EXPECT_EQ(held->GetSaveCount(), 2);
  EXPECT_EQ(Numbers(Data(third.get())), (std::vector<float>{3.0f, 4.0f, 5.0f}));
}

TEST_F(IItemChannelTest, CloneAfterANewChannelCopiesTheNewOne) {
  std::unique_ptr<IItemChannel> member = MakeDataMember({3.0f});
  std::unique_ptr<MemberInstance> before(member->Clone());
  // The update count stays the same here, so the bytes saved for the first clone still belong to
  // this count. They hold 3.0 from the replaced channel and must not fill the next clone.
  member->SetChannelType(kDataChannelTypeGuid, -1);
  Data(*member)->AddNumber(6.0f);
  std::unique_ptr<MemberInstance> after(member->Clone());
  EXPECT_EQ(Numbers(Data(after.get())), std::vector<float>{6.0f});
}

TEST_F(IItemChannelTest, CloneAfterARetypeHoldsAChannelOfTheNewType) {
  std::unique_ptr<IItemChannel> member = MakeDataMember({3.0f});
  std::unique_ptr<MemberInstance> before(member->Clone());
  member->SetChannelType(kSkipDataChannelTypeGuid, -1);
  std::unique_ptr<MemberInstance> after(member->Clone());
  // Fetched as a plain channel, since Data would give null for this type.
  Zel_Channel* copied = static_cast<IItemChannel*>(after.get())->GetChannel();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->GetChannelType().typeGuid, kSkipDataChannelTypeGuid);
}

TEST_F(IItemChannelTest, CloneWithoutGroupStillCopiesTheContents) {
  // The null group is passed on to the channel. Cloning has to work without one, and neither the
  // clone nor its channel gains a group on the way.
  std::unique_ptr<IItemChannel> member = MakeDataMember({8.0f}, nullptr);
  std::unique_ptr<MemberInstance> clone(member->Clone());
  EXPECT_EQ(Numbers(Data(clone.get())), std::vector<float>{8.0f});
  EXPECT_EQ(static_cast<IItemChannel*>(clone.get())->GetChannelGroup(),
            nullptr);
  EXPECT_EQ(Data(clone.get())->GetChannelGroup(), nullptr);
}

TEST_F(IItemChannelTest, DestroyingTellsTheEngineOfTheChannel) {
  // The inner scopes below end each member's life before the next check. The empty member adds
  // nothing to the count; the one with a channel adds exactly one.
  const int released = engine()->GetReleasedChannelCount();
  { IItemChannel empty(group_); }
  EXPECT_EQ(engine()->GetReleasedChannelCount(), released);
  { MakeDataMember({1.0f}); }
  EXPECT_EQ(engine()->GetReleasedChannelCount(), released + 1);
}

TEST_F(IItemChannelTest, SameTypeComparesChannelTypes) {
  IItemChannel data(group_), otherData(group_), text(group_);
  data.SetChannelType(kDataChannelTypeGuid, -1);
  otherData.SetChannelType(kDataChannelTypeGuid, -1);
  text.SetChannelType(kTextChannelTypeGuid, -1);
  EXPECT_TRUE(data.IsSameType(&otherData));
  EXPECT_FALSE(data.IsSameType(&text));
}

// Reading a type replaces the channel, and comparing compares types,
// through the slots of SetChannelType and GetChannelTypeGuid: a class
// derived from the member that replaces them sees every call.
class RecordingChannelMember : public IItemChannel {
 public:
  explicit RecordingChannelMember(Zel_ChannelGroup* group)
      : IItemChannel(group) {}
  // Notes the index, then forwards, so the member still gets its channel and the rest of the test
  // sees ordinary behaviour.
  void SetChannelType(GUID typeGuid, int typeIndex) override {
    retypes.push_back(typeIndex);
    IItemChannel::SetChannelType(typeGuid, typeIndex);
  }
  GUID GetChannelTypeGuid() override {
    ++typeReads;
    return IItemChannel::GetChannelTypeGuid();
  }
  std::vector<int> retypes;
  int typeReads = 0;
};

TEST_F(IItemChannelTest, TypeChangesAndComparisonsGoThroughTheSlots) {
  std::unique_ptr<IItemChannel> stored = MakeDataMember({1.0f});
  RecordingChannelMember fromData(group_);
  BytesLoader data(
      SaveToBytes([&](ZelFileSaver* saver) { stored->SaveData(saver); }));
  fromData.LoadData(data.get(), group_);
  RecordingChannelMember fromSignature(group_);
  BytesLoader signature(
      SaveToBytes([&](ZelFileSaver* saver) { stored->SaveSignature(saver); }));
  fromSignature.LoadSignature(signature.get(), group_);
  EXPECT_EQ(fromData.retypes, std::vector<int>{-1});
  EXPECT_EQ(fromSignature.retypes, std::vector<int>{-1});
  EXPECT_NE(Data(fromData), nullptr);

  EXPECT_TRUE(fromData.IsSameType(stored.get()));
  EXPECT_TRUE(stored->IsSameType(&fromSignature));
  // One read each over the whole test: fromData as the object asked, fromSignature as the
  // argument. Loading therefore adds no type reads of its own.
  EXPECT_EQ(fromData.typeReads, 1);
  EXPECT_EQ(fromSignature.typeReads, 1);
}

// A plain TEST without the fixture, so no engine is set up; the first assertion makes sure of it.
// The clone keeps the type GUID although it holds no channel.
TEST(IItemChannelWithoutEngineTest, CloneKeepsTheChannelType) {
  ASSERT_EQ(globalEngine, nullptr);
  IItemChannel member(nullptr);
  member.SetChannelType(kDataChannelTypeGuid, -1);
  std::unique_ptr<MemberInstance> clone(member.Clone());
  auto* copy = static_cast<IItemChannel*>(clone.get());
  EXPECT_EQ(copy->GetChannelTypeGuid(), kDataChannelTypeGuid);
  EXPECT_EQ(copy->GetChannel(), nullptr);
}

TEST(ScrambleChannelDataTest, XorsWithPositionLengthAndKeyAndUndoesItself) {
  // A zero byte XORed with the key stream gives the key stream itself, so the two leading zeros
  // make it visible. With four bytes they become the low bytes of 4 + key and 5 + key.
  Bytes bytes = {0, 0, 'a', static_cast<char>(0xFF)};
  const Bytes original = bytes;
  const uint32_t size = static_cast<uint32_t>(bytes.size());
  ScrambleChannelData(bytes.data(), size);
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(static_cast<unsigned char>(bytes[i]),
              (i + size + kChannelDataScrambleKey) & 0xFFu);
  }
  // The length is part of the XOR value, so undoing needs the same size as the first pass.
  ScrambleChannelData(bytes.data(), size);
  EXPECT_EQ(bytes, original);
}

}  // namespace
