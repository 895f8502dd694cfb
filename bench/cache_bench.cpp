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
// they differ only in the read.
//
// HasInterface: a second combination holds K interfaces, K of 10 and
// 10^4. has_interface_first is its first call after the memo was emptied
// (AddInterface of an interface already held empties it and changes
// nothing else), less the cost of that AddInterface alone (memo_reset);
// has_interface_memo a repeated call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchFigures.h"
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

namespace {

constexpr int kSizes[] = {1000, 100000, 1000000};
constexpr int kMaxSize = 1000000;
constexpr int kL1Size = 1000;
constexpr int kHasInterfaceSizes[] = {10, 10000};
enum Order { kInOrder = 0, kRandom = 1 };

class BenchClassInstance : public ClassInstance {
 public:
  int GetInstanceNr(int) override { return instanceNr_; }
  void SetInstanceNr(int instanceNr) { instanceNr_ = instanceNr; }

 private:
  int instanceNr_ = -1;
};

// The floor of a cached read: the calls a reader cannot avoid and one
// bounds-checked index.
class HandReader {
 public:
  virtual ~HandReader() = default;
  virtual MemberInstance* Read(int classType, ClassInstance* classInstance,
                               InterfaceDef* def, int memberNr) = 0;
};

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
    for (BenchClassInstance& instance : classInstances) {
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
  std::vector<BenchClassInstance> classInstances;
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
  for (auto _ : state) {
    benchmark::DoNotOptimize(values[static_cast<size_t>(order[i])]);
    if (++i == n) i = 0;
  }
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
  for (auto _ : state) {
    benchmark::DoNotOptimize(reader->Read(
        kClassTypeValue, &scene.classInstances[static_cast<size_t>(order[i])],
        &scene.def, memberNr));
    if (++i == n) i = 0;
  }
}

void BM_CacheRead(benchmark::State& state) {
  const std::vector<int>& order = OrderOf(state);
  Scene& scene = *theScene;
  const int memberNr = scene.member->GetMemberIndexNr();
  const size_t n = order.size();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(scene.link.GetClassMemberInstance(
        kClassTypeValue, &scene.classInstances[static_cast<size_t>(order[i])],
        &scene.def, memberNr));
    if (++i == n) i = 0;
  }
}

void BM_LongWay(benchmark::State& state) {
  const std::vector<int>& order = OrderOf(state);
  Scene& scene = *theScene;
  InterfaceMemberCacheManager* cache = scene.member->GetMemberCacheManager();
  const size_t n = order.size();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cache->GetItemTheLongWay(
        kClassTypeValue,
        scene.classInstances[static_cast<size_t>(order[i])].GetInstanceNr(-1)));
    if (++i == n) i = 0;
  }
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
  bench->Repetitions(5)->ReportAggregatesOnly(true);
}

void Combinations(benchmark::internal::Benchmark* bench) {
  for (int k : kHasInterfaceSizes) bench->Arg(k);
  bench->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_VectorIndex)
    ->Args({kL1Size, kInOrder})
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_HandReader)->Apply(Reads);
BENCHMARK(BM_CacheRead)->Apply(Reads);
BENCHMARK(BM_LongWay)->Apply(Reads);
BENCHMARK(BM_MemoReset)->Apply(Combinations);
BENCHMARK(BM_HasInterfaceAfterReset)->Apply(Combinations);
BENCHMARK(BM_HasInterfaceMemo)->Apply(Combinations);

std::string ReadName(const char* name, int n, int order) {
  return std::string(name) + "/" + std::to_string(n) + "/" +
         std::to_string(order);
}

void PrintFigures(const FigureReporter& figures) {
  const char* orderNames[] = {"in order", "random"};
  PrintRatio("cache_read/vector_index, 10^3 in order (L1)",
             figures.Seconds(ReadName("BM_CacheRead", kL1Size, kInOrder)),
             figures.Seconds(ReadName("BM_VectorIndex", kL1Size, kInOrder)), 4);
  for (int order : {kInOrder, kRandom}) {
    for (int n : kSizes) {
      const std::string label = "cache_read/hand_reader, " + std::to_string(n) +
                                " " + orderNames[order];
      PrintRatio(label.c_str(),
                 figures.Seconds(ReadName("BM_CacheRead", n, order)),
                 figures.Seconds(ReadName("BM_HandReader", n, order)), 1.5);
    }
  }
  for (int order : {kInOrder, kRandom}) {
    for (int n : kSizes) {
      const double seconds = figures.Seconds(ReadName("BM_LongWay", n, order));
      if (seconds <= 0) continue;
      // The goal holds in order; at random every step of the walk is a
      // cache miss once the instances outgrow the caches.
      std::printf(
          "long_way, %d %s: %.1f ns%s\n", n, orderNames[order], seconds * 1e9,
          order == kInOrder ? (seconds * 1e9 <= 25 ? " (goal <= 25: met)"
                                                   : " (goal <= 25: NOT met)")
                            : "");
    }
  }
  PrintRatio("long_way 10^6/10^3, in order (flat)",
             figures.Seconds(ReadName("BM_LongWay", kMaxSize, kInOrder)),
             figures.Seconds(ReadName("BM_LongWay", kL1Size, kInOrder)), 1.25);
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

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  theScene = new Scene();
  // A null value means the link never attached: every figure would then
  // time an early return instead of a member lookup.
  if (!theScene->complete) {
    std::fprintf(stderr, "cache_bench: a class instance has no value\n");
    delete theScene;
    return 1;
  }
  FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintFigures(reporter);
  delete theScene;
  benchmark::Shutdown();
  return 0;
}
