// Cost of reading a member value of a class instance: through an attached
// cache link (a cache hit), the long way through the registry and the
// combination, HasInterface answered from its memo, and as the floor a plain
// index into a vector of value pointers. After the run each figure is
// printed as a ratio to the floor.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "brindle/ClassInstance.h"
#include "brindle/EngineInterface.h"
#include "brindle/Zel_ChannelGroup.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCacheLink.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/InterfaceMemberCacheManager.h"
#include "interfacecreation/MemberInstance.h"
#include "interfacecreation/ModuleEntry.h"

namespace {

constexpr int kClassInstanceCount = 1024;  // a power of two, for masking
constexpr int kValueItemType = 1;          // value, per instance

class BenchClassInstance : public ClassInstance {
 public:
  int GetInstanceNr(int) override { return instanceNr_; }
  void SetInstanceNr(int instanceNr) { instanceNr_ = instanceNr; }

 private:
  int instanceNr_ = -1;
};

// One channel with one interface (one value member) in one combination, and
// kClassInstanceCount class instances of it, each read once through the
// link so that every cache entry is filled.
struct Scene {
  // Runs before the other members are built, so that the link fetches the
  // registry of a running engine; stops the engine after they are gone.
  struct RunningEngine {
    RunningEngine() { EngineInterface::StartGlobalEngine(); }
    ~RunningEngine() { EngineInterface::StopGlobalEngine(); }
  };

  Scene() {
    globalEngine->pluginManager.RegisterType(*GetType(), &InitDLL);
    Zel_ChannelGroup* group = new Zel_ChannelGroup();
    globalEngine->AddChannelGroup(group);
    channel = static_cast<InterfaceCreation*>(
        globalEngine->CreateChannelOfType(kInterfaceCreationTypeGuid, 0, 0));
    group->AddChannel(channel);

    def = channel->CreateNewInterface();
    iface = channel->GetInterface(0);
    member = iface->AddNewMember(kValueItemType);
    channel->CreateNewInterfaceComb();
    combination = channel->GetInterfaceComb(0);
    combination->AddInterface(&def, -1);

    classInstances.resize(kClassInstanceCount);
    for (BenchClassInstance& instance : classInstances) {
      instance.SetInstanceNr(combination->CreateInstance(&instance));
      values.push_back(link.GetClassMemberInstance(
          kClassTypeValue, &instance, &def, member->GetMemberIndexNr()));
    }
  }
  ~Scene() { link.ReleaseFromInterface(); }

  RunningEngine engine;
  InterfaceCreation* channel = nullptr;
  InterfaceDef def;
  Interface* iface = nullptr;
  InterfaceMember* member = nullptr;
  InterfaceCombination* combination = nullptr;
  std::vector<BenchClassInstance> classInstances;
  std::vector<MemberInstance*> values;
  InterfaceCacheLink link;
};

// Made by main before the benchmarks run and destroyed after them.
Scene* theScene = nullptr;

Scene& TheScene() { return *theScene; }

void BM_CacheHit(benchmark::State& state) {
  Scene& scene = TheScene();
  int memberNr = scene.member->GetMemberIndexNr();
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(scene.link.GetClassMemberInstance(
        kClassTypeValue, &scene.classInstances[i], &scene.def, memberNr));
    i = (i + 1) & (kClassInstanceCount - 1);
  }
}
BENCHMARK(BM_CacheHit);

void BM_LongWay(benchmark::State& state) {
  Scene& scene = TheScene();
  InterfaceMemberCacheManager* cache = scene.member->GetMemberCacheManager();
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cache->GetItemTheLongWay(
        kClassTypeValue, scene.classInstances[i].GetInstanceNr(-1)));
    i = (i + 1) & (kClassInstanceCount - 1);
  }
}
BENCHMARK(BM_LongWay);

void BM_HasInterfaceMemo(benchmark::State& state) {
  Scene& scene = TheScene();
  int id = scene.iface->GetUniqueId();
  scene.combination->HasInterface(id);
  for (auto _ : state) {
    benchmark::DoNotOptimize(scene.combination->HasInterface(id));
  }
}
BENCHMARK(BM_HasInterfaceMemo);

void BM_Floor(benchmark::State& state) {
  Scene& scene = TheScene();
  const std::vector<MemberInstance*>& values = scene.values;
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(values[static_cast<size_t>(i)]);
    i = (i + 1) & (kClassInstanceCount - 1);
  }
}
BENCHMARK(BM_Floor);

// Prints as the console reporter does and keeps each benchmark's time per
// iteration for the ratios. Colour stays off: a coloured line ends with a
// reset code after its newline, which would open the first ratio line.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        times_[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
  }

  void PrintRatios() const {
    auto floor = times_.find("BM_Floor");
    if (floor == times_.end() || floor->second <= 0) return;
    const std::pair<const char*, const char*> figures[] = {
        {"cache_hit", "BM_CacheHit"},
        {"long_way", "BM_LongWay"},
        {"has_interface_memo", "BM_HasInterfaceMemo"},
    };
    for (const auto& figure : figures) {
      auto found = times_.find(figure.second);
      if (found == times_.end()) continue;
      std::printf("ratio %s/floor = %.2f\n", figure.first,
                  found->second / floor->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  theScene = new Scene();
  // A null value means the link never attached: every figure would then
  // time an early return instead of a member lookup.
  for (MemberInstance* value : theScene->values) {
    if (value == nullptr) {
      std::fprintf(stderr, "cache_bench: a class instance has no value\n");
      delete theScene;
      return 1;
    }
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  delete theScene;
  benchmark::Shutdown();
  return 0;
}
