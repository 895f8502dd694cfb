// Hostile files: structures the savers never write, built to make a load
// recurse, re-enter what is loading, or multiply its work. Each must load or
// fail cleanly (the sanitizer build turns any slip into a failure), and its
// allocations and the entries its readers visit must grow linearly with the
// file.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "brindle/EngineInterface.h"
#include "brindle/HostChannelTypes.h"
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
#include "testing/AllocationCounter.h"
#include "testing/HostTest.h"
#include "testing/HostileFiles.h"
#include "testing/ModuleTest.h"
#include "testing/StreamBuilder.h"

namespace {

constexpr const char* kInUseRetype =
    "Channel member in use: its channel is not replaced while it loads, "
    "saves or is copied";
constexpr const char* kInUseCopy =
    "Channel member in use: copied without its channel's contents";
constexpr const char* kTooDeep =
    "InterfaceCreation channels nested too deep: the innermost is not loaded";
constexpr const char* kLoadStopped =
    "Load stopped: the data asks for more memory than its size allows";
constexpr const char* kOutOfStep =
    "Load stopped: a channel held in a channel member did not load, and its "
    "plain data has no length to pass it over by";

// What one load of a file cost, in a fresh engine.
struct LoadCost {
  size_t fileBytes = 0;
  bool loaded = false;
  bool stopped = false;  // the load used up its allowance
  size_t allocations = 0;
  size_t allocatedBytes = 0;
  size_t peakBytes = 0;
  uint64_t tagTests = 0;
  std::vector<std::string> errors;
  size_t droppedErrors = 0;

