/*
 * Checks how a combination manages its positions, each of which is empty or holds one interface
 * together with an internal instance of it. The tests add and remove interfaces through their
 * definitions, then look from three sides: the combination's own positions, the interface's
 * instances, and the registry of ids. Emptied positions stay in the list, so the numbers of the
 * others do not shift, and the answers looked up by id have to follow every such change. Class
 * instances are made first in the removal tests, to show that their share of an interface goes
 * with it.
 */
#include "combination/InterfaceCombinationImpl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "interface/InterfaceImpl.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceMember.h"
#include "testing/ModuleTest.h"

namespace {

constexpr int kValuePerInstance = 1;  // item type: value, per instance

class InterfaceCombinationTest : public ModuleTest {
 protected:
  // Takes the last combination of the channel as the new one, which holds as long as the channel
  // appends.
  InterfaceCombination* NewCombination() {
    channel_->CreateNewInterfaceComb();
    return channel_->GetInterfaceComb(channel_->GetInterfaceClassCount() - 1);
  }

  // An interface of the fixture's channel with one per-instance value.
  Interface* ValueInterface(InterfaceCreation* channel = nullptr) {
    Interface* iface = AddInterface(channel);
    iface->AddNewMember(kValuePerInstance);
    return iface;
  }

  // Goes through a local definition because AddInterface wants a pointer. The default position of
  // -1 appends.
  static bool Add(InterfaceCombination* combination, Interface* iface,
                  int position = -1) {
    InterfaceDef def = iface->GetInterfaceDef();
    return combination->AddInterface(&def, position);
  }
};

TEST_F(InterfaceCombinationTest, NewCombinationStartsEmptyAndUnregistered) {
  // Made directly and not through a channel, so there is no owner, and no id until Initialize is
  // called.
  InterfaceCombinationImpl first;
  InterfaceCombinationImpl second;

  EXPECT_STREQ(first.GetName(), "No Name");
  const char* name = first.GetName();
  // "No Name" fills bytes 0 to 6, so bytes 7 to 78 must be zero. The whole field matters, not just
  // the string.
  for (size_t i = std::strlen("No Name"); i < 79; ++i) {
    EXPECT_EQ(name[i], 0) << "name byte " << i;
  }
  EXPECT_EQ(first.GetInterfaceCount(), 0);
  EXPECT_EQ(first.GetInstanceCount(), 0);
  EXPECT_FALSE(first.GetClassIsPrivate());
  EXPECT_EQ(first.GetInterfaceCreation(), nullptr);
  EXPECT_EQ(first.GetUniqueId(), -1);
  // The GUID exists from construction on, and two combinations do not share it.
  EXPECT_FALSE(IsZeroGuid(first.GetClassDef().classGuid));
  EXPECT_NE(first.GetClassDef().classGuid, second.GetClassDef().classGuid);

  // Registration happens here: the id goes from -1 to a usable one, and the registry finds the
  // object by it.
  first.Initialize();
  ASSERT_GE(first.GetUniqueId(), 0);
  EXPECT_EQ(registry()->GetInterfaceCombById(first.GetUniqueId()), &first);
}

// An interface whose unique id can change without the module hearing of it.
class RenumberedInterface : public InterfaceImpl {
 public:
  int GetUniqueId() override { return InterfaceImpl::GetUniqueId() + shift; }
  int shift = 0;
};

// The memo of HasInterface and the index by id are checked against the
// positions in debug builds: an answer that a pass over the positions
// would not give stops there.
TEST_F(InterfaceCombinationTest,
       MemoAndIndexByIdAreCheckedAgainstThePositions) {
  RenumberedInterface iface;
  iface.Initialize();
  // No channel created this interface, so it is tied to the fixture's channel by hand.
  iface.SetInterfaceCreationGuid(channel_->GetInterfaceCreationGuid(),
                                 channel_);
  InterfaceCombination* combination = NewCombination();
  ASSERT_TRUE(Add(combination, &iface));
  const int id = iface.GetUniqueId();
  // These two calls put the id into the memo and into the index while it is still right. The
  // second gives -1 because there is no class instance yet.
  ASSERT_TRUE(combination->HasInterface(id));
  ASSERT_EQ(combination->GetInterfaceInstanceNrById(id, 0), -1);

  iface.shift = 1000;
  // The memo still says that the id is held, but a pass over the positions now sees id + 1000. In
  // builds without debug checks the macro simply runs the statement and expects no death.
  EXPECT_DEBUG_DEATH(combination->HasInterface(id), "an index disagrees");
  // The reverse case: the positions now show id + 1000, while the index was built with the old id.
  EXPECT_DEBUG_DEATH(combination->GetInterfaceInstanceNrById(id + 1000, 0),
                     "an index disagrees");
  // Restored so that the interface, destroyed at the end of this scope, goes with the id it was
  // added under.
  iface.shift = 0;
}

TEST_F(InterfaceCombinationTest, SetNameKeepsAtMost78Characters) {
  // The field has 79 bytes, which leaves room for 78 characters and the closing zero.
  const std::string longest(78, 'n');
  const struct {
    std::string given;
    std::string kept;
  } cases[] = {
      {"Vehicle", "Vehicle"},
      {"", ""},
      {longest, longest},
      {longest + "x", longest},
      {std::string(100, 'c'), std::string(78, 'c')},
  };
  InterfaceCombination* combination = NewCombination();
  for (const auto& c : cases) {
    // Fills the field with other characters first, so that a shorter name which did not clear the
    // rest would leave some "z" behind.
    combination->SetName(std::string(100, 'z').c_str());
    combination->SetName(c.given.c_str());
    EXPECT_EQ(std::string(combination->GetName()), c.kept);
    const char* field = combination->GetName();
    // After "Vehicle" this checks bytes 7 to 78, after the empty name all 79, and after a name of
    // 78 characters just the last one.
    for (size_t i = c.kept.size(); i < 79; ++i) {
      ASSERT_EQ(field[i], 0) << "byte " << i << " after '" << c.kept << "'";
    }
  }
}

TEST_F(InterfaceCombinationTest, ClassDefAndOwnerComeFromTheChannel) {
  ClassDef made = channel_->CreateNewInterfaceComb();
  // Index 0 is right because this is the first combination of the channel.
  InterfaceCombination* combination = channel_->GetInterfaceComb(0);

  ClassDef def = combination->GetClassDef();
  EXPECT_EQ(def.interfaceCreationGuid, channel_->GetInterfaceCreationGuid());
  EXPECT_EQ(def.classGuid, made.classGuid);
  EXPECT_EQ(made.interfaceCreationGuid, channel_->GetInterfaceCreationGuid());
  EXPECT_EQ(combination->GetInterfaceCreation(), channel_);
  EXPECT_GE(combination->GetUniqueId(), 0);

  combination->SetClassIsPrivate(true);
  EXPECT_TRUE(combination->GetClassIsPrivate());
}

TEST_F(InterfaceCombinationTest, AddInterfaceMakesAnInternalInstance) {
  InterfaceCombination* combination = NewCombination();
  Interface* first = ValueInterface();
  Interface* second = ValueInterface();

  ASSERT_TRUE(Add(combination, first));
  // With one position taken, asking for 3 makes the list four long and leaves 1 and 2 empty.
  ASSERT_TRUE(Add(combination, second, 3));

  ASSERT_EQ(combination->GetInterfaceCount(), 4);
  EXPECT_EQ(combination->GetInterface(0), first);
  EXPECT_EQ(combination->GetInterface(1), nullptr);
  EXPECT_EQ(combination->GetInterface(3), second);
  // Positions outside the list give null, the same answer as an empty one, so the count is needed
  // to tell them apart.
  EXPECT_EQ(combination->GetInterface(4), nullptr);
  EXPECT_EQ(combination->GetInterface(-1), nullptr);
  for (int position : {0, 3}) {
    Interface* iface = combination->GetInterface(position);
    int internalNr = combination->GetInternalInstanceNr(position);
    ASSERT_GE(internalNr, 0);
    // The internal instance owns a copy of the member's default.
    MemberInstance* value = iface->GetInstanceInterfaceMember(internalNr, 0);
    ASSERT_NE(value, nullptr);
    EXPECT_NE(value, iface->GetMember(0)->GetInternalInstance());
  }
  // -1 stands both for an empty position and for one beyond the end.
  EXPECT_EQ(combination->GetInternalInstanceNr(1), -1);
  EXPECT_EQ(combination->GetInternalInstanceNr(7), -1);
}

TEST_F(InterfaceCombinationTest, AddInterfaceAlreadyHeldChangesNothing) {
  InterfaceCombination* combination = NewCombination();
  Interface* iface = ValueInterface();
  ASSERT_TRUE(Add(combination, iface));
  int internalNr = combination->GetInternalInstanceNr(0);

  // Neither a different nor a zero channel GUID hides that the interface is already held: the
  // interface GUID alone decides.
  InterfaceDef otherChannel = iface->GetInterfaceDef();
  CoCreateGuid(&otherChannel.interfaceCreationGuid);
  InterfaceDef noChannel = iface->GetInterfaceDef();
  noChannel.interfaceCreationGuid = GUID{};
  const struct {
    InterfaceDef def;
    int position;
  } cases[] = {
      {iface->GetInterfaceDef(), -1},
      {iface->GetInterfaceDef(), 5},
      {otherChannel, -1},
      {noChannel, 2},
  };
  // Copied by value since the array is const and the call takes the address of the definition.
  for (auto c : cases) {
    EXPECT_TRUE(combination->AddInterface(&c.def, c.position));
    EXPECT_EQ(combination->GetInterfaceCount(), 1);
    EXPECT_EQ(combination->GetInternalInstanceNr(0), internalNr);
  }
}

TEST_F(InterfaceCombinationTest, AddInterfaceRefusesOccupiedAndBadPositions) {
  InterfaceCombination* combination = NewCombination();
  Interface* first = ValueInterface();
  Interface* second = ValueInterface();
  ASSERT_TRUE(Add(combination, first));
  int internalNr = combination->GetInternalInstanceNr(0);

  // 0 is occupied. Of the negative numbers -1 has a meaning, to append; the others tried here are
  // refused.
  for (int position : {0, -2, -100}) {
    EXPECT_FALSE(Add(combination, second, position)) << position;
    EXPECT_EQ(combination->GetInterfaceCount(), 1);
    EXPECT_EQ(combination->GetInterface(0), first);
    EXPECT_EQ(combination->GetInternalInstanceNr(0), internalNr);
    EXPECT_FALSE(combination->HasInterface(second->GetUniqueId()));
  }
  // The refusals left nothing behind that would keep the same interface from being added at a free
  // position.
  EXPECT_TRUE(Add(combination, second, 1));
}

TEST_F(InterfaceCombinationTest, UnknownInterfaceSendsTwoWarnings) {
  InterfaceCombination* combination = NewCombination();
  combination->SetName("Vehicle");
  ASSERT_TRUE(Add(combination, ValueInterface()));
  // Drops what the setup may have sent, so the count below covers the two failing calls alone.
  engine()->ClearMessages();

  InterfaceDef unknown;
  CoCreateGuid(&unknown.interfaceCreationGuid);
  CoCreateGuid(&unknown.interfaceGuid);
  EXPECT_FALSE(combination->AddInterface(&unknown, -1));
  // The registry is asked before the position is looked at.
  EXPECT_FALSE(combination->AddInterface(&unknown, 0));

  EXPECT_EQ(combination->GetInterfaceCount(), 1);
  const auto& messages = engine()->warningMessage.GetMessages();
  // Two calls with two warnings each. The first of a pair is a single text, the second carries the
  // name of the combination as its other text.
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0].form, DebugMessage::Form::kText);
  EXPECT_EQ(messages[0].text,
            "We didn't find the interface the group that has our needed "
            "interface definition is not found");
  EXPECT_EQ(messages[1].form, DebugMessage::Form::kTwoTexts);
  EXPECT_EQ(messages[1].text, "Class name ");
  EXPECT_EQ(messages[1].second, "Vehicle");
  EXPECT_TRUE(engine()->errorMessage.GetMessages().empty());
}

