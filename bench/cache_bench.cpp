// Cost of reading a member value of a class instance.
//
// One combination holds one interface with one value member and 10^6 class
// instances, each read once through a cache link so that every cache entry
// is filled. Each read figure runs over the first n class instances, for n
// of 10^3, 10^5 and 10^6, in order and in a fixed random order:
//   cache_read   through the attached link (a cache hit)
//   hand_reader  the floor the link is held to: a reader reached through a
//                virtual call, as the link's operation is, that asks the
//                class instance for its number (GetInstanceNr, as the link
//                must) and makes one bounds-checked index into an array of
//                the same value pointers by class instance number
//   long_way     the member cache manager's lookup without the cache
//   vector_index the plain floor: an index into a vector of the value
//                pointers, over 10^3 entries in order (in L1)
// Every loop takes its class instance from the same order array, so that
// they differ only in the read. The reads allocate nothing: their page
// faults per read, printed beside them, stay 0.
//
// HasInterface: a second combination holds K interfaces, K of 10 and
// 10^4. has_interface_first is its first call after the memo was emptied
// (AddInterface of an interface already held empties it and changes
// nothing else), less the cost of that AddInterface alone (memo_reset);
// has_interface_memo a repeated call.
//
// Run without --figure, the program runs each figure (reads, long_way,
// has_interface) in a process of its own (FigureProcesses.h), each with a
// scene of its own; the repetitions of a figure's benchmarks interleave.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/FigureProcesses.h"
#include "bench/FigureReporter.h"
#include "bench/FigureTable.h"
#include "bench/HeldClassInstance.h"
#include "bench/SampleClock.h"
#include "brindle/ClassInstance.h"
#include "brindle/EngineInterface.h"
#include "brindle/Zel_ChannelGroup.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCacheLink.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/InterfaceMemberCacheManager.h"
#include "interfacecreation/ItemTypes.h"
#include "interfacecreation/MemberInstance.h"
#include "interfacecreation/ModuleEntry.h"

// The floor of a cached read: the calls a reader cannot avoid and one
// bounds-checked index. Outside the anonymous namespace, so that the
// compiler cannot know every class derived from it and turn the virtual
// call into a direct one, as it can with a class only this file sees.
class HandReader {
 public:
  virtual ~HandReader() = default;
  virtual MemberInstance* Read(int classType, ClassInstance* classInstance,
                               InterfaceDef* def, int memberNr) = 0;
};

namespace {

constexpr int kSizes[] = {1000, 100000, 1000000};
constexpr int kMaxSize = 1000000;
constexpr int kL1Size = 1000;
constexpr int kHasInterfaceSizes[] = {10, 10000};
constexpr int kRepetitions = 5;
enum Order { kInOrder = 0, kRandom = 1 };

class ArrayReader final : public HandReader {
 public:
  explicit ArrayReader(const std::vector<MemberInstance*>& items)
      : items_(items.data()), count_(static_cast<int>(items.size())) {}
  __attribute__((noinline)) MemberInstance* Read(int, ClassInstance* instance,
                                                 InterfaceDef*, int) override {
    const int nr = instance->GetInstanceNr(0);
    return static_cast<unsigned>(nr) < static_cast<unsigned>(count_)
               ? items_[nr]
               : nullptr;
  }

 private:
  MemberInstance* const* items_;
  int count_;
};

struct Scene {
  // Runs before the other members are built, so that the links fetch the
  // registry of a running engine; stops the engine after they are gone.
  struct RunningEngine {
    RunningEngine() {
      EngineInterface::StartGlobalEngine();
      globalEngine->pluginManager.RegisterType(*GetType(), &InitDLL);
    }
    ~RunningEngine() { EngineInterface::StopGlobalEngine(); }
  };

