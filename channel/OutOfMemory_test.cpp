// Exhausted memory: every allocation an operation makes is failed in turn.
// Each time the operation either finishes or throws std::bad_alloc, and
// afterwards nothing is registered that its channel does not own, and
// tearing the engine down frees every byte (nothing leaked).
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "brindle/EngineInterface.h"
#include "brindle/InterfaceRegistry.h"
#include "brindle/Zel_ChannelGroup.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/ItemTypes.h"
#include "interfacecreation/ModuleEntry.h"
#include "testing/AllocationCounter.h"
#include "testing/ModuleTest.h"
#include "testing/StreamBuilder.h"

namespace {

// One engine with a group and an InterfaceCreation channel in it.
struct World {
  World() {
    EngineInterface::StartGlobalEngine();
    globalEngine->pluginManager.RegisterType(*GetType(), &InitDLL);
    group = new Zel_ChannelGroup();
    globalEngine->AddChannelGroup(group);
    channel = AddChannel();
  }
  ~World() { EngineInterface::StopGlobalEngine(); }

  InterfaceCreation* AddChannel() {
    Zel_Channel* made =
        globalEngine->CreateChannelOfType(kInterfaceCreationTypeGuid, 0, 0);
    group->AddChannel(made);
    return static_cast<InterfaceCreation*>(made);
  }
  // The new interface; an operation that answers without making one (an
  // allocation failure answered with an empty def) ends the building.
  Interface* AddInterface() {
    const int before = channel->GetInterfaceCount();
    channel->CreateNewInterface();
    if (channel->GetInterfaceCount() == before) throw std::bad_alloc();
    return channel->GetInterface(before);
  }
  // Interfaces and combinations the channels of the engine's groups own.
  static void CountOwned(int* interfaces, int* combinations) {
    *interfaces = *combinations = 0;
    for (int g = 0; g < globalEngine->GetChannelGroupCount(); ++g) {
      Zel_ChannelGroup* group = globalEngine->GetChannelGroupAt(g);
      for (int c = 0; group != nullptr && c < group->GetChannelCount(); ++c) {
        CountOwnedBy(dynamic_cast<InterfaceCreation*>(group->GetChannel(c)),
                     interfaces, combinations);
      }
    }
  }
  static void CountOwnedBy(InterfaceCreation* owner, int* interfaces,
                           int* combinations) {
    if (owner == nullptr) return;
    for (int i = 0; i < owner->GetInterfaceCount(); ++i) {
      *interfaces += owner->GetInterface(i) != nullptr;
    }
    for (int i = 0; i < owner->GetInterfaceClassCount(); ++i) {
      *combinations += owner->GetInterfaceComb(i) != nullptr;
    }
  }