TEST_F(InterfaceCombinationTest, InterfaceOfAnotherGroup) {
  InterfaceCreation* otherChannel = AddChannel(AddGroup("Other", 1));
  Interface* foreign = ValueInterface(otherChannel);
  InterfaceCombination* combination = NewCombination();

  ASSERT_TRUE(Add(combination, foreign));
  EXPECT_EQ(combination->GetInterface(0), foreign);
  EXPECT_TRUE(combination->HasInterface(foreign->GetUniqueId()));
  TestClassInstance instance;
  // A class instance gets its share of a foreign interface in the same way as of one from the own
  // channel.
  instance.SetInstanceNr(combination->CreateInstance(&instance));
  EXPECT_NE(
      combination->GetInstanceInterfaceMember(foreign->GetUniqueId(), 0, 0),
      nullptr);

  // The foreign interface is not this channel's to guard: let it go here
  // before its group can be destroyed.
  InterfaceDef def = foreign->GetInterfaceDef();
  combination->RemoveInterface(&def);
  EXPECT_EQ(combination->GetInterface(0), nullptr);
}

TEST_F(InterfaceCombinationTest,
       DestroyedForeignInterfaceLeavesItsCombinations) {
  Zel_ChannelGroup* otherGroup = AddGroup("Other", 1);
  Interface* foreign = ValueInterface(AddChannel(otherGroup));
  // Read now, because the interface does not survive the deletion of its group.
  const int foreignId = foreign->GetUniqueId();
  InterfaceCombination* combination = NewCombination();
  ASSERT_TRUE(Add(combination, ValueInterface()));
  ASSERT_TRUE(Add(combination, foreign));
  TestClassInstance instance;
  instance.SetInstanceNr(combination->CreateInstance(&instance));

  // The other group goes first, as a host may destroy groups in any order.
  delete otherGroup;

  // The position is emptied but not taken out, so the count stays 2. Asking by the old id gives no
  // instance, and the instance of the interface at position 0 is untouched.
  EXPECT_EQ(combination->GetInterface(1), nullptr);
  EXPECT_EQ(combination->GetInterfaceCount(), 2);
  EXPECT_FALSE(combination->HasInterface(foreignId));
  EXPECT_EQ(combination->GetInstanceInterfaceMember(foreignId, 0, 0), nullptr);
  EXPECT_NE(combination->GetInstanceInterfaceMember(
                combination->GetInterface(0)->GetUniqueId(), 0, 0),
            nullptr);
}