  Scene() {
    Zel_ChannelGroup* group = new Zel_ChannelGroup();
    globalEngine->AddChannelGroup(group);
    channel = static_cast<InterfaceCreation*>(
        globalEngine->CreateChannelOfType(kInterfaceCreationTypeGuid, 0, 0));
    group->AddChannel(channel);

    def = channel->CreateNewInterface();
    Interface* iface = channel->GetInterface(0);
    member = iface->AddNewMember(kItemValuePerInstance);
    channel->CreateNewInterfaceComb();
    combination = channel->GetInterfaceComb(0);
    combination->AddInterface(&def, -1);

    classInstances.resize(kMaxSize);
    for (HeldClassInstance& instance : classInstances) {
      instance.SetInstanceNr(combination->CreateInstance(&instance));
      MemberInstance* value = link.GetClassMemberInstance(
          kClassTypeValue, &instance, &def, member->GetMemberIndexNr());
      if (value == nullptr) complete = false;
      const size_t nr = static_cast<size_t>(instance.GetInstanceNr(-1));
      if (byNumber.size() <= nr) byNumber.resize(nr + 1, nullptr);
      byNumber[nr] = value;
      values.push_back(value);
    }
    reader = std::make_unique<ArrayReader>(byNumber);

    std::mt19937 random(15);
    for (int n : kSizes) {
      std::vector<int> identity(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) identity[static_cast<size_t>(i)] = i;
      std::vector<int> shuffled = identity;
      std::shuffle(shuffled.begin(), shuffled.end(), random);
      orders[{n, kInOrder}] = std::move(identity);
      orders[{n, kRandom}] = std::move(shuffled);
    }

    // The combinations of K interfaces for HasInterface.
    for (int k : kHasInterfaceSizes) {
      channel->CreateNewInterfaceComb();
      InterfaceCombination* large =
          channel->GetInterfaceComb(channel->GetInterfaceClassCount() - 1);
      InterfaceDef last;
      for (int i = 0; i < k; ++i) {
        last = channel->CreateNewInterface();
        channel->GetInterface(channel->GetInterfaceCount() - 1)
            ->AddNewMember(kItemValuePerInstance);
        large->AddInterface(&last, -1);
      }
      Interface* lastInterface =
          large->GetInterface(large->GetInterfaceCount() - 1);
      largeCombinations[k] = {large, last, lastInterface->GetUniqueId()};
    }
  }
  ~Scene() { link.ReleaseFromInterface(); }

  struct Large {
    InterfaceCombination* combination;
    InterfaceDef heldDef;  // of its last interface
    int lastId;
  };

  RunningEngine engine;
  bool complete = true;
  InterfaceCreation* channel = nullptr;
  InterfaceDef def;
  InterfaceMember* member = nullptr;
  InterfaceCombination* combination = nullptr;
  std::vector<HeldClassInstance> classInstances;
  std::vector<MemberInstance*> values;    // by class instance, in order
  std::vector<MemberInstance*> byNumber;  // by class instance number
  std::unique_ptr<HandReader> reader;
  std::map<std::pair<int, int>, std::vector<int>> orders;
  std::map<int, Large> largeCombinations;
  InterfaceCacheLink link;
};

// Made by main before the benchmarks run and destroyed after them.
Scene* theScene = nullptr;

const std::vector<int>& OrderOf(benchmark::State& state) {
  return theScene->orders[{static_cast<int>(state.range(0)),
                           static_cast<int>(state.range(1))}];
}

void BM_VectorIndex(benchmark::State& state) {
  const std::vector<int>& order = OrderOf(state);
  const std::vector<MemberInstance*>& values = theScene->values;
  const size_t n = order.size();
  size_t i = 0;
  SampleClock clock;
  for (auto _ : state) {
    benchmark::DoNotOptimize(values[static_cast<size_t>(order[i])]);
    if (++i == n) i = 0;
  }
  SampleClock::ReportFaultsPerIteration(state, clock.Stop());
}

void BM_HandReader(benchmark::State& state) {
  const std::vector<int>& order = OrderOf(state);
  Scene& scene = *theScene;
  // Read through a volatile pointer: the call stays virtual, as the link's
  // is to other modules.
  HandReader* volatile opaque = scene.reader.get();
  HandReader* reader = opaque;
  const int memberNr = scene.member->GetMemberIndexNr();
  const size_t n = order.size();
  size_t i = 0;
  SampleClock clock;
  for (auto _ : state) {
    benchmark::DoNotOptimize(reader->Read(
        kClassTypeValue, &scene.classInstances[static_cast<size_t>(order[i])],
        &scene.def, memberNr));
    if (++i == n) i = 0;
  }
  SampleClock::ReportFaultsPerIteration(state, clock.Stop());
}

void BM_CacheRead(benchmark::State& state) {
  const std::vector<int>& order = OrderOf(state);
  Scene& scene = *theScene;
  const int memberNr = scene.member->GetMemberIndexNr();
  const size_t n = order.size();
  size_t i = 0;
  SampleClock clock;
  for (auto _ : state) {
    benchmark::DoNotOptimize(scene.link.GetClassMemberInstance(
        kClassTypeValue, &scene.classInstances[static_cast<size_t>(order[i])],
        &scene.def, memberNr));
    if (++i == n) i = 0;
  }
  SampleClock::ReportFaultsPerIteration(state, clock.Stop());
}

void BM_LongWay(benchmark::State& state) {
  const std::vector<int>& order = OrderOf(state);
  Scene& scene = *theScene;
  InterfaceMemberCacheManager* cache = scene.member->GetMemberCacheManager();
  const size_t n = order.size();
  size_t i = 0;
  SampleClock clock;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cache->GetItemTheLongWay(
        kClassTypeValue,
        scene.classInstances[static_cast<size_t>(order[i])].GetInstanceNr(-1)));
    if (++i == n) i = 0;
  }
  SampleClock::ReportFaultsPerIteration(state, clock.Stop());
}

