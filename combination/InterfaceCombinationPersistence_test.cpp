/*
 * Pins the bytes in which a combination and its class instances are saved, and what comes back
 * when those bytes are loaded. The tests save into memory, set the result against a stream put
 * together tag by tag with StreamBuilder, and load saved or hand-made bytes into another
 * combination or a newly made class instance. The number of unread bytes and the messages kept by
 * the engine tell a full read from an early stop. The first fixture supplies two interfaces and
 * the helpers that turn objects into bytes; the second builds on it with a combination that
 * already has one numbered class instance holding known values.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "brindle/HostChannelTypes.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/IItemValue.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/InterfaceMember.h"
#include "testing/ModuleTest.h"
#include "testing/StreamBuilder.h"

namespace {

constexpr int kValuePerInstance = 1;  // item types
constexpr int kChannelPerCombination = 12;

using Strings = std::vector<std::string>;

class CombinationPersistenceTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    a_ = AddInterface();
    a_->SetName("Alpha");
    a_->AddNewMember(kValuePerInstance);
    b_ = AddInterface();
    b_->SetName("Beta");
    b_->AddNewMember(kValuePerInstance);
  }
  // The new combination is fetched as the last one of the channel, so this relies on the channel
  // appending. With no argument the fixture's own channel is used.
  InterfaceCombination* NewCombination(InterfaceCreation* channel = nullptr) {
    if (channel == nullptr) channel = channel_;
    channel->CreateNewInterfaceComb();
    return channel->GetInterfaceComb(channel->GetInterfaceClassCount() - 1);
  }
  // A combination "Pair" holding A, nothing, B.
  InterfaceCombination* MakePair() {
    InterfaceCombination* combination = NewCombination();
    combination->SetName("Pair");
    // AddInterface takes the definition by pointer, so each one needs a named local.
    InterfaceDef defA = a_->GetInterfaceDef();
    InterfaceDef defB = b_->GetInterfaceDef();
    EXPECT_TRUE(combination->AddInterface(&defA, 0));
    // Asking for position 2 while one position exists grows the list to three and leaves position
    // 1 empty. The layout tests need that hole.
    EXPECT_TRUE(combination->AddInterface(&defB, 2));
    return combination;
  }
  static Bytes Definition(InterfaceCombination* combination) {
    return SaveToBytes(
        [&](ZelFileSaver* saver) { combination->SaveInterfaceComb(saver); });
  }
  // The signature bytes come from the interface itself, so the expected streams below fix where a
  // signature stands, not what it contains.
  static Bytes SignatureOf(Interface* iface) {
    return SaveToBytes([&](ZelFileSaver* saver) {
      iface->SaveInterfaceSignature(saver, false);
    });
  }
  // Copies the definition object byte for byte, so an expected block follows the size and layout
  // that InterfaceDef has in this build.
  static Bytes DefOf(Interface* iface) {
    InterfaceDef def = iface->GetInterfaceDef();
    return Bytes(reinterpret_cast<char*>(&def),
                 reinterpret_cast<char*>(&def) + sizeof(def));
  }
  // Hands back the result of the load and, if asked, the number of bytes left unread. That number
  // is filled in after a failed load too, which lets a test see where reading stopped.
  bool Load(InterfaceCombination* combination, const Bytes& bytes,
            uint64_t* remaining = nullptr) {
    BytesLoader loader(bytes);
    bool loaded = combination->LoadInterfaceComb(loader.get(), group_);
    if (remaining != nullptr) *remaining = loader.remaining();
    return loaded;
  }
  // Finds member 0 of the class instance through the unique id of the interface, so the caller
  // need not know the position. The cast gives null if there is no such member or it is not a
  // value. Most callers dereference the result at once and must therefore pass a held interface
  // and an existing instance.
  static IItemValue* ValueIn(InterfaceCombination* combination,
                             Interface* iface, int instanceIndex) {
    return dynamic_cast<IItemValue*>(combination->GetInstanceInterfaceMember(
        iface->GetUniqueId(), instanceIndex, 0));
  }

  // Plain pointers to what AddInterface returned, set again for each test by SetUp. The fixture
  // does not delete them.
  Interface* a_ = nullptr;
  Interface* b_ = nullptr;
};

TEST_F(CombinationPersistenceTest, WithoutPositions) {
  InterfaceCombination* combination = NewCombination();
  combination->SetName("Nothing held");
  combination->SetClassIsPrivate(true);
  Bytes saved = Definition(combination);
  // The name goes out as a block of 79 bytes, the whole name field, so the bytes behind the text
  // are compared as well. A count of 0 ends the definition, with no position entries after it.
  EXPECT_EQ(saved, StreamBuilder()
                       .Guid("ICID", combination->GetClassDef().classGuid)
                       .Bool("ICPC", true)
                       .Tag("IIIN")
                       .Block(combination->GetName(), 79)
                       .Int32("ICIC", 0)
                       .bytes());

  // While the saved combination is loaded, the copy takes a new GUID.
  InterfaceCombination* copy = NewCombination();
  EXPECT_TRUE(Load(copy, saved));
  EXPECT_NE(copy->GetClassDef().classGuid,
            combination->GetClassDef().classGuid);
  EXPECT_EQ(Texts(engine()->warningMessage),
            (Strings{"The channel group was loaded with the same interface as "
                     "an already loaded channelgroup"}));
  // Refusing the saved GUID does not stop the load: the name and the private flag are still taken
  // over.
  EXPECT_STREQ(copy->GetName(), "Nothing held");
  EXPECT_TRUE(copy->GetClassIsPrivate());

  // The GUID is copied out before the removal, because the combination pointer is not used once
  // its combination has left the channel.
  GUID savedGuid = combination->GetClassDef().classGuid;
  // Index 0 is the combination that was saved. With it gone the GUID is free again, and the next
  // load of the same bytes can keep it.
  channel_->RemoveInterfaceCombination(0);
  InterfaceCombination* second = NewCombination();
  EXPECT_TRUE(Load(second, saved));
  EXPECT_EQ(second->GetClassDef().classGuid, savedGuid);
}

TEST_F(CombinationPersistenceTest, PositionsWithAHole) {
  InterfaceCombination* combination = MakePair();
  // Gives the bytes of the instance that the combination holds for itself at a position, as
  // opposed to those of a class instance. In the stream they follow the signature directly,
  // without a tag in between.
  auto internalInstance = [&](Interface* iface, int position) {
    return SaveToBytes([&](ZelFileSaver* saver) {
      iface->SaveInstance(saver, combination->GetInternalInstanceNr(position),
                          false);
    });
  };
  Bytes saved = Definition(combination);
  // The count of 3 includes the hole, which takes up nothing but the tag "ICNI". The tag "ICID"
  // occurs in two roles: at the head it carries the GUID of the combination, and inside a position
  // it carries the definition of the interface.
  EXPECT_EQ(saved, StreamBuilder()
                       .Guid("ICID", combination->GetClassDef().classGuid)
                       .Bool("ICPC", false)
                       .Tag("IIIN")
                       .Block(combination->GetName(), 79)
                       .Int32("ICIC", 3)
                       .Tag("ICID")
                       .Block(DefOf(a_))
                       .Tag("ICSI")
                       .Raw(SignatureOf(a_))
                       .Raw(internalInstance(a_, 0))
                       .Tag("ICNI")
                       .Tag("ICID")
                       .Block(DefOf(b_))
                       .Tag("ICSI")
                       .Raw(SignatureOf(b_))
                       .Raw(internalInstance(b_, 2))
                       .bytes());

  InterfaceCombination* copy = NewCombination();
  // Starts at 1 so that a 0 afterwards must have been written by Load.
  uint64_t remaining = 1;
  EXPECT_TRUE(Load(copy, saved, &remaining));
  EXPECT_EQ(remaining, 0u);
  ASSERT_EQ(copy->GetInterfaceCount(), 3);
  EXPECT_EQ(copy->GetInterface(0), a_);
  EXPECT_EQ(copy->GetInterface(1), nullptr);
  EXPECT_EQ(copy->GetInterface(2), b_);
  // The copy makes an internal instance of its own for a restored position; -1 would mean that it
  // has none.
  EXPECT_GE(copy->GetInternalInstanceNr(2), 0);
}

TEST_F(CombinationPersistenceTest, EmptyPositionAtTheEndIsNotRestored) {
  InterfaceCombination* combination = MakePair();
  InterfaceDef defB = b_->GetInterfaceDef();
  // Removal leaves A followed by empty positions. In the test above the hole at 1 comes back
  // because B is placed behind it at 2. Here nothing follows A, so the copy ends up with a single
  // position.
  combination->RemoveInterface(&defB);
  InterfaceCombination* copy = NewCombination();
  EXPECT_TRUE(Load(copy, Definition(combination)));
  EXPECT_EQ(copy->GetInterfaceCount(), 1);
}

TEST_F(CombinationPersistenceTest, UnknownInterfaceStopsTheLoad) {
  InterfaceDef unknown;
  CoCreateGuid(&unknown.interfaceGuid);
  // Built by hand because a combination cannot hold an unknown interface and so could not save
  // one. It has no GUID and no private flag at its head, and position 0 has a signature but no
  // internal instance after it. Neither gap keeps A from being loaded.
  Bytes stream = StreamBuilder()
                     .Text("IIIN", "Orphan", 79)
                     .Int32("ICIC", 2)
                     .Tag("ICID")
                     .Block(DefOf(a_))
                     .Tag("ICSI")
                     .Raw(SignatureOf(a_))
                     .Tag("ICID")
                     .Block(&unknown, sizeof(unknown))
                     .Tag("ICSI")
                     .bytes();
  InterfaceCombination* copy = NewCombination();
  GUID fresh = copy->GetClassDef().classGuid;
  uint64_t remaining = 0;
  EXPECT_FALSE(Load(copy, stream, &remaining));
  // Reading stops right after the unknown definition, so the four characters of the last tag
  // "ICSI" are what remains.
  EXPECT_EQ(remaining, 4u);
  // With no GUID in the stream the copy keeps the one it was created with.
  EXPECT_EQ(copy->GetClassDef().classGuid, fresh);
  // A failed load is not rolled back: the position read before the stop stays filled.
  EXPECT_EQ(copy->GetInterface(0), a_);
  // Lines gives a message with its second text, here the name of the combination, while Texts
  // gives the first text alone. Checking both shows that the name was sent as a separate text.
  EXPECT_EQ(Lines(engine()->traceMessage),
            (Strings{"Error interface not found! Orphan"}));
  EXPECT_EQ(Texts(engine()->traceMessage),
            (Strings{"Error interface not found!"}));
  // Two is also what a direct AddInterface sends for an interface that the registry does not know:
  // one text and the class name.
  EXPECT_EQ(engine()->warningMessage.GetMessages().size(), 2u);
}

TEST_F(CombinationPersistenceTest, InterfaceNamedTwiceKeepsItsFirstPosition) {
  // Both entries name A, and neither has a signature or an internal instance. Adding an interface
  // that is already held succeeds without filling another position, so position 1 stays without an
  // interface. That is traced as not found, but unlike an unknown interface it does not end the
  // load: the result is true and the stream is read to its end.
  Bytes stream = StreamBuilder()
                     .Text("IIIN", "Twice", 79)
                     .Int32("ICIC", 2)
                     .Tag("ICID")
                     .Block(DefOf(a_))
                     .Tag("ICID")
                     .Block(DefOf(a_))
                     .bytes();
  InterfaceCombination* copy = NewCombination();
  uint64_t remaining = 1;
  EXPECT_TRUE(Load(copy, stream, &remaining));
  EXPECT_EQ(remaining, 0u);
  EXPECT_EQ(copy->GetInterfaceCount(), 1);
  EXPECT_EQ(copy->GetInterface(0), a_);
  EXPECT_EQ(Texts(engine()->traceMessage),
            (Strings{"Error interface not found!"}));
  EXPECT_EQ(Lines(engine()->traceMessage),
            (Strings{"Error interface not found! Twice"}));
}

TEST_F(CombinationPersistenceTest, DamagedCountsAndMissingBlocks) {
  InterfaceCombination* combination = NewCombination();
  // A stream with just a name is accepted. The missing count is taken as no positions.
  EXPECT_TRUE(Load(combination, StreamBuilder().Text("IIIN", "x", 79).bytes()));
  EXPECT_EQ(combination->GetInterfaceCount(), 0);

  // The count claims 536870912 positions, yet one tag of four bytes follows. The load reports the
  // error and still returns true, so a caller learns of the damage from the message and not from
  // the result.
  EXPECT_TRUE(Load(NewCombination(),
                   StreamBuilder().Int32("ICIC", 1 << 29).Tag("ICNI").bytes()));
  EXPECT_TRUE(engine()->errorMessage.Contains(
      "Stream damaged: count larger than the data"));
}

TEST_F(CombinationPersistenceTest, ChannelDataPassSkipsAMarkedPosition) {
  InterfaceCombination* combination = NewCombination();
  InterfaceDef defA = a_->GetInterfaceDef();
  InterfaceDef defB = b_->GetInterfaceDef();
  // Position -1 appends, so A lands at 0 and B at 1 with no hole between them.
  ASSERT_TRUE(combination->AddInterface(&defA, -1));
  ASSERT_TRUE(combination->AddInterface(&defB, -1));
  Bytes saved = SaveToBytes([&](ZelFileSaver* saver) {
    combination->SaveInterfaceCombChannelData(saver);
  });
  // Uses the same internal instance that the combination saved for position 1, so the two byte
  // runs can be compared.
  Bytes channelDataB = SaveToBytes([&](ZelFileSaver* saver) {
    b_->SaveInstanceChannelData(saver, combination->GetInternalInstanceNr(1));
  });
  Bytes partB = StreamBuilder()
                    .Tag("ICID")
                    .Block(DefOf(b_))
                    .Tag("ICSI")
                    .Raw(SignatureOf(b_))
                    .Raw(channelDataB)
                    .bytes();
  // For A the data after the signature is spelled out as its two tags, while for B it comes from
  // the interface itself. The pass writes neither the name nor the GUID of the combination.
  EXPECT_EQ(saved, StreamBuilder()
                       .Int32("ICIC", 2)
                       .Tag("ICID")
                       .Block(DefOf(a_))
                       .Tag("ICSI")
                       .Raw(SignatureOf(a_))
                       .Tag("IFSI")
                       .Tag("OCHA")
                       .Raw(partB)
                       .bytes());

  // Position 0 still holds A, but its entry is replaced by "ICNI". The loader has to step over the
  // position without reading anything for it, and then match the next entry with B. If it lost
  // step, bytes would be left over or a warning would be sent.
  BytesLoader loader(
      StreamBuilder().Int32("ICIC", 2).Tag("ICNI").Raw(partB).bytes());
  combination->LoadInterfaceCombChannelData(loader.get(), group_);
  EXPECT_EQ(loader.remaining(), 0u);
  EXPECT_TRUE(engine()->warningMessage.GetMessages().empty());
}

TEST_F(CombinationPersistenceTest, ChannelDataThatNoLongerFitsIsReported) {
  Interface* held = AddInterface();
  held->SetName("Held");
  InterfaceMember* member = held->AddNewMember(kChannelPerCombination);
  // The channel type has to be set before the interface is added, because the combination's
  // internal instance starts as a copy of this one.
  dynamic_cast<IItemChannel*>(member->GetInternalInstance())
      ->SetChannelType(kSkipDataChannelTypeGuid, -1);
  InterfaceCombination* combination = NewCombination();
  combination->SetName("Wired");
  InterfaceDef def = held->GetInterfaceDef();
  ASSERT_TRUE(combination->AddInterface(&def, -1));
  Bytes saved = SaveToBytes([&](ZelFileSaver* saver) {
    combination->SaveInterfaceCombChannelData(saver);
  });
  EXPECT_EQ(saved, StreamBuilder()
                       .Int32("ICIC", 1)
                       .Tag("ICID")
                       .Block(DefOf(held))
                       .Tag("ICSI")
                       .Raw(SignatureOf(held))
                       .Tag("IFSI")
                       .Tag("CHAC")
                       .Tag("SKDA")
                       .bytes());

  // Changed after saving, so the signature in the saved bytes no longer agrees with the member
  // that is about to read them.
  member->SetEnvType(0);
  BytesLoader loader(saved);
  combination->LoadInterfaceCombChannelData(loader.get(), group_);
  // The first warning names the difference found in the member, the second says which class it
  // concerns.
  EXPECT_EQ(Texts(engine()->warningMessage),
            (Strings{"Current class interface its enviroment type is different "
                     "then old instance from disk",
                     "Interface was saved differently then at loading time for "
                     "class: "}));
  // There are two spaces before the name: one ends the first text, the other is put in by Lines
  // when it joins the two.
  EXPECT_EQ(Lines(engine()->warningMessage).back(),
            "Interface was saved differently then at loading time for class:  "
            "Wired");
  // The data of the changed member is consumed even though it no longer fits, so whatever came
  // next in a longer stream would still be read from the right place.
  EXPECT_EQ(loader.remaining(), 0u);
}

// Adds a class instance to the pair. Saved data of a class instance is separate from the
// definition: it is written for an instance index and read into a holder that already has its
// number.
class ClassInstanceTest : public CombinationPersistenceTest {
 protected:
  void SetUp() override {
    CombinationPersistenceTest::SetUp();
    pair_ = MakePair();
    // CreateInstance returns the number but does not leave it in the holder for us. Without
    // storing it a load into this holder would be refused.
    holder_.SetInstanceNr(pair_->CreateInstance(&holder_));
    // The two values differ from each other, so a load that mixed up the positions would show.
    ValueIn(pair_, a_, 0)->SetValue(5.0f);
    ValueIn(pair_, b_, 0)->SetValue(6.0f);
  }
  // Index 0 is the class instance made in SetUp, the first of this combination.
  Bytes SaveHeld(bool withSignatures) {
    return SaveToBytes([&](ZelFileSaver* saver) {
      if (withSignatures) {
        pair_->SaveInstanceWithSignatures(saver, 0);
      } else {
        pair_->SaveInstance(saver, 0);
      }
    });
  }
  // Builds the bytes expected for one filled position. Any interface other than a_ is taken to
  // stand at position 2, so this works for the two interfaces of the pair and no others.
  Bytes Part(Interface* iface, bool withSignatures) {
    const int nr = pair_->GetInstanceInterfaceNr(0, iface == a_ ? 0 : 2);
    StreamBuilder part;
    part.Guid("ICTD", iface->GetInterfaceDef().interfaceGuid);
    if (withSignatures) part.Tag("ICSI").Raw(SignatureOf(iface));
    part.Tag("ICIF").Raw(SaveToBytes([&](ZelFileSaver* saver) {
      // Values and channel data share one part, values first. Both use the number that the class
      // instance has inside the interface, which is not the index of the class instance itself.
      iface->SaveInstance(saver, nr, false);
      iface->SaveInstanceChannelData(saver, nr);
    }));
    part.Tag("ENDI");
    return part.bytes();
  }
  // A fresh class instance of the pair, loaded from the bytes.
  bool LoadFresh(const Bytes& bytes, bool withSignatures, int* index) {
    auto holder = std::make_unique<TestClassInstance>();
    // The class instance must exist and be numbered before the load, and being the newest it has
    // the last index.
    holder->SetInstanceNr(pair_->CreateInstance(holder.get()));
    *index = pair_->GetInstanceCount() - 1;
    BytesLoader loader(bytes);
    bool loaded = withSignatures
                      ? pair_->LoadInstanceWithSignatures(loader.get(),
                                                          holder.get(), group_)
                      : pair_->LoadInstance(loader.get(), holder.get(), group_);
    // Applies to every call, so this helper suits streams that are expected to be read to the end.
    EXPECT_EQ(loader.remaining(), 0u);
    // The combination was given the address of the holder, so the holder must outlive this call.
    // Moving the pointer leaves the object where it is.
    held_.push_back(std::move(holder));
    return loaded;
  }

  InterfaceCombination* pair_ = nullptr;
  TestClassInstance holder_;
  // Held through pointers so that the holders keep their addresses when the vector grows.
  std::vector<std::unique_ptr<TestClassInstance>> held_;
};

TEST_F(ClassInstanceTest, LayoutsWithAndWithoutSignatures) {
  for (bool withSignatures : {true, false}) {
    SCOPED_TRACE(withSignatures);
    Bytes saved = SaveHeld(withSignatures);
    // The hole is marked "ICNF" here, unlike the "ICNI" of a definition. Leaving out signatures
    // removes the "ICSI" part from each position and changes nothing else.
    EXPECT_EQ(saved, StreamBuilder()
                         .Int32("ICIC", 3)
                         .Raw(Part(a_, withSignatures))
                         .Tag("ICNF")
                         .Raw(Part(b_, withSignatures))
                         .bytes());
    int index = -1;
    EXPECT_TRUE(LoadFresh(saved, withSignatures, &index));
    EXPECT_EQ(ValueIn(pair_, a_, index)->GetValue(), 5.0f);
    EXPECT_EQ(ValueIn(pair_, b_, index)->GetValue(), 6.0f);
  }
  // There is no class instance 9, and saving it writes nothing at all, not even a count.
  EXPECT_TRUE(SaveToBytes([&](ZelFileSaver* saver) {
                pair_->SaveInstanceWithSignatures(saver, 9);
                pair_->SaveInstance(saver, 9);
              }).empty());
}

TEST_F(ClassInstanceTest, RefusedLoads) {
  Bytes saved = SaveHeld(true);
  TestClassInstance unnumbered;
  BytesLoader loader(saved);
  // A holder without a number is turned away before the first byte is read, so the whole stream is
  // still there.
  EXPECT_FALSE(
      pair_->LoadInstanceWithSignatures(loader.get(), &unnumbered, group_));
  EXPECT_EQ(loader.remaining(), saved.size());

  // This holder does have a number, so the refusal comes from the stream: the lone tag is read and
  // ends the load, with no trace message.
  BytesLoader skipped(StreamBuilder().Tag("ICNS").bytes());
  EXPECT_FALSE(pair_->LoadInstance(skipped.get(), &holder_, group_));
  EXPECT_EQ(skipped.remaining(), 0u);
  EXPECT_TRUE(engine()->traceMessage.GetMessages().empty());
}

TEST_F(ClassInstanceTest, ReplacedInterfaceStopsAfterEarlierPositions) {
  Bytes saved = SaveHeld(true);
  InterfaceDef defB = b_->GetInterfaceDef();
  pair_->RemoveInterface(&defB);
  Interface* gamma = AddInterface();
  gamma->AddNewMember(kValuePerInstance);
  InterfaceDef defGamma = gamma->GetInterfaceDef();
  // Position 2 was emptied just before, so it can be taken. The saved bytes still name B there.
  ASSERT_TRUE(pair_->AddInterface(&defGamma, 2));

  auto holder = std::make_unique<TestClassInstance>();
  holder->SetInstanceNr(pair_->CreateInstance(holder.get()));
  const int index = pair_->GetInstanceCount() - 1;
  // Loads without LoadFresh, which expects nothing to be left unread, while this load stops
  // partway.
  BytesLoader loader(saved);
  EXPECT_FALSE(
      pair_->LoadInstanceWithSignatures(loader.get(), holder.get(), group_));
  // Position 0 was loaded before the mismatch at position 2 and keeps its value in spite of the
  // failed result.
  EXPECT_EQ(ValueIn(pair_, a_, index)->GetValue(), 5.0f);
  EXPECT_EQ(
      Lines(engine()->traceMessage),
      (Strings{"Error interface not found! skipping instance load Pair"}));
  EXPECT_EQ(Texts(engine()->traceMessage),
            (Strings{"Error interface not found! skipping instance load"}));
}

TEST_F(ClassInstanceTest, ChangedMemberIsReportedAndTheRestLoads) {
  Bytes saved = SaveHeld(true);
  // The saved signature of A now differs from its member. The load warns but succeeds, and B
  // arriving with 6 shows that the reader found its way past the data of A.
  a_->GetMember(0)->SetEnvType(0);
  int index = -1;
  EXPECT_TRUE(LoadFresh(saved, true, &index));
  EXPECT_TRUE(engine()->warningMessage.Contains(
      "Interface was saved differently then at loading time for class: "));
  EXPECT_EQ(ValueIn(pair_, b_, index)->GetValue(), 6.0f);
}

TEST_F(ClassInstanceTest, PositionsAddedSinceKeepTheirValues) {
  Bytes saved = SaveHeld(false);
  // Saved with "ICNF" at position 1 and three positions; now 1 and 3 hold
  // interfaces whose instances start at 8.
  Interface* added[2] = {AddInterface(), AddInterface()};
  for (int k = 0; k < 2; ++k) {
    dynamic_cast<IItemValue*>(
        added[k]->AddNewMember(kValuePerInstance)->GetInternalInstance())
        ->SetValue(8.0f);
    InterfaceDef def = added[k]->GetInterfaceDef();
    // Gives positions 1 and 3: the first fills the old hole, the second lies beyond the three
    // positions that were saved. The value 8 is set before this, so it is already the default that
    // instances start from.
    ASSERT_TRUE(pair_->AddInterface(&def, 1 + 2 * k));
  }
  int index = -1;
  // The saved count is 3 while the pair now has four positions. Position 1 meets "ICNF" and
  // position 3 meets no entry, so both keep the 8 they started with.
  EXPECT_TRUE(LoadFresh(saved, false, &index));
  EXPECT_EQ(ValueIn(pair_, a_, index)->GetValue(), 5.0f);
  EXPECT_EQ(ValueIn(pair_, b_, index)->GetValue(), 6.0f);
  for (Interface* iface : added) {
    EXPECT_EQ(ValueIn(pair_, iface, index)->GetValue(), 8.0f);
  }
}

// A member added after the class instance was made, its instances not yet
// updated: the saved instance still holds an entry for it, so that a fresh
// class instance reads every value where it belongs.
TEST_F(ClassInstanceTest, MemberAddedSinceTheInstanceWasMadeSavesAnEntry) {
  b_->AddNewMember(kValuePerInstance);
  for (bool withSignatures : {true, false}) {
    SCOPED_TRACE(withSignatures);
    int index = -1;
    // The saved instance dates from SetUp, when B had one member; the one loaded into is made
    // inside LoadFresh, when B has two. The check there for unread bytes covers the added entry as
    // well.
    EXPECT_TRUE(LoadFresh(SaveHeld(withSignatures), withSignatures, &index));
    EXPECT_EQ(ValueIn(pair_, a_, index)->GetValue(), 5.0f);
    EXPECT_EQ(ValueIn(pair_, b_, index)->GetValue(), 6.0f);
  }
}

TEST_F(ClassInstanceTest, CountLargerThanTheData) {
  int index = -1;
  // A count of 1073741824 with no data behind it is reported as an error, yet the load returns
  // true, as it does for a definition.
  EXPECT_TRUE(
      LoadFresh(StreamBuilder().Int32("ICIC", 1 << 30).bytes(), true, &index));
  EXPECT_TRUE(engine()->errorMessage.Contains(
      "Stream damaged: count larger than the data"));
}

}  // namespace
