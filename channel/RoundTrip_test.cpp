// A whole project (two channel groups, every member kind, holes in every
// list, a combination across the groups and class instances kept by a
// holding module) saved, loaded into a fresh engine and saved again must
// give the same bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "brindle/HostChannelTypes.h"
#include "brindle/Zel_ChannelGroup.h"
#include "brindle/Zel_DataChannel.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/IItemFunction.h"
#include "interfacecreation/IItemMatrix.h"
#include "interfacecreation/IItemText.h"
#include "interfacecreation/IItemValue.h"
#include "interfacecreation/IItemVector.h"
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
constexpr int kTextPerInstance = 4;
constexpr int kClassInstanceCount = 3;

// What a holding module keeps: its class instances and the bytes it saved
// for each, with and without signatures.
struct HeldInstances {
  std::vector<std::unique_ptr<TestClassInstance>> instances;
  std::vector<Bytes> withSignatures;
  std::vector<Bytes> withoutSignatures;
};

class RoundTripTest : public ModuleTest {
 protected:
  // Group A: an interface with every item type and a removed member, a
  // removed interface, a second interface, combinations with an empty
  // position and a removed combination. Group B: an interface of its own
  // and a combination that also holds group A's first interface.
  void BuildProject() {
    groupA_ = group_;
    groupA_->SetChannelGroupFileName("a.grp");
    InterfaceCreation* channelA = channel_;
    Interface* everything = AddInterface(channelA);
    everything->SetName("Everything");
    for (int itemType = 0; itemType < kItemTypeCount; ++itemType) {
      InterfaceMember* member = everything->AddNewMember(itemType);
      member->SetName(("member " + std::to_string(itemType)).c_str());
      member->SetIsMemberPrivate(itemType % 3 == 0);
      SetDistinctValue(member->GetInternalInstance(), 1.5f + itemType);
      if (itemType == 4) everything->AddNewMember(kValuePerInstance);
    }
    everything->RemoveItem(5);
    AddInterface(channelA)->SetName("Removed");
    Interface* second = AddInterface(channelA);
    second->SetName("Second");
    second->SetInterfaceIsPrivate(true);
    second->AddNewMember(kTextPerInstance);
    second->AddNewMember(kValuePerInstance);
    channelA->RemoveInterface(1);

    channelA->CreateNewInterfaceComb();
    channelA->CreateNewInterfaceComb();
    channelA->CreateNewInterfaceComb();
    channelA->RemoveInterfaceCombination(1);
    InterfaceCombination* combination = channelA->GetInterfaceComb(0);
    combination->SetName("Combined");
    InterfaceDef everythingDef = everything->GetInterfaceDef();
    InterfaceDef secondDef = second->GetInterfaceDef();
    ASSERT_TRUE(combination->AddInterface(&everythingDef, 0));
    ASSERT_TRUE(combination->AddInterface(&secondDef, 2));
    channelA->GetInterfaceComb(2)->SetClassIsPrivate(true);

    groupB_ = AddGroup("PoolB", 1);
    InterfaceCreation* channelB = AddChannel(groupB_);
    Interface* local = AddInterface(channelB);
    local->SetName("Local");
    SetDistinctValue(local->AddNewMember(13)->GetInternalInstance(), 7.0f);
    channelB->CreateNewInterfaceComb();
    InterfaceDef localDef = local->GetInterfaceDef();
    ASSERT_TRUE(channelB->GetInterfaceComb(0)->AddInterface(&localDef, -1));
    InterfaceCombination* cross = channelB->GetInterfaceComb(0);
    ASSERT_TRUE(cross->AddInterface(&everythingDef, -1));
    // The cross-group combination's own values of the foreign interface.
    const int internalNr = cross->GetInternalInstanceNr(1);
    for (int m = 0; m < everything->GetMemberCount(); ++m) {
      SetDistinctValue(everything->GetInstanceInterfaceMember(internalNr, m),
                       50.0f + m);
    }
  }