void BM_MemoReset(benchmark::State& state) {
  Scene::Large& large =
      theScene->largeCombinations[static_cast<int>(state.range(0))];
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        large.combination->AddInterface(&large.heldDef, -1));
  }
}

void BM_HasInterfaceAfterReset(benchmark::State& state) {
  Scene::Large& large =
      theScene->largeCombinations[static_cast<int>(state.range(0))];
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        large.combination->AddInterface(&large.heldDef, -1));
    benchmark::DoNotOptimize(large.combination->HasInterface(large.lastId));
  }
}

void BM_HasInterfaceMemo(benchmark::State& state) {
  Scene::Large& large =
      theScene->largeCombinations[static_cast<int>(state.range(0))];
  large.combination->HasInterface(large.lastId);
  for (auto _ : state) {
    benchmark::DoNotOptimize(large.combination->HasInterface(large.lastId));
  }
}

void Reads(benchmark::internal::Benchmark* bench) {
  for (int order : {kInOrder, kRandom}) {
    for (int n : kSizes) bench->Args({n, order});
  }
  bench->ReportAggregatesOnly(true);
  AddSpreadStatistics(bench);
}

void Combinations(benchmark::internal::Benchmark* bench) {
  for (int k : kHasInterfaceSizes) bench->Arg(k);
  bench->ReportAggregatesOnly(true);
  AddSpreadStatistics(bench);
}

std::string ReadName(const char* name, int n, int order) {
  return std::string(name) + "/" + std::to_string(n) + "/" +
         std::to_string(order);
}

const char* const kOrderNames[] = {"in order", "random"};
const char* const kOrderKeys[] = {"in_order", "random"};

// The cached read against the hand-written reader, in every case.
void ReadFigures(const FigureReporter& figures) {
  PrintRatio("cache_read/vector_index, 10^3 in order (L1)",
             figures.Seconds(ReadName("BM_CacheRead", kL1Size, kInOrder)),
             figures.Seconds(ReadName("BM_VectorIndex", kL1Size, kInOrder)), 4);
  for (int order : {kInOrder, kRandom}) {
    for (int n : kSizes) {
      const std::string key =
          "cached_read/" + std::to_string(n) + "/" + kOrderKeys[order];
      std::string detail;
      const double ratio = figures.Ratio(
          "cached read", ReadName("BM_CacheRead", n, order),
          "hand-written reader", ReadName("BM_HandReader", n, order), &detail);
      if (ratio <= 0) {
        std::printf("figure %s: not measured\n", key.c_str());
        continue;
      }
      FigureTable::Record(key, ratio, detail);
    }
  }
}