  Zel_ChannelGroup* group = nullptr;
  InterfaceCreation* channel = nullptr;
  std::vector<TestClassInstance> instances = std::vector<TestClassInstance>(2);
};

// An interface with a member of every item type, a second one, and a
// combination of both with a class instance.
void BuildProject(World& w) {
  Interface* every = w.AddInterface();
  for (int itemType = 0; itemType < kItemTypeCount; ++itemType) {
    every->AddNewMember(itemType);
  }
  w.AddInterface()->AddNewMember(kItemTextPerInstance);
  w.channel->CreateNewInterfaceComb();
  InterfaceCombination* combination = w.channel->GetInterfaceComb(0);
  for (int i = 0; i < 2; ++i) {
    InterfaceDef def = w.channel->GetInterface(i)->GetInterfaceDef();
    combination->AddInterface(&def, -1);
  }
  w.instances[0].SetInstanceNr(combination->CreateInstance(&w.instances[0]));
}

struct Operation {
  const char* name;
  std::function<void(World&)> prepare;  // runs with memory to spare
  std::function<void(World&)> run;      // runs with one failing allocation
};

// The project's group and its class instance, saved.
struct Saved {
  Bytes group;
  Bytes classInstance;
};

Saved SaveProject() {
  World w;
  BuildProject(w);
  Saved saved;
  saved.group =
      SaveToBytes([&](ZelFileSaver* saver) { w.group->Save(*saver); });
  saved.classInstance = SaveToBytes([&](ZelFileSaver* saver) {
    w.channel->GetInterfaceComb(0)->SaveInstanceWithSignatures(saver, 0);
  });
  return saved;
}

TEST(OutOfMemoryTest, EveryFailedAllocationLeavesNothingBehind) {
  const Saved saved = SaveProject();
  const Bytes& project = saved.group;
  const Bytes& classInstance = saved.classInstance;
  const std::vector<Operation> operations = {
      {"building a project", [](World&) {}, BuildProject},
      {"loading a project", [](World&) {},
       [&](World& w) {
         BytesLoader loader(project);
         w.group->Load(*loader);
       }},
      {"loading a class instance",
       [&](World& w) {
         BytesLoader loader(project);
         auto* loaded = new Zel_ChannelGroup();
         globalEngine->AddChannelGroup(loaded);
         loaded->Load(*loader);
         auto* channel = static_cast<InterfaceCreation*>(loaded->GetChannel(0));
         InterfaceCombination* combination = channel->GetInterfaceComb(0);
         w.instances[1].SetInstanceNr(
             combination->CreateInstance(&w.instances[1]));
         w.channel = channel;
       },
       [&](World& w) {
         BytesLoader loader(classInstance);
         w.channel->GetInterfaceComb(0)->LoadInstanceWithSignatures(
             loader.get(), &w.instances[1], nullptr);
       }},
  };
  { World warmUp; }  // one-time allocations of the program happen here

  for (const Operation& operation : operations) {
    SCOPED_TRACE(operation.name);
    size_t failures = 0;
    for (size_t n = 1;; ++n) {
      const size_t liveBefore = AllocationCounter::Now().liveBytes;
      bool failed = false;
      {
        World w;
        operation.prepare(w);
        AllocationCounter::FailAllocation(n);
        try {
          operation.run(w);
        } catch (const std::bad_alloc&) {
        }
        failed = AllocationCounter::FailureHappened();
        AllocationCounter::FailAllocation(0);
        int interfaces = 0;
        int combinations = 0;
        World::CountOwned(&interfaces, &combinations);
        InterfaceRegistry* registry = globalEngine->GetInterfaceRegistry();
        ASSERT_EQ(registry->GetRegisteredInterfaceCount(), interfaces) << n;
        ASSERT_EQ(registry->GetRegisteredCombinationCount(), combinations) << n;
      }
      ASSERT_EQ(AllocationCounter::Now().liveBytes, liveBefore)
          << "leaked after failing allocation " << n;
      if (!failed) break;
      ++failures;
    }
    EXPECT_GT(failures, 10u);
  }
}

// A project whose interface holds an InterfaceCreation channel, with an
// interface and a combination of its own, in a channel member.
Bytes SaveNestedProject() {
  World w;
  Interface* outer = w.AddInterface();
  auto* holder = static_cast<IItemChannel*>(
      outer->AddNewMember(kItemChannelShared)->GetInternalInstance());
  holder->SetChannelType(kInterfaceCreationTypeGuid, -1);
  auto* nested = static_cast<InterfaceCreation*>(holder->GetChannel());
  nested->CreateNewInterface();
  Interface* inner = nested->GetInterface(0);
  inner->AddNewMember(kItemTextPerCombination);
  nested->CreateNewInterfaceComb();
  InterfaceDef def = inner->GetInterfaceDef();
  nested->GetInterfaceComb(0)->AddInterface(&def, -1);
  return SaveToBytes([&](ZelFileSaver* saver) { w.group->Save(*saver); });
}

// A load that answers success lost nothing. Every allocation of loading a
// project with a nested channel is failed in turn: the load throws, answers
// failure, or loads what saves again as the bytes it read. (The module's
// plain entry point answers an allocation failure with null: the channel
// member that asked for the nested channel then has none.)
TEST(OutOfMemoryTest, ALoadThatAnswersSuccessLostNothing) {
  const Bytes project = SaveNestedProject();
  { World warmUp; }
  size_t failures = 0;
  for (size_t n = 1;; ++n) {
    World w;
    auto* group = new Zel_ChannelGroup();
    globalEngine->AddChannelGroup(group);
    BytesLoader loader(project);
    AllocationCounter::FailAllocation(n);
    bool loaded = false;
    try {
      loaded = group->Load(*loader);
    } catch (const std::bad_alloc&) {
    }
    const bool failed = AllocationCounter::FailureHappened();
    AllocationCounter::FailAllocation(0);
    if (loaded) {
      ASSERT_EQ(SaveToBytes([&](ZelFileSaver* saver) { group->Save(*saver); }),
                project)
          << "loaded with allocation " << n << " failed";
    }
    if (!failed) break;
    ++failures;
  }
  EXPECT_GT(failures, 10u);
}

}  // namespace