  // Makes the class instances of group A's first combination (the middle
  // one removed again, so that the records have a hole).
  void MakeClassInstances(HeldInstances* held) {
    InterfaceCombination* combination = channel_->GetInterfaceComb(0);
    for (int i = 0; i < kClassInstanceCount; ++i) {
      auto instance = std::make_unique<TestClassInstance>();
      instance->SetInstanceNr(combination->CreateInstance(instance.get()));
      held->instances.push_back(std::move(instance));
    }
    combination->RemoveInstance(1, true);
  }

  void FillClassInstances() {
    InterfaceCombination* combination = channel_->GetInterfaceComb(0);
    Interface* everything = combination->GetInterface(0);
    for (int index : {0, 2}) {
      for (int m = 0; m < everything->GetMemberCount(); ++m) {
        SetDistinctValue(combination->GetInstanceInterfaceMember(
                             everything->GetUniqueId(), index, m),
                         100.0f + 10 * index + m);
      }
    }
  }

  void SaveClassInstances(HeldInstances* held) {
    InterfaceCombination* combination = channel_->GetInterfaceComb(0);
    held->withSignatures.clear();
    held->withoutSignatures.clear();
    for (int index = 0; index < kClassInstanceCount; ++index) {
      held->withSignatures.push_back(SaveToBytes([&](ZelFileSaver* saver) {
        combination->SaveInstanceWithSignatures(saver, index);
      }));
      held->withoutSignatures.push_back(SaveToBytes([&](ZelFileSaver* saver) {
        combination->SaveInstance(saver, index);
      }));
    }
  }

  static Bytes SaveGroup(Zel_ChannelGroup* group) {
    return SaveToBytes(
        [&](ZelFileSaver* saver) { ASSERT_TRUE(group->Save(*saver)); });
  }

  // Ends this engine and starts a fresh one with the module registered.
  // Group B holds an interface of group A, so it goes first.
  void RestartEngine() {
    delete groupB_;
    EngineInterface::StartGlobalEngine();
    globalEngine->pluginManager.RegisterType(*GetType(), &InitDLL);
  }

  // Builds the project with its class instances, saves both groups into
  // *savedA and *savedB and the class instances into *held, then loads the
  // groups into a fresh engine.
  void SaveAndReloadProject(HeldInstances* held, Bytes* savedA, Bytes* savedB) {
    BuildProject();
    MakeClassInstances(held);
    FillClassInstances();
    SaveClassInstances(held);
    *savedA = SaveGroup(groupA_);
    *savedB = SaveGroup(groupB_);

    RestartEngine();
    groupA_ = LoadGroup(*savedA);
    groupB_ = LoadGroup(*savedB);
    channel_ = ChannelOf(groupA_);
  }

  Zel_ChannelGroup* LoadGroup(const Bytes& bytes) {
    Zel_ChannelGroup* group = AddGroup("Loading");
    BytesLoader loader(bytes);
    EXPECT_TRUE(group->Load(*loader));
    EXPECT_EQ(loader.remaining(), 0u);
    return group;
  }

  // The first InterfaceCreation channel of a group.
  static InterfaceCreation* ChannelOf(Zel_ChannelGroup* group) {
    return dynamic_cast<InterfaceCreation*>(group->GetChannel(0));
  }

  Zel_ChannelGroup* groupA_ = nullptr;
  Zel_ChannelGroup* groupB_ = nullptr;
};