// The long way at every size: in order against its goal, at random (where
// every step of the walk is a cache miss once the instances outgrow the
// caches) for what it costs.
void LongWayFigures(const FigureReporter& figures) {
  for (int order : {kInOrder, kRandom}) {
    for (int n : kSizes) {
      const std::string name = ReadName("BM_LongWay", n, order);
      const double seconds = figures.Seconds(name);
      if (order == kInOrder) {
        if (seconds > 0) {
          FigureTable::Record("long_way/" + std::to_string(n), seconds * 1e9,
                              figures.Describe("long way", name));
        } else {
          std::printf("figure long_way/%d: not measured\n", n);
        }
      } else if (seconds > 0) {
        std::printf("long_way, %d %s: %.1f ns\n", n, kOrderNames[order],
                    seconds * 1e9);
      }
    }
  }
  PrintRatio("long_way 10^6/10^3, in order (flat)",
             figures.Seconds(ReadName("BM_LongWay", kMaxSize, kInOrder)),
             figures.Seconds(ReadName("BM_LongWay", kL1Size, kInOrder)), 1.25);
}

void HasInterfaceFigures(const FigureReporter& figures) {
  double first[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    const int k = kHasInterfaceSizes[i];
    const double both =
        figures.Seconds("BM_HasInterfaceAfterReset/" + std::to_string(k));
    const double reset = figures.Seconds("BM_MemoReset/" + std::to_string(k));
    if (both <= 0 || reset <= 0) continue;
    first[i] = both - reset;
    std::printf("has_interface_first, %d interfaces: %.1f ns\n", k,
                first[i] * 1e9);
  }
  if (first[0] > 0 && first[1] > 0) {
    PrintRatio("has_interface_first 10^4/10 interfaces (no scan)", first[1],
               first[0], 2);
  }
}

using FigurePrinter = void (*)(const FigureReporter&);

// Registers the figure's benchmarks; answers what prints its figures, or
// null for a figure it does not know.
FigurePrinter RegisterFigure(const std::string& figure) {
  if (figure == "reads") {
    benchmark::RegisterBenchmark("BM_VectorIndex", BM_VectorIndex)
        ->Args({kL1Size, kInOrder})
        ->ReportAggregatesOnly(true)
        ->Apply(AddSpreadStatistics);
    benchmark::RegisterBenchmark("BM_HandReader", BM_HandReader)->Apply(Reads);
    benchmark::RegisterBenchmark("BM_CacheRead", BM_CacheRead)->Apply(Reads);
    return ReadFigures;
  }
  if (figure == "long_way") {
    benchmark::RegisterBenchmark("BM_LongWay", BM_LongWay)->Apply(Reads);
    return LongWayFigures;
  }
  if (figure == "has_interface") {
    benchmark::RegisterBenchmark("BM_MemoReset", BM_MemoReset)
        ->Apply(Combinations);
    benchmark::RegisterBenchmark("BM_HasInterfaceAfterReset",
                                 BM_HasInterfaceAfterReset)
        ->Apply(Combinations);
    benchmark::RegisterBenchmark("BM_HasInterfaceMemo", BM_HasInterfaceMemo)
        ->Apply(Combinations);
    return HasInterfaceFigures;
  }
  return nullptr;
}

const std::vector<std::string> kFigures = {"reads", "long_way",
                                           "has_interface"};

}  // namespace

int main(int argc, char** argv) {
  const std::string figure = FigureProcesses::TakeOption("figure", &argc, argv);
  if (figure.empty()) {
    return FigureProcesses::RunEach(argv[0], kFigures, argc, argv);
  }
  const FigurePrinter printFigures = RegisterFigure(figure);
  if (printFigures == nullptr) {
    std::fprintf(stderr, "no such figure: %s\n", figure.c_str());
    return 2;
  }
  theScene = new Scene();
  // A null value means the link never attached: every figure would then
  // time an early return instead of a member lookup.
  if (!theScene->complete) {
    std::fprintf(stderr, "cache_bench: a class instance has no value\n");
    delete theScene;
    return 1;
  }
  FigureReporter reporter;
  const bool ran = RunBenchmarks(argc, argv, kRepetitions, &reporter);
  if (ran) printFigures(reporter);
  delete theScene;
  benchmark::Shutdown();
  return ran ? 0 : 1;
}