  double PerByte(double value) const { return value / fileBytes; }
};

// Loads the file as the host loads a channel-group file, saves what loaded
// and tears the engine down; only the load itself is measured.
LoadCost LoadInFreshEngine(const Bytes& file) {
  EngineInterface::StartGlobalEngine();
  globalEngine->pluginManager.RegisterType(*GetType(), &InitDLL);
  auto* group = new Zel_ChannelGroup();
  globalEngine->AddChannelGroup(group);
  BytesLoader loader(file);

  LoadCost cost;
  cost.fileBytes = file.size();
  const AllocationCounter::Snapshot before = AllocationCounter::Now();
  AllocationCounter::TakePeakLiveBytes();
  const uint64_t tagTestsBefore = ZelFileLoader::GetTagTestCount();
  cost.loaded = group->Load(*loader);
  cost.stopped = loader->GetLoadState().Stopped();
  const AllocationCounter::Snapshot after = AllocationCounter::Now();
  cost.allocations = after.allocations - before.allocations;
  cost.allocatedBytes = after.bytes - before.bytes;
  cost.peakBytes = AllocationCounter::TakePeakLiveBytes() - before.liveBytes;
  cost.tagTests = ZelFileLoader::GetTagTestCount() - tagTestsBefore;
  for (const DebugMessage& message : globalEngine->errorMessage.GetMessages()) {
    cost.errors.push_back(message.text);
  }
  cost.droppedErrors = globalEngine->errorMessage.GetDroppedCount();

  // Whatever loaded must save.
  const Bytes saved =
      SaveToBytes([group](ZelFileSaver* saver) { group->Save(*saver); });
  EXPECT_FALSE(saved.empty());
  EngineInterface::StopGlobalEngine();
  return cost;
}

bool HasText(const std::vector<std::string>& texts, const char* text) {
  for (const std::string& t : texts) {
    if (t == text) return true;
  }
  return false;
}

struct Structure {
  const char* name;
  // The file at size step 0, 1, 2 (each step two to four times larger).
  std::function<Bytes(int step)> file;
  bool loads;
  bool stops;           // uses up the load's allowance
  const char* message;  // an error message the load sends, or null
};

const Structure kStructures[] = {
    {"shared member re-typed by its own nested channel",
     [](int step) { return HostileFiles::SharedMemberCycle(8 << step, false); },
     true, false, kInUseRetype},
    {"the same in SAPR blocks",
     [](int step) { return HostileFiles::SharedMemberCycle(8 << step, true); },
     true, false, kInUseRetype},
    {"per-combination member copied inside its own copy",
     [](int step) {
       return HostileFiles::PerCombinationMemberCycle(8 << step, false);
     },
     true, false, kInUseCopy},
    {"the same in SAPR blocks",
     [](int step) {
       return HostileFiles::PerCombinationMemberCycle(8 << step, true);
     },
     true, false, kInUseCopy},
    {"plain channels nested past the limit",
     [](int step) { return HostileFiles::NestedChannels(100 << step, false); },
     false, false, kOutOfStep},
    {"SAPR blocks nested up to the limit",
     [](int step) { return HostileFiles::NestedChannels(16 << step, true); },
     true, false, nullptr},
    {"large per-combination text in many combinations",
     [](int step) {
       return HostileFiles::LargeTextInManyCombinations(size_t{64} << 10
                                                                   << step);
     },
     false, true, kLoadStopped},
    {"members times combinations",
     [](int step) {
       return HostileFiles::MembersTimesCombinations(200 << step, 200 << step);
     },
     false, true, kLoadStopped},
    {"a combination of many positions",
     [](int step) { return HostileFiles::ManyPositions(1000 << step); }, true,
     false, nullptr},
    {"bare interface entries",
     [](int step) { return HostileFiles::BareInterfaceEntries(5000 << step); },
     false, true, kLoadStopped},
    {"bare combination entries",
     [](int step) {
       return HostileFiles::BareCombinationEntries(5000 << step);
     },
     false, true, kLoadStopped},
    // Many small channels copying what the first one defines, which is a
    // fixed part of the file: their number grows fourfold per step.
    {"small channels combining a wide interface",
     [](int step) {
       return HostileFiles::CombinationsOfAWideInterface(60 << (2 * step), 190);
     },
     false, true, kLoadStopped},
    {"small channels copying a channel of 400 combinations",
     [](int step) {
       return HostileFiles::CombinationsCopyingAChannel(100 << (2 * step), 400,
                                                        true);
     },
     false, true, kLoadStopped},
    {"small channels copying channels nested to the limit",
     [](int step) {
       return HostileFiles::CombinationsCopyingNestedChannels(
           100 << (2 * step), InterfaceCreation::kMaxChannelNesting - 1, false);
     },
     // Every copy's interfaces take new GUIDs: their messages fill the
     // record before the load stops.
     false, true, "Changing interface GUID!"},
    {"a count over unmatched entries",
     [](int step) { return HostileFiles::UnmatchedCount(5000 << step); }, false,
     false, "ERROR LoadInterface"},
};

// Cost per file byte may not grow from the smallest size to four times it
// beyond this factor (fixed costs make it shrink instead).
constexpr double kLinearSlack = 1.3;

// The heap a load of the file may keep at most: its allowance.
size_t HeapBound(size_t fileBytes) {
  return static_cast<size_t>(ZelLoadState::kBytesPerFileByte * fileBytes +
                             ZelLoadState::kBaseBytes);
}

TEST(HostileLoadTest, EveryStructureEndsCleanlyAtLinearCost) {
  for (const Structure& structure : kStructures) {
    SCOPED_TRACE(structure.name);
    std::vector<LoadCost> costs;
    for (int step = 0; step < 3; ++step) {
      costs.push_back(LoadInFreshEngine(structure.file(step)));
      const LoadCost& cost = costs.back();
      EXPECT_EQ(cost.loaded, structure.loads) << "step " << step;
      EXPECT_EQ(cost.stopped, structure.stops) << "step " << step;
      EXPECT_LE(cost.peakBytes, HeapBound(cost.fileBytes)) << "step " << step;
      if (structure.message != nullptr) {
        EXPECT_TRUE(HasText(cost.errors, structure.message)) << "step " << step;
      }
      std::printf(
          "%-50s %8zu bytes: %6.1f allocated bytes, %6.1f peak bytes, "
          "%5.2f allocations, %5.2f tags tested per byte\n",
          structure.name, cost.fileBytes, cost.PerByte(cost.allocatedBytes),
          cost.PerByte(cost.peakBytes), cost.PerByte(cost.allocations),
          cost.PerByte(static_cast<double>(cost.tagTests)));
    }
    const LoadCost& small = costs.front();
    const LoadCost& large = costs.back();
    EXPECT_GT(large.fileBytes, 3 * small.fileBytes);
    EXPECT_LE(large.PerByte(large.allocations),
              kLinearSlack * small.PerByte(small.allocations));
    EXPECT_LE(large.PerByte(large.allocatedBytes),
              kLinearSlack * small.PerByte(small.allocatedBytes));
    EXPECT_LE(large.PerByte(large.peakBytes),
              kLinearSlack * small.PerByte(small.peakBytes));
    EXPECT_LE(
        large.PerByte(static_cast<double>(large.tagTests)),
        kLinearSlack * small.PerByte(static_cast<double>(small.tagTests)));
  }
}

// However deep the nesting, the stack holds at most the limit's levels.
TEST(HostileLoadTest, DeepNestingNeverReachesTheStackLimit) {
  const LoadCost cost =
      LoadInFreshEngine(HostileFiles::NestedChannels(20000, false));
  EXPECT_TRUE(HasText(cost.errors, kTooDeep));
}

// 64 levels load, the 65th does not. In "SAPR" blocks at every level it is
// passed over exactly: every level within the limit loads, and so does the
// rest of the file. In the plain form it cannot be: the load says it failed.
TEST(HostileLoadTest, TheLevelPastTheLimitIsPassedOverOrFailsTheLoad) {
  for (bool scrambled : {true, false}) {
    for (int levels : {InterfaceCreation::kMaxChannelNesting,
                       InterfaceCreation::kMaxChannelNesting + 1}) {
      SCOPED_TRACE(std::to_string(levels) + (scrambled ? " SAPR" : " plain"));
      const bool pastTheLimit = levels > InterfaceCreation::kMaxChannelNesting;
      EngineInterface::StartGlobalEngine();
      globalEngine->pluginManager.RegisterType(*GetType(), &InitDLL);
      auto* group = new Zel_ChannelGroup();
      globalEngine->AddChannelGroup(group);
      BytesLoader loader(HostileFiles::NestedChannels(levels, scrambled));
      EXPECT_EQ(group->Load(*loader), scrambled || !pastTheLimit);
      // Levels with an interface, from the outermost on; the innermost
      // stored level has none.
      int withInterface = 0;
      auto* channel = dynamic_cast<InterfaceCreation*>(group->GetChannel(0));
      while (channel != nullptr && channel->GetInterface(0) != nullptr) {
        ++withInterface;
        auto* holder = dynamic_cast<IItemChannel*>(
            channel->GetInterface(0)->GetMember(0)->GetInternalInstance());
        channel = holder != nullptr
                      ? dynamic_cast<InterfaceCreation*>(holder->GetChannel())
                      : nullptr;
      }
      EXPECT_EQ(withInterface, levels - 1);
      EXPECT_EQ(globalEngine->errorMessage.Contains(kTooDeep), pastTheLimit);
      EXPECT_EQ(globalEngine->errorMessage.Contains(kOutOfStep),
                pastTheLimit && !scrambled);
      EngineInterface::StopGlobalEngine();
    }
  }
}

// A channel member that meets channel data for itself while its own channel
// loads reads none of it. Data in a "SAPR" block is passed over and the rest
// of the file loads; plain data cannot be passed over, so the load stops
// and says it failed.
TEST(HostileLoadTest, AMemberInUsePassesOverOnlyWhatHasALength) {
  constexpr const char* kInUseLoad =
      "Channel member in use: nested channel data not loaded";
  for (bool scrambled : {true, false}) {
    SCOPED_TRACE(scrambled ? "SAPR" : "plain");
    EngineInterface::StartGlobalEngine();
    globalEngine->pluginManager.RegisterType(*GetType(), &InitDLL);
    auto* group = new Zel_ChannelGroup();
    globalEngine->AddChannelGroup(group);
    BytesLoader loader(HostileFiles::ChannelDataForAMemberInUse(scrambled));
    EXPECT_EQ(group->Load(*loader), scrambled);
    EXPECT_TRUE(globalEngine->errorMessage.Contains(kInUseLoad));
    EXPECT_EQ(globalEngine->errorMessage.Contains(kOutOfStep), !scrambled);
    // The second interface's channel, after the member in use.
    auto* channel = dynamic_cast<InterfaceCreation*>(group->GetChannel(0));
    ASSERT_NE(channel, nullptr);
    ASSERT_NE(channel->GetInterface(1), nullptr);
    auto* holder = dynamic_cast<IItemChannel*>(
        channel->GetInterface(1)->GetMember(0)->GetInternalInstance());
    ASSERT_NE(holder, nullptr);
    auto* following = dynamic_cast<InterfaceCreation*>(holder->GetChannel());
    ASSERT_NE(following, nullptr);
    EXPECT_EQ(following->GetInterfaceCount(), scrambled ? 1 : 0);
    EngineInterface::StopGlobalEngine();
  }
}

// The engine keeps a bounded record of what a damaged file reports.
TEST(HostileLoadTest, RepeatedReportsAreCountedNotKept) {
  const LoadCost cost = LoadInFreshEngine(HostileFiles::UnmatchedCount(100000));
  EXPECT_EQ(cost.errors.size(), size_t{ShowDebugMessage::kMaxKeptMessages});
  EXPECT_GT(cost.droppedErrors, 90000u);
}

// A class-instance file over intact groups: its value for a shared channel
// member re-types that member, whose channel data then nests a channel with
// a combination of the same interface storing a value for the member again.
class HostileClassInstanceTest : public ModuleTest {};

TEST_F(HostileClassInstanceTest, SharedMemberCycleThroughAClassInstance) {
  constexpr int kMembers = 3;
  Interface* iface = AddInterface();
  for (int i = 0; i < kMembers; ++i) {
    auto* channel = static_cast<IItemChannel*>(
        iface->AddNewMember(kItemChannelShared)->GetInternalInstance());
    channel->SetChannelType(kDataChannelTypeGuid, -1);
  }
  InterfaceDef def = iface->GetInterfaceDef();
  channel_->CreateNewInterfaceComb();
  InterfaceCombination* combination = channel_->GetInterfaceComb(0);
  ASSERT_TRUE(combination->AddInterface(&def, -1));
  TestClassInstance instance;
  instance.SetInstanceNr(combination->CreateInstance(&instance));

  const Bytes file = HostileFiles::SharedMemberClassInstance(
      def.interfaceGuid, def.interfaceCreationGuid, kMembers);
  for (bool withSignatures : {false, true}) {
    SCOPED_TRACE(withSignatures);
    BytesLoader loader(file);
    if (withSignatures) {
      combination->LoadInstanceWithSignatures(loader.get(), &instance, group_);
    } else {
      combination->LoadInstance(loader.get(), &instance, group_);
    }
    EXPECT_TRUE(engine()->errorMessage.Contains(kInUseRetype));
    engine()->ClearMessages();
  }
  // What loaded saves, and a second class instance still gets its values.
  EXPECT_FALSE(SaveToBytes([&](ZelFileSaver* saver) {
                 combination->SaveInstance(saver, 0);
               }).empty());
  TestClassInstance second;
  second.SetInstanceNr(combination->CreateInstance(&second));
  EXPECT_NE(second.GetInstanceNr(0), -1);
}

// A holding module's stream of class instances, each making a nested
// channel whose combination copies a large interface of an intact group:
// the loads that read on through the stream share one budget, so the copies
// stay within what the stream's size allows; once it is used up, every later
// load of the stream stops at once.
TEST_F(HostileClassInstanceTest, LoadsReadingOnThroughAStreamShareABudget) {
  constexpr int kCopiedMembers = 2000;
  constexpr int kInstances = 200;
  Interface* iface = AddInterface();
  static_cast<IItemChannel*>(
      iface->AddNewMember(kItemChannelPerInstance)->GetInternalInstance())
      ->SetChannelType(kInterfaceCreationTypeGuid, -1);
  for (int i = 0; i < kCopiedMembers; ++i) {
    iface->AddNewMember(kItemFunctionPerCombination);
  }
  InterfaceDef def = iface->GetInterfaceDef();
  channel_->CreateNewInterfaceComb();
  InterfaceCombination* combination = channel_->GetInterfaceComb(0);
  ASSERT_TRUE(combination->AddInterface(&def, -1));
  std::vector<std::unique_ptr<TestClassInstance>> instances;
  for (int i = 0; i < kInstances; ++i) {
    instances.push_back(std::make_unique<TestClassInstance>());
    instances.back()->SetInstanceNr(
        combination->CreateInstance(instances.back().get()));
  }

  const Bytes stream = HostileFiles::ClassInstancesCopyingTheirInterface(
      def.interfaceGuid, def.interfaceCreationGuid, kInstances);
  BytesLoader loader(stream);
  const AllocationCounter::Snapshot before = AllocationCounter::Now();
  int loaded = 0;
  for (auto& instance : instances) {
    if (combination->LoadInstanceWithSignatures(loader.get(), instance.get(),
                                                group_)) {
      ++loaded;
    }
  }
  const size_t allocated = AllocationCounter::Now().bytes - before.bytes;
  EXPECT_GT(loaded, 0);
  EXPECT_LT(loaded, kInstances);
  EXPECT_TRUE(engine()->errorMessage.Contains(kLoadStopped));
  // The copies charged, with the objects made straight from the entries.
  EXPECT_LT(allocated, 2 * ZelLoadState::kBytesPerFileByte * stream.size() +
                           ZelLoadState::kBaseBytes);
}

// The internal instance of each combination copies a channel holding a
// combination, and the value stored for the instance replaces the copy
// again: the copy's combination leaves the registry while the registry
// watches it for the GUID its load gives it. The watch is settled as it
// leaves, so the registry does not rebuild its GUID index once per copy
// (which made such loads quadratic).
TEST(HostileLoadTest, CopiesReplacedByStoredValuesLeaveTheGuidIndexAlone) {
  constexpr int kChannels = 200;
  auto startEngine = [] {
    EngineInterface::StartGlobalEngine();
    globalEngine->pluginManager.RegisterType(*GetType(), &InitDLL);
    auto* group = new Zel_ChannelGroup();
    globalEngine->AddChannelGroup(group);
    return group;
  };
  Zel_ChannelGroup* group = startEngine();
  BytesLoader loader(
      HostileFiles::CombinationsCopyingAChannel(kChannels, 1, false));
  ASSERT_TRUE(group->Load(*loader));
  // Saved, every internal instance stores the copy it holds.
  const Bytes saved =
      SaveToBytes([group](ZelFileSaver* saver) { group->Save(*saver); });
  EngineInterface::StopGlobalEngine();

  group = startEngine();
  BytesLoader again(saved);
  EXPECT_TRUE(group->Load(*again));
  EXPECT_EQ(globalEngine->GetInterfaceRegistry()->GetGuidIndexRebuildCount(),
            0);
  EngineInterface::StopGlobalEngine();
}

// After the cycle has loaded, interfaces whose members hold channels with
// combinations of the same interfaces can still be combined elsewhere: the
// copies end instead of recursing.
TEST(HostileLoadTest, CombiningACycleAfterItLoadedEnds) {
  EngineInterface::StartGlobalEngine();
  globalEngine->pluginManager.RegisterType(*GetType(), &InitDLL);
  auto* group = new Zel_ChannelGroup();
  globalEngine->AddChannelGroup(group);
  BytesLoader loader(HostileFiles::PerCombinationMemberCycle(2, false));
  ASSERT_TRUE(group->Load(*loader));
  auto* outer = static_cast<InterfaceCreation*>(group->GetChannel(0));
  ASSERT_NE(outer, nullptr);
  outer->CreateNewInterfaceComb();
  InterfaceCombination* combination =
      outer->GetInterfaceComb(outer->GetInterfaceClassCount() - 1);
  for (int i = 0; i < outer->GetInterfaceCount(); ++i) {
    InterfaceDef def = outer->GetInterface(i)->GetInterfaceDef();
    EXPECT_TRUE(combination->AddInterface(&def, -1));
  }
  TestClassInstance instance;
  instance.SetInstanceNr(combination->CreateInstance(&instance));
  EXPECT_NE(instance.GetInstanceNr(0), -1);
  EngineInterface::StopGlobalEngine();
}

}  // namespace
