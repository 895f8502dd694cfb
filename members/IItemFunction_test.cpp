// The function member: finding its public channel by pool and channel name,
// keeping the binding, its numbered parameters and its data form.
#include "interfacecreation/IItemFunction.h"

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "brindle/Zel_Channel.h"
#include "testing/ModuleTest.h"

namespace {

const GUID kFunctionGuid = MakeGuid("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
const GUID kTypeA = MakeGuid("{AAAAAAAA-0000-0000-0000-000000000001}");
const GUID kTypeB = MakeGuid("{BBBBBBBB-0000-0000-0000-000000000002}");

// Builds the groups and channels that a function member searches, and members with both names
// given, so that each test states only names, types and order.
class IItemFunctionTest : public ModuleTest {
 protected:
  // The search accepts interface types 1 and 5 only; another value makes a channel that must be
  // passed over. The group takes the new channel, and the returned pointer serves for comparison.
  static Zel_Channel* AddPublic(Zel_ChannelGroup* group, const char* name,
                                int interfaceType) {
    Zel_Channel* channel = new Zel_Channel();
    channel->SetChannelName(name);
    channel->SetChannelInterfaceType(interfaceType);
    group->AddChannel(channel);
    return channel;
  }

  // Setting the names is enough to make the member search; the channel need not exist yet.
  static std::unique_ptr<IItemFunction> MakeAssigned(const char* pool,
                                                     const char* name) {
    auto member = std::make_unique<IItemFunction>();
    member->SetPoolName(pool);
    member->SetPublicName(name);
    return member;
  }

  static Bytes Saved(IItemFunction& member) {
    return SaveToBytes([&](ZelFileSaver* s) { member.SaveData(s); });
  }
};

// Order decides here. For "Tools" and "Run", the first group is passed over for its pool number 1,
// and "tOOLS" fails on its first letter. In "TOOLS" the channel "Run" has interface type 0, so
// "RUN" with type 5 is found before the exact "Run" in the last group.
TEST_F(IItemFunctionTest, SearchMatchesPoolAndChannelNames) {
  AddPublic(AddGroup("Tools", 1), "Run", 1);
  Zel_ChannelGroup* lowerPool = AddGroup("tOOLS", 0);
  Zel_Channel* lowerPoolRun = AddPublic(lowerPool, "Run", 1);
  Zel_ChannelGroup* upperPool = AddGroup("TOOLS", 0);
  AddPublic(upperPool, "Run", 0);
  Zel_Channel* upperRun = AddPublic(upperPool, "RUN", 5);
  Zel_Channel* lowerRun = AddPublic(upperPool, "run", 1);
  Zel_Channel* walk = AddPublic(upperPool, "Walk", 1);
  Zel_ChannelGroup* tools = AddGroup("Tools", 0);
  AddPublic(tools, "Run", 1);
  Zel_Channel* jump = AddPublic(tools, "Jump", 5);

  struct Case {
    const char* pool;
    const char* name;
    Zel_Channel* expected;
  };
  // The null results cover one rule each: "jump" and "walk" differ from the channels in the first
  // letter, "Swim" exists in no group, and "Garden" names no pool.
  const Case cases[] = {
      {"Tools", "Run", upperRun},     {"Tools", "run", lowerRun},
      {"tools", "Run", lowerPoolRun}, {"Tools", "Jump", jump},
      {"TOOLS", "Walk", walk},        {"Tools", "jump", nullptr},
      {"TOOLS", "walk", nullptr},     {"Tools", "Swim", nullptr},
      {"Garden", "Run", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pool) + "/" + c.name);
    std::unique_ptr<IItemFunction> member = MakeAssigned(c.pool, c.name);
    EXPECT_EQ(member->GetFunctionChannel(), c.expected);
  }
}

TEST_F(IItemFunctionTest, UnassignedMemberIsSilentAndFailedSearchIsTraced) {
  IItemFunction member;
  EXPECT_EQ(member.GetFunctionChannel(), nullptr);
  // The placeholder text is recognised in any letter case, so these calls leave the member
  // unassigned and the request stays silent.
  member.SetPoolName("NOT assigned");
  member.SetPublicName("not ASSIGNED");
  EXPECT_EQ(member.GetFunctionChannel(), nullptr);
  EXPECT_TRUE(engine()->traceMessage.GetMessages().empty());

  // One real name is enough to start a search, even though the pool name is still the placeholder.
  member.SetPublicName("Missing");
  EXPECT_EQ(member.GetFunctionChannel(), nullptr);
  const auto& messages = engine()->traceMessage.GetMessages();
  // One failed request leaves two messages, the pool name first and the public name second.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].form, DebugMessage::Form::kTwoTexts);
  EXPECT_EQ(messages[0].text, "Public not found poolName_");
  EXPECT_EQ(messages[0].second, "NOT assigned");
  EXPECT_EQ(messages[1].text, "Public not found publicName_");
  EXPECT_EQ(messages[1].second, "Missing");
}

TEST_F(IItemFunctionTest, BindingHoldsUntilThePositionChanges) {
  Zel_ChannelGroup* first = AddGroup("Tools", 0);
  Zel_Channel* bound = AddPublic(first, "Run", 1);
  Zel_ChannelGroup* second = AddGroup("Tools", 0);
  Zel_Channel* other = AddPublic(second, "Run", 1);
  std::unique_ptr<IItemFunction> member = MakeAssigned("Tools", "Run");
  ASSERT_EQ(member->GetFunctionChannel(), bound);

  // While bound, the channel is not searched for: a new name or pool name
  // does not matter.
  bound->SetChannelName("Renamed");
  // Setting a pool name keeps the binding, unlike SetPublicName, so the bound channel comes back
  // although neither of its names would match now.
  member->SetPoolName("Elsewhere");
  EXPECT_EQ(member->GetFunctionChannel(), bound);
  // Needed for the search that follows the removal: with "Elsewhere" as pool name, the second
  // group would not match either.
  member->SetPoolName("Tools");
  bound->SetChannelName("Run");

  // The bound position no longer holds the channel, so the next request searches and reaches the
  // second group. Because that search succeeds, nothing is traced.
  first->RemoveChannel(bound->GetChannelIDIndexNr());
  EXPECT_EQ(member->GetFunctionChannel(), other);
  EXPECT_TRUE(engine()->traceMessage.GetMessages().empty());
}

// A host that reuses null positions puts a new channel where the bound one
// stood: the check of the bound position sees another channel there and
// the member searches again.
TEST_F(IItemFunctionTest, BindingSearchesAgainWhenItsPositionIsReused) {
  ListReuseMode reusing(true);
  Zel_ChannelGroup* first = AddGroup("Tools", 0);
  // The test owns this channel from here on, so it has to leave the group through ForgetChannel
  // below before the pointer deletes it.
  auto bound = std::unique_ptr<Zel_Channel>(AddPublic(first, "Run", 1));
  Zel_ChannelGroup* second = AddGroup("Tools", 0);
  Zel_Channel* other = AddPublic(second, "Run", 1);
  std::unique_ptr<IItemFunction> member = MakeAssigned("Tools", "Run");
  ASSERT_EQ(member->GetFunctionChannel(), bound.get());

  // The bound channel leaves the group but stays alive, so the newcomer
  // cannot have its address.
  const int position = bound->GetChannelIDIndexNr();
  first->ForgetChannel(bound.get());
  Zel_Channel* newcomer = AddPublic(first, "Walk", 1);
  // Same group and same position as the bound channel, so only the pointer comparison can notice
  // the change. The newcomer is called "Walk", which sends the new search on to the second group.
  ASSERT_EQ(newcomer->GetChannelIDIndexNr(), position);
  EXPECT_EQ(member->GetFunctionChannel(), other);
}

TEST_F(IItemFunctionTest, NewPublicNameDropsTheBinding) {
  Zel_ChannelGroup* tools = AddGroup("Tools", 0);
  Zel_Channel* run = AddPublic(tools, "Run", 1);
  Zel_Channel* walk = AddPublic(tools, "Walk", 5);
  std::unique_ptr<IItemFunction> member = MakeAssigned("Tools", "Run");
  ASSERT_EQ(member->GetFunctionChannel(), run);
  // The old channel still stands at its position and would pass the bound check, so without the
  // dropped binding the member would go on returning it.
  member->SetPublicName("Walk");
  EXPECT_EQ(member->GetFunctionChannel(), walk);
}

TEST_F(IItemFunctionTest, ParametersLiveAtPositionsZeroToHundred) {
  struct Case {
    int index;
    int count;
  };
  // The count is the highest index used plus one: a parameter at 2 gives 3, with positions 0 and 1
  // empty, and the top index 100 gives 101. For 101, -1 and INT_MIN nothing is stored.
  const Case cases[] = {{0, 1},   {2, 3},  {100, 101},
                        {101, 0}, {-1, 0}, {INT_MIN, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    IItemFunction member;
    const int changes = member.GetChangeCount();
    member.SetParameter("p", kTypeA, c.index);
    EXPECT_EQ(member.GetParameterCount(), c.count);
    const bool stored = c.count > 0;
    // A rejected index must leave the change count alone, so that the count moves only when the
    // parameters do.
    EXPECT_EQ(member.GetChangeCount(), changes + (stored ? 1 : 0));
    EXPECT_EQ(member.GetParameter(c.index) != nullptr, stored);
  }
}

#if !defined(_WIN32)
// After about 24.8 days of uptime the tick count the change count starts
// from passes 2^31; the count wraps like the tick count. (The stand-in's
// tick count can be shifted; the platform's own cannot.)
TEST_F(IItemFunctionTest, ChangeCountWrapsPastTheTopOfItsRange) {
  // The member is made about 500 ticks below INT32_MAX and then counted up 1000 times, so the wrap
  // falls near the middle of the loop.
  constexpr uint32_t kSteps = 1000;
  // Cleared first, so that the GetTickCount call inside the next statement gives the unshifted
  // value that the new offset is worked out from.
  SetTickCountOffset(0);
  SetTickCountOffset(static_cast<uint32_t>(INT32_MAX) - kSteps / 2 -
                     GetTickCount());
  IItemFunction member;
  // The member has taken its start value by now, so the offset is put back before anything else
  // can read a shifted count.
  SetTickCountOffset(0);
  const uint32_t start = static_cast<uint32_t>(member.GetChangeCount());
  for (uint32_t i = 0; i < kSteps; ++i) member.IncreaseChangeCount();
  // Compared as unsigned, where the sum wraps in a defined way: 2147483147 + 1000 is 2147484147,
  // which is negative when read as a signed 32-bit value, as the next line checks.
  EXPECT_EQ(static_cast<uint32_t>(member.GetChangeCount()), start + kSteps);
  EXPECT_LT(member.GetChangeCount(), 0);
}
#endif

TEST_F(IItemFunctionTest, ParameterChangesAndRemoval) {
  IItemFunction member;
  member.SetParameter("first", kTypeA, 1);
  // A null name changes the type only; the name "first" stays.
  member.SetParameter(nullptr, kTypeB, 1);
  ASSERT_NE(member.GetParameter(1), nullptr);
  EXPECT_STREQ(member.GetParameter(1)->name, "first");
  EXPECT_EQ(member.GetParameter(1)->typeGuid, kTypeB);

  const int changes = member.GetChangeCount();
  // Position 0 exists but is empty, and position 7 lies beyond the list. Neither removal counts as
  // a change.
  member.RemoveParameter(0);
  member.RemoveParameter(7);
  EXPECT_EQ(member.GetChangeCount(), changes);
  member.RemoveParameter(1);
  EXPECT_EQ(member.GetChangeCount(), changes + 1);
  EXPECT_EQ(member.GetParameter(1), nullptr);
  // The list keeps its length after its last parameter is removed: position 1 is now empty but
  // still counted.
  EXPECT_EQ(member.GetParameterCount(), 2);
}

// All three setters cut at the same length. Names read from a stream into the member's own fields
// may be longer, as StoredNamesEndInsideTheirFields shows.
TEST_F(IItemFunctionTest, NamesAreCutTo78Characters) {
  const std::string longName(120, 'n');
  IItemFunction member;
  member.SetPoolName(longName.c_str());
  member.SetPublicName(longName.c_str());
  member.SetParameter(longName.c_str(), kTypeA, 0);
  EXPECT_EQ(std::strlen(member.GetPoolName()), 78u);
  EXPECT_EQ(std::strlen(member.GetPublicName()), 78u);
  EXPECT_EQ(std::strlen(member.GetParameter(0)->name), 78u);
}

TEST_F(IItemFunctionTest, DataFormWithAnEmptyParameterPosition) {
  // 78 characters is the longest name the setters keep, so the round trip also shows that the
  // blocks of 99 and 79 bytes cut nothing more.
  const std::string pool(78, 'p');
  const std::string parameter(78, 'a');
  IItemFunction member;
  member.SetFunctionGuid(kFunctionGuid);
  member.SetPoolName(pool.c_str());
  member.SetPublicName("Run");
  member.SetParameter(parameter.c_str(), kTypeA, 0);
  // Leaves position 1 empty, which is saved as a bare IINI tag and must come back as null with
  // "second" still at position 2.
  member.SetParameter("second", kTypeB, 2);

  Bytes saved = Saved(member);
  Bytes expected = StreamBuilder()
                       .Bool("IIOM", false)
                       .Guid("IIIT", kFunctionGuid)
                       .Text("IIPC", pool.c_str(), 99)
                       .Text("IIPN", "Run", 99)
                       .Int32("IIPC", 3)
                       .Guid("IIPT", kTypeA)
                       .Text("IIPN", parameter.c_str(), 79)
                       .Tag("IINI")
                       .Guid("IIPT", kTypeB)
                       .Text("IIPN", "second", 79)
                       .bytes();
  EXPECT_EQ(saved, expected) << DescribeBytes(saved);

  IItemFunction loaded;
  BytesLoader loader(saved);
  loaded.LoadData(loader.get(), group_);
  EXPECT_EQ(loader.remaining(), 0u);
  EXPECT_EQ(loaded.GetFunctionGuid(), kFunctionGuid);
  // One side is a std::string, so this compares the text and not the pointers.
  EXPECT_EQ(loaded.GetPoolName(), pool);
  EXPECT_STREQ(loaded.GetPublicName(), "Run");
  EXPECT_EQ(loaded.GetParameterCount(), 3);
  ASSERT_NE(loaded.GetParameter(0), nullptr);
  EXPECT_EQ(loaded.GetParameter(0)->name, parameter);
  EXPECT_EQ(loaded.GetParameter(1), nullptr);
  ASSERT_NE(loaded.GetParameter(2), nullptr);
  EXPECT_STREQ(loaded.GetParameter(2)->name, "second");
  EXPECT_EQ(loaded.GetParameter(2)->typeGuid, kTypeB);
}

TEST_F(IItemFunctionTest, ReaderTakesTheOldFlagBlock) {
  struct Case {
    const char* name;
    bool flagBefore;
    Bytes block;
    bool flagAfter;
  };
  // The IIFU block comes after the IIOM flag and wins over it. Only its first byte counts, so {2,
  // 0, 0} means true, while an empty block has no byte to give and leaves the earlier value.
  const Case cases[] = {
      {"one", false, Bytes{1}, true},
      {"zero", true, Bytes{0}, false},
      {"longer block", false, Bytes{2, 0, 0}, true},
      {"empty block", true, Bytes{}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IItemFunction member;
    BytesLoader loader(StreamBuilder()
                           .Bool("IIOM", c.flagBefore)
                           .Guid("IIIT", kFunctionGuid)
                           .Tag("IIFU")
                           .Block(c.block)
                           .Text("IIPC", "Tools", 99)
                           .bytes());
    member.LoadData(loader.get(), group_);
    EXPECT_EQ(member.GetOverloaded(), c.flagAfter);
    // Reading the pool name correctly shows that the whole flag block was consumed, whatever its
    // length.
    EXPECT_STREQ(member.GetPoolName(), "Tools");
  }
}

TEST_F(IItemFunctionTest, ReaderMendsDamagedParameterLists) {
  IItemFunction member;
  // The count claims 1000 entries but only two follow. The first has a type and no name; the
  // second has a name longer than its field.
  BytesLoader loader(StreamBuilder()
                         .Bool("IIOM", false)
                         .Text("IIPC", "Tools", 99)
                         .Text("IIPN", "Run", 99)
                         .Int32("IIPC", 1000)
                         .Guid("IIPT", kTypeA)
                         .Guid("IIPT", kTypeB)
                         .Text("IIPN", std::string(120, 'x').c_str(), 120)
                         .bytes());
  member.LoadData(loader.get(), group_);
  // A type without a name gets an empty name; a long name is cut as any
  // name given to SetParameter.
  ASSERT_NE(member.GetParameter(0), nullptr);
  // The tag after the first type is another IIPT, so no name is read and the entry gets the empty
  // text that LoadData starts with.
  EXPECT_STREQ(member.GetParameter(0)->name, "");
  EXPECT_EQ(member.GetParameter(0)->typeGuid, kTypeA);
  ASSERT_NE(member.GetParameter(1), nullptr);
  EXPECT_EQ(std::strlen(member.GetParameter(1)->name), 78u);
  EXPECT_EQ(
      Texts(engine()->errorMessage),
      std::vector<std::string>{"Stream damaged: count larger than the data"});

  IItemFunction negative;
  BytesLoader negativeLoader(StreamBuilder()
                                 .Bool("IIOM", false)
                                 .Text("IIPC", "Tools", 99)
                                 .Text("IIPN", "Run", 99)
                                 .Int32("IIPC", -5)
                                 .Guid("IIPT", kTypeA)
                                 .bytes());
  negative.LoadData(negativeLoader.get(), group_);
  EXPECT_EQ(negative.GetParameterCount(), 0);
  // The single message is still the one from the first member; the negative count gives no
  // parameters and adds no message.
  EXPECT_EQ(engine()->errorMessage.GetMessages().size(), 1u);
}

// Loading fills the name fields directly, so 99 of the 120 characters stay, where SetPoolName and
// SetPublicName would keep 78.
TEST_F(IItemFunctionTest, StoredNamesEndInsideTheirFields) {
  const std::string longName(120, 'x');
  IItemFunction member;
  BytesLoader loader(StreamBuilder()
                         .Bool("IIOM", false)
                         .Text("IIPC", longName.c_str(), 120)
                         .Text("IIPN", longName.c_str(), 120)
                         .bytes());
  member.LoadData(loader.get(), group_);
  EXPECT_EQ(std::strlen(member.GetPoolName()), 99u);
  EXPECT_EQ(std::strlen(member.GetPublicName()), 99u);
}

TEST_F(IItemFunctionTest, StoredNamesDecideWhetherTheMemberIsAssigned) {
  AddPublic(AddGroup("Tools", 0), "Run", 1);
  struct Case {
    const char* pool;
    const char* name;
    bool assigned;
  };
  const Case cases[] = {{"not assigned", "Not Assigned", false},
                        {"Not assigned", "Run", true},
                        {"Tools", "Run", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pool) + "/" + c.name);
    // Traces from the previous case would otherwise count as a search made by this one.
    engine()->ClearMessages();
    IItemFunction member;
    BytesLoader loader(StreamBuilder()
                           .Bool("IIOM", false)
                           .Text("IIPC", c.pool, 99)
                           .Text("IIPN", c.name, 99)
                           .bytes());
    member.LoadData(loader.get(), group_);
    // A search shows itself either by the channel it finds or by the trace of its failure. The
    // second case needs the trace: the pool name matches no group, but "Run" alone makes the
    // member assigned.
    const bool searched = member.GetFunctionChannel() != nullptr ||
                          !engine()->traceMessage.GetMessages().empty();
    EXPECT_EQ(searched, c.assigned);
  }
}

TEST_F(IItemFunctionTest, CloneTakesGuidAndNamesOnly) {
  Zel_Channel* run = AddPublic(AddGroup("Tools", 0), "Run", 1);
  std::unique_ptr<IItemFunction> member = MakeAssigned("Tools", "Run");
  member->SetFunctionGuid(kFunctionGuid);
  member->SetParameter("p", kTypeA, 0);
  member->SetFunctionIndex(4);
  member->SetUserData(99);
  member->SetOverloaded(true);
  // Binds the original before cloning, so the checks below run on a clone of a bound member with
  // every other value set.
  ASSERT_EQ(member->GetFunctionChannel(), run);

  std::unique_ptr<IItemFunction> clone(
      static_cast<IItemFunction*>(member->Clone()));
  EXPECT_EQ(clone->GetFunctionGuid(), kFunctionGuid);
  EXPECT_STREQ(clone->GetPoolName(), "Tools");
  EXPECT_STREQ(clone->GetPublicName(), "Run");
  EXPECT_EQ(clone->GetParameterCount(), 0);
  EXPECT_EQ(clone->GetFunctionIndex(), -1);
  EXPECT_EQ(clone->GetUserData(), 0);
  EXPECT_FALSE(clone->GetOverloaded());
  // The clone starts unbound and finds the channel by the copied names.
  EXPECT_EQ(clone->GetFunctionChannel(), run);
}

TEST_F(IItemFunctionTest, FunctionIndexIsToldToTheRegistry) {
  IItemFunction member;
  EXPECT_EQ(member.GetFunctionIndex(), -1);
  member.SetFunctionIndex(7);
  EXPECT_EQ(member.GetFunctionIndex(), 7);
  // The registry is given the member itself along with the index, so it can tell which member the
  // number belongs to.
  EXPECT_EQ(registry()->GetLastFunctionMember(), &member);
  EXPECT_EQ(registry()->GetLastFunctionMemberIndex(), 7);
}

TEST_F(IItemFunctionTest, SameTypeComparesFunctionGuids) {
  IItemFunction a, b;
  a.SetFunctionGuid(kTypeA);
  b.SetFunctionGuid(kTypeA);
  EXPECT_TRUE(a.IsSameType(&b));
  b.SetFunctionGuid(kTypeB);
  EXPECT_FALSE(a.IsSameType(&b));
}

// The member's operations reach one another through their slots: a class
// derived from it that replaces the operations called sees every call.
class RecordingFunction : public IItemFunction {
 public:
  // Each override notes the call before forwarding it, so an operation appears in the list ahead
  // of the ones it calls in turn.
  void IncreaseChangeCount() override {
    calls.push_back("increase");
    IItemFunction::IncreaseChangeCount();
  }
  void SetParameter(const char* name, GUID type, int index) override {
    calls.push_back("parameter " + std::to_string(index));
    IItemFunction::SetParameter(name, type, index);
  }
  GUID GetFunctionGuid() override {
    calls.push_back("guid");
    return IItemFunction::GetFunctionGuid();
  }
  Zel_Channel* GetFunctionChannel() override {
    calls.push_back("channel");
    return IItemFunction::GetFunctionChannel();
  }
  std::vector<std::string> calls;
};

TEST_F(IItemFunctionTest, OperationsCallOneAnotherThroughTheirSlots) {
  using Calls = std::vector<std::string>;
  RecordingFunction member;
  member.SetParameter("first", kTypeA, 0);
  member.RemoveParameter(0);
  member.RemoveParameter(0);  // nothing there: no change
  // SetParameter raises the count through the slot and so does the first removal; the second
  // removal finds nothing and calls nothing.
  EXPECT_EQ(member.calls, (Calls{"parameter 0", "increase", "increase"}));

  std::unique_ptr<IItemFunction> stored = MakeAssigned("Tools", "Run");
  stored->SetParameter("first", kTypeA, 0);
  stored->SetParameter("third", kTypeB, 2);
  BytesLoader loader(Saved(*stored));
  member.calls.clear();
  member.LoadData(loader.get(), group_);
  // Loading goes through SetParameter for positions 0 and 2 only. The empty position 1 is read
  // past without a call.
  EXPECT_EQ(member.calls,
            (Calls{"parameter 0", "increase", "parameter 2", "increase"}));

  member.calls.clear();
  EXPECT_TRUE(member.IsSameType(stored.get()));
  EXPECT_TRUE(stored->IsSameType(&member));
  // One call from each comparison: the member's GUID is read through the slot both when it is
  // asked and when it is the argument.
  EXPECT_EQ(member.calls, (Calls{"guid", "guid"}));

  // A binding found stale searches again through the slot.
  Zel_ChannelGroup* tools = AddGroup("Tools", 0);
  Zel_Channel* run = AddPublic(tools, "Run", 1);
  ASSERT_EQ(member.GetFunctionChannel(), run);
  tools->RemoveChannel(run->GetChannelIDIndexNr());
  member.calls.clear();
  EXPECT_EQ(member.GetFunctionChannel(), nullptr);
  // The first entry is the test's own call. The second is the repeated request made after the
  // stale binding was cleared, and it ends there because the search finds no channel.
  EXPECT_EQ(member.calls, (Calls{"channel", "channel"}));
}

}  // namespace
