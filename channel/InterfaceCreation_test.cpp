/*
 * Checks that an InterfaceCreation channel owns its interfaces and combinations by position, and
 * that the registry's counts follow what the channel creates and destroys. Tests build through the
 * channel's create calls, note a guid, pointer or count, remove something, then compare. Later
 * tests first tie interfaces, combinations and class instances together, so that removal has to
 * undo links between them. The rest cover the bytes of the meta data, dependency set-up and the
 * lookup behind CreateInstance.
 */
#include "interfacecreation/InterfaceCreation.h"

#include <gtest/gtest.h>

#include "brindle/Zel_ChannelGroup.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "testing/ModuleTest.h"

namespace {

constexpr int kValuePerInstance = 1;  // item type

using InterfaceCreationTest = ModuleTest;

TEST_F(InterfaceCreationTest, NewChannel) {
  EXPECT_STREQ(channel_->GetChannelName(), "InterfaceCreation");
  EXPECT_EQ(channel_->GetInterfaceCount(), 0);
  EXPECT_EQ(channel_->GetInterfaceClassCount(), 0);
  EXPECT_FALSE(IsZeroGuid(channel_->GetInterfaceCreationGuid()));
  EXPECT_FALSE(channel_->GetIfInterfaceGroupIsDirty());

  // Creating an interface and a combination must not lower a raised flag; here it falls only
  // through the explicit call with false.
  channel_->SetIfInterfaceGroupIsDirty(true);
  EXPECT_TRUE(channel_->GetIfInterfaceGroupIsDirty());
  channel_->CreateNewInterface();
  channel_->CreateNewInterfaceComb();
  EXPECT_TRUE(channel_->GetIfInterfaceGroupIsDirty());
  channel_->SetIfInterfaceGroupIsDirty(false);
  EXPECT_FALSE(channel_->GetIfInterfaceGroupIsDirty());
}

TEST_F(InterfaceCreationTest, DefsStartWithTheChannelGuid) {
  InterfaceDef firstDef = channel_->CreateNewInterface();
  InterfaceDef secondDef = channel_->CreateNewInterface();
  ClassDef classDef = channel_->CreateNewInterfaceComb();
  GUID guid = channel_->GetInterfaceCreationGuid();

  EXPECT_EQ(firstDef.interfaceCreationGuid, guid);
  EXPECT_EQ(secondDef.interfaceCreationGuid, guid);
  EXPECT_EQ(classDef.interfaceCreationGuid, guid);
  // The channel guid is shared by every def of a channel, so the second guid is what tells two
  // interfaces apart.
  EXPECT_NE(firstDef.interfaceGuid, secondDef.interfaceGuid);
  EXPECT_EQ(channel_->GetInterface(0)->GetInterfaceDef().interfaceGuid,
            firstDef.interfaceGuid);
  EXPECT_EQ(channel_->GetInterface(0)->GetInterfaceCreation(), channel_);
  EXPECT_EQ(channel_->GetInterfaceComb(0)->GetClassDef().classGuid,
            classDef.classGuid);
  EXPECT_EQ(channel_->GetInterfaceComb(0)->GetInterfaceCreation(), channel_);

  InterfaceCreation* other = AddChannel();
  EXPECT_NE(other->GetInterfaceCreationGuid(), guid);
  EXPECT_EQ(other->CreateNewInterface().interfaceCreationGuid,
            other->GetInterfaceCreationGuid());
}

TEST_F(InterfaceCreationTest, RemovedInterfacesKeepTheirPositions) {
  Interface* interfaces[3];
  for (Interface*& iface : interfaces) iface = AddInterface();
  // Counted after the three are added, so the later difference comes from the removals alone.
  int registered = registry()->GetRegisteredInterfaceCount();

  // Five calls, one removal: the first 1 empties the middle position, the second 1 finds it
  // already empty, and -1, 3 and 100 lie outside 0 to 2.
  for (int position : {1, 1, -1, 3, 100}) channel_->RemoveInterface(position);

  // The count is of positions, not of living interfaces, so it stays 3 and position 2 keeps its
  // meaning for callers that stored it.
  EXPECT_EQ(channel_->GetInterfaceCount(), 3);
  EXPECT_EQ(channel_->GetInterface(0), interfaces[0]);
  EXPECT_EQ(channel_->GetInterface(1), nullptr);
  EXPECT_EQ(channel_->GetInterface(2), interfaces[2]);
  EXPECT_EQ(channel_->GetInterface(-1), nullptr);
  EXPECT_EQ(channel_->GetInterface(3), nullptr);
  EXPECT_EQ(registry()->GetRegisteredInterfaceCount(), registered - 1);
}

TEST_F(InterfaceCreationTest, RemovedCombinationsKeepTheirPositions) {
  channel_->CreateNewInterfaceComb();
  channel_->CreateNewInterfaceComb();
  InterfaceCombination* kept = channel_->GetInterfaceComb(1);
  int registered = registry()->GetRegisteredCombinationCount();

  // Only the first 0 removes anything: the second meets an empty position, and -1 and 2 lie
  // outside the two positions.
  for (int position : {0, 0, -1, 2}) {
    channel_->RemoveInterfaceCombination(position);
  }

  EXPECT_EQ(channel_->GetInterfaceClassCount(), 2);
  EXPECT_EQ(channel_->GetInterfaceComb(0), nullptr);
  EXPECT_EQ(channel_->GetInterfaceComb(1), kept);
  EXPECT_EQ(channel_->GetInterfaceComb(-1), nullptr);
  EXPECT_EQ(channel_->GetInterfaceComb(2), nullptr);
  EXPECT_EQ(registry()->GetRegisteredCombinationCount(), registered - 1);
}

TEST_F(InterfaceCreationTest, MetaDataIsTheTypeGuidTextThenTheChannelGuid) {
  Bytes written =
      SaveToBytes([&](ZelFileSaver* saver) { channel_->AddMetaData(*saver); });

  const char text[] = "7E93C628-1E42-44C7-B242-3565000C61D5";
  // sizeof(text) counts the terminating null, which belongs to the stream: 36 characters, 1 null
  // and 16 guid bytes make 53.
  Bytes expected = StreamBuilder()
                       .Raw(text, sizeof(text))
                       .RawGuid(channel_->GetInterfaceCreationGuid())
                       .bytes();
  ASSERT_EQ(written.size(), 53u);
  EXPECT_EQ(written, expected) << DescribeBytes(written);
}

TEST_F(InterfaceCreationTest, RemoveInterfaceTakesItOutOfTheCombinations) {
  Interface* removed = AddInterface();
  Interface* kept = AddInterface();
  removed->AddNewMember(kValuePerInstance);
  kept->AddNewMember(kValuePerInstance);
  // Read now because the pointer must not be used once RemoveInterface has destroyed the
  // interface.
  int removedId = removed->GetUniqueId();
  for (int i = 0; i < 2; ++i) {
    channel_->CreateNewInterfaceComb();
    InterfaceCombination* combination = channel_->GetInterfaceComb(i);
    // The first combination holds both, the second only the kept one.
    for (Interface* iface : {removed, kept}) {
      if (i == 1 && iface == removed) continue;
      InterfaceDef def = iface->GetInterfaceDef();
      // With -1 the combination picks the position itself: in the first one the removed interface
      // lands at 0 and the kept one at 1.
      ASSERT_TRUE(combination->AddInterface(&def, -1));
    }
  }
  InterfaceCombination* both = channel_->GetInterfaceComb(0);
  TestClassInstance instance;
  // An instance has to be told the number its combination gave it. It exists before the removal,
  // so the interface goes away while an instance still has members of it.
  instance.SetInstanceNr(both->CreateInstance(&instance));

  channel_->RemoveInterface(0);

  EXPECT_EQ(channel_->GetInterface(0), nullptr);
  EXPECT_EQ(both->GetInterface(0), nullptr);
  // Combinations keep positions too: the kept interface stays at 1 instead of moving down to 0.
  EXPECT_EQ(both->GetInterface(1), kept);
  EXPECT_FALSE(both->HasInterface(removedId));
  EXPECT_EQ(channel_->GetInterfaceComb(1)->GetInterface(0), kept);
  // Using the combinations afterwards must not touch the destroyed one.
  TestClassInstance later;
  later.SetInstanceNr(both->CreateInstance(&later));
  // The arguments are interface id, instance number and member position; the number is 1 because
  // this is the second instance made.
  EXPECT_NE(both->GetInstanceInterfaceMember(kept->GetUniqueId(), 1, 0),
            nullptr);
  both->UpdateInstances(0, 0);
  both->RemoveInstance(0, false);
}

TEST_F(InterfaceCreationTest, DestroyingAChannelWithClassInstancesAlive) {
  Zel_ChannelGroup* group = AddGroup("Doomed", 2);
  InterfaceCreation* channel = AddChannel(group);
  // Both counts are taken before the channel gets any content, so destroying it must bring them
  // back to exactly these values.
  int interfaces = registry()->GetRegisteredInterfaceCount();
  int combinations = registry()->GetRegisteredCombinationCount();
  for (int i = 0; i < 2; ++i) {
    channel->CreateNewInterface();
    channel->GetInterface(i)->AddNewMember(kValuePerInstance);
    channel->CreateNewInterfaceComb();
  }
  TestClassInstance instances[4];
  for (int i = 0; i < 4; ++i) {
    // Instances 0 and 2 go to the first combination, 1 and 3 to the second. For i = 2 and 3 the
    // interface is already held and an instance already exists, and adding must still answer true.
    InterfaceCombination* combination = channel->GetInterfaceComb(i % 2);
    InterfaceDef def = channel->GetInterface(i % 2)->GetInterfaceDef();
    ASSERT_TRUE(combination->AddInterface(&def, -1));
    instances[i].SetInstanceNr(combination->CreateInstance(&instances[i]));
  }
  // Leaves one empty position and two instances whose combination is gone before the channel
  // itself is destroyed.
  channel->RemoveInterfaceCombination(1);

  group->RemoveChannel(channel->GetChannelIDIndexNr());

  EXPECT_EQ(registry()->GetRegisteredInterfaceCount(), interfaces);
  EXPECT_EQ(registry()->GetRegisteredCombinationCount(), combinations);
  // The four instance objects are still in scope here, so the zero comes from the channel's
  // destruction and not from their own.
  EXPECT_EQ(registry()->GetRegisteredClassInstanceCount(), 0);
}

TEST_F(InterfaceCreationTest, DependencyInitWithoutChannelMembers) {
  for (int i = 0; i < 3; ++i) AddInterface()->AddNewMember(kValuePerInstance);
  // Leaves a hole between two interfaces, which the dependency walk has to step over.
  channel_->RemoveInterface(1);
  // The host's own set-up would list this dependency; the channel's does not.
  channel_->AddDependency(AddChannel());
  // Only the address matters: it is a recognisable entry that shows the list was neither cleared
  // nor added to.
  int marker = 0;
  Zel_List dependencies;
  dependencies.AddItemOrNULL(&marker);

  static_cast<Zel_Channel*>(channel_)->DoDependencyInit(&dependencies);

  ASSERT_EQ(dependencies.GetItemCount(), 1);
  EXPECT_EQ(dependencies.GetItem(0), &marker);
  EXPECT_TRUE(engine()->errorMessage.GetMessages().empty());
}

// A channel that answers every position with one chosen combination.
class RedirectingChannel : public InterfaceCreation {
 public:
  InterfaceCombination* GetInterfaceComb(int) override { return target_; }
  InterfaceCombination* target_ = nullptr;
};

TEST_F(InterfaceCreationTest, CreateInstanceFindsTheCombinationThroughItsSlot) {
  channel_->CreateNewInterfaceComb();
  RedirectingChannel redirecting;
  redirecting.target_ = channel_->GetInterfaceComb(0);
  TestClassInstance instance;

  // This channel has no combination of its own, at 7 or elsewhere, so the instance can only be
  // made if CreateInstance asks the overridden GetInterfaceComb.
  redirecting.CreateInstance(7, &instance);

  EXPECT_EQ(redirecting.target_->GetInstanceCount(), 1);
  EXPECT_EQ(registry()->GetRegisteredClassInstanceCount(), 1);
}

}  // namespace