TEST_F(RoundTripTest, SavedLoadedAndSavedAgainGivesTheSameBytes) {
  HeldInstances original;
  Bytes savedA;
  Bytes savedB;
  SaveAndReloadProject(&original, &savedA, &savedB);
  ASSERT_NE(channel_, nullptr);
  EXPECT_TRUE(engine()->errorMessage.GetMessages().empty())
      << ::testing::PrintToString(Lines(engine()->errorMessage));
  EXPECT_TRUE(engine()->warningMessage.GetMessages().empty())
      << ::testing::PrintToString(Lines(engine()->warningMessage));

  // The holding module makes its class instances anew and loads them, one
  // pair of loaders for each saved form.
  HeldInstances reloaded;
  MakeClassInstances(&reloaded);
  InterfaceCombination* combination = channel_->GetInterfaceComb(0);
  for (int index : {0, 2}) {
    BytesLoader loader(original.withSignatures[index]);
    EXPECT_TRUE(combination->LoadInstanceWithSignatures(
        loader.get(), reloaded.instances[index].get(), groupA_));
    EXPECT_EQ(loader.remaining(), 0u);
  }
  auto* value =
      dynamic_cast<IItemValue*>(combination->GetInstanceInterfaceMember(
          combination->GetInterface(0)->GetUniqueId(), 2, kValuePerInstance));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->GetValue(), 100.0f + 20 + kValuePerInstance);
  SaveClassInstances(&reloaded);
  for (int index = 0; index < kClassInstanceCount; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(reloaded.withSignatures[index], original.withSignatures[index]);
    EXPECT_EQ(reloaded.withoutSignatures[index],
              original.withoutSignatures[index]);
  }
  EXPECT_TRUE(original.withSignatures[1].empty());

  EXPECT_EQ(SaveGroup(groupA_), savedA);
  EXPECT_EQ(SaveGroup(groupB_), savedB);
  InterfaceCombination* cross = ChannelOf(groupB_)->GetInterfaceComb(0);
  EXPECT_EQ(cross->GetInterface(1), channel_->GetInterface(0));
  delete groupB_;
}

TEST_F(RoundTripTest, ClassInstancesWithoutSignatures) {
  HeldInstances held;
  Bytes savedA;
  Bytes savedB;
  SaveAndReloadProject(&held, &savedA, &savedB);
  ASSERT_NE(channel_, nullptr);
  HeldInstances reloaded;
  MakeClassInstances(&reloaded);
  InterfaceCombination* combination = channel_->GetInterfaceComb(0);
  for (int index : {0, 2}) {
    BytesLoader loader(held.withoutSignatures[index]);
    EXPECT_TRUE(combination->LoadInstance(
        loader.get(), reloaded.instances[index].get(), groupA_));
    EXPECT_EQ(loader.remaining(), 0u);
  }
  SaveClassInstances(&reloaded);
  EXPECT_EQ(reloaded.withSignatures, held.withSignatures);
  EXPECT_EQ(reloaded.withoutSignatures, held.withoutSignatures);
  delete groupB_;
}

Bytes ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file),
               std::istreambuf_iterator<char>());
}

TEST_F(RoundTripTest, ThroughFiles) {
  BuildProject();
  const std::string base = ::testing::TempDir() + "h6_round_trip_";
  const std::string pathA = base + "a.grp";
  const std::string pathB = base + "b.grp";
  ASSERT_TRUE(groupA_->SaveToFile(pathA.c_str()));
  ASSERT_TRUE(groupB_->SaveToFile(pathB.c_str()));
  Bytes savedA = ReadFile(pathA);
  Bytes savedB = ReadFile(pathB);
  // Channel members in a named file use the scrambled form.
  EXPECT_NE(DescribeBytes(savedA).find("SAPR"), std::string::npos);

  RestartEngine();
  groupA_ = AddGroup("Loading");
  ASSERT_TRUE(groupA_->LoadFromFile(pathA.c_str()));
  groupB_ = AddGroup("Loading");
  ASSERT_TRUE(groupB_->LoadFromFile(pathB.c_str()));
  ASSERT_TRUE(groupA_->SaveToFile(pathA.c_str()));
  ASSERT_TRUE(groupB_->SaveToFile(pathB.c_str()));
  EXPECT_EQ(ReadFile(pathA), savedA);
  EXPECT_EQ(ReadFile(pathB), savedB);
  delete groupB_;
  std::remove(pathA.c_str());
  std::remove(pathB.c_str());
}

}  // namespace