TEST_F(InterfaceCombinationTest, RemoveInterfaceRemovesItsInstances) {
  InterfaceCombination* combination = NewCombination();
  Interface* removed = ValueInterface();
  Interface* kept = ValueInterface();
  ASSERT_TRUE(Add(combination, removed));
  ASSERT_TRUE(Add(combination, kept));
  TestClassInstance instance;
  instance.SetInstanceNr(combination->CreateInstance(&instance));
  // Both numbers are taken while the interface is held, as the emptied position could no longer
  // supply them. One belongs to the combination itself, the other to class instance 0.
  int internalNr = combination->GetInternalInstanceNr(0);
  int classNr = combination->GetInterfaceInstanceNr(0, 0);
  ASSERT_NE(removed->GetInstanceInterfaceMember(internalNr, 0), nullptr);
  ASSERT_NE(removed->GetInstanceInterfaceMember(classNr, 0), nullptr);
  ASSERT_TRUE(combination->HasInterface(removed->GetUniqueId()));

  // Matched by interface GUID alone.
  InterfaceDef def = removed->GetInterfaceDef();
  def.interfaceCreationGuid = GUID{};
  combination->RemoveInterface(&def);

  EXPECT_EQ(combination->GetInterfaceCount(), 2);
  EXPECT_EQ(combination->GetInterface(0), nullptr);
  EXPECT_EQ(combination->GetInterface(1), kept);
  // The interface itself lives on; what it gives up are the two instances made for this
  // combination.
  EXPECT_EQ(removed->GetInstanceInterfaceMember(internalNr, 0), nullptr);
  EXPECT_EQ(removed->GetInstanceInterfaceMember(classNr, 0), nullptr);
  EXPECT_FALSE(combination->HasInterface(removed->GetUniqueId()));
  EXPECT_NE(combination->GetInstanceInterfaceMember(kept->GetUniqueId(), 0, 0),
            nullptr);

  // The emptied position can be filled again.
  EXPECT_TRUE(Add(combination, removed, 0));
  // The class instance is older than this second adding, yet it has a member of the interface
  // again: filling a position also serves the class instances that already exist.
  EXPECT_NE(
      combination->GetInstanceInterfaceMember(removed->GetUniqueId(), 0, 0),
      nullptr);
}

TEST_F(InterfaceCombinationTest, HasInterfaceFollowsThePositions) {
  InterfaceCombination* combination = NewCombination();
  Interface* iface = ValueInterface();
  Interface* other = ValueInterface();
  int id = iface->GetUniqueId();

  EXPECT_FALSE(combination->HasInterface(id));
  // The memo now holds a no for this id. Adding the interface must discard it, or the next
  // question would get the old answer.
  EXPECT_FALSE(combination->HasInterface(id));  // answered from the memo
  ASSERT_TRUE(Add(combination, iface));
  EXPECT_TRUE(combination->HasInterface(id));
  EXPECT_TRUE(combination->HasInterface(id));
  EXPECT_FALSE(combination->HasInterface(other->GetUniqueId()));
  // Ids that no held interface has, below zero or far too large, are answered with false.
  EXPECT_FALSE(combination->HasInterface(-1));
  EXPECT_FALSE(combination->HasInterface(100000));

  InterfaceDef def = iface->GetInterfaceDef();
  combination->RemoveInterface(&def);
  // The other direction: the remembered yes has to go when the interface is removed.
  EXPECT_FALSE(combination->HasInterface(id));
}

TEST_F(InterfaceCombinationTest, ReleaseGivesEverythingUp) {
  InterfaceCombination* combination = NewCombination();
  Interface* iface = ValueInterface();
  ASSERT_TRUE(Add(combination, iface));
  TestClassInstance instances[2];
  for (TestClassInstance& instance : instances) {
    instance.SetInstanceNr(combination->CreateInstance(&instance));
  }
  // The numbers are noted before Release, after which the combination can no longer give them. The
  // second is that of class instance 1, the last one made.
  int internalNr = combination->GetInternalInstanceNr(0);
  int classNr = combination->GetInterfaceInstanceNr(0, 1);
  int combinations = registry()->GetRegisteredCombinationCount();
  ASSERT_TRUE(combination->HasInterface(iface->GetUniqueId()));

  combination->Release();

  EXPECT_EQ(combination->GetUniqueId(), -1);
  EXPECT_EQ(combination->GetInstanceCount(), 0);
  // The list keeps its length and the position is emptied, just as when a single interface is
  // removed.
  EXPECT_EQ(combination->GetInterfaceCount(), 1);
  EXPECT_EQ(combination->GetInterface(0), nullptr);
  EXPECT_FALSE(combination->HasInterface(iface->GetUniqueId()));
  EXPECT_EQ(iface->GetInstanceInterfaceMember(internalNr, 0), nullptr);
  EXPECT_EQ(iface->GetInstanceInterfaceMember(classNr, 0), nullptr);
  // Both class instances leave the registry along with the combination, although the objects in
  // the array still exist.
  EXPECT_EQ(registry()->GetRegisteredClassInstanceCount(), 0);
  EXPECT_EQ(registry()->GetClassInstanceEntry(instances[0].GetInstanceNr(-1)),
            nullptr);
  EXPECT_FALSE(registry()->GetLastUnregisterFlag());
  EXPECT_EQ(registry()->GetRegisteredCombinationCount(), combinations - 1);

  // A second Release finds nothing left to give up, and the id stays at -1.
  combination->Release();
  EXPECT_EQ(combination->GetUniqueId(), -1);
}

}  // namespace
