// Saving and loading a large project: interfaces of twenty members each
// (every item type in turn), combinations of ten interfaces each, and class
// instances saved one by one by a holding module (without signatures: with
// them every class instance would repeat ten interface signatures). Save and
// load are timed against copying the same bytes in memory (printed as ratios),
// and the load is run for N, 2N, 4N and 8N interfaces to show that it grows
// linearly.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "brindle/ClassInstance.h"
#include "brindle/EngineInterface.h"
#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"
#include "brindle/Zel_ChannelGroup.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/ItemTypes.h"
#include "interfacecreation/ModuleEntry.h"

namespace {

constexpr int kMembersPerInterface = 20;
constexpr int kInterfacesPerCombination = 10;
constexpr int kClassInstancesPerInterface = 10;
constexpr int kFullSize = 1000;  // interfaces of the full project

using Bytes = std::vector<char>;

class HeldClassInstance : public ClassInstance {
 public:
  int GetInstanceNr(int) override { return instanceNr_; }
  void SetInstanceNr(int instanceNr) { instanceNr_ = instanceNr; }

 private:
  int instanceNr_ = -1;
};

// What a holding module keeps: one class instance per entry, with the
// combination it belongs to.
struct Holder {
  std::vector<std::unique_ptr<HeldClassInstance>> instances;
  std::vector<int> combinationOf;
  std::vector<int> indexOf;
};

void StartEngine() {
  EngineInterface::StartGlobalEngine();
  globalEngine->pluginManager.RegisterType(*GetType(), &InitDLL);
}

InterfaceCreation* AddChannel(Zel_ChannelGroup* group) {
  auto* channel = static_cast<InterfaceCreation*>(
      globalEngine->CreateChannelOfType(kInterfaceCreationTypeGuid, 0, 0));
  group->AddChannel(channel);
  return channel;
}

InterfaceCreation* ChannelOf(Zel_ChannelGroup* group) {
  return static_cast<InterfaceCreation*>(group->GetChannel(0));
}

// Class instances spread over the combinations, in turn.
void MakeClassInstances(InterfaceCreation* channel, int count, Holder* holder) {
  const int combinations = channel->GetInterfaceClassCount();
  for (int i = 0; i < count; ++i) {
    const int position = i % combinations;
    InterfaceCombination* combination = channel->GetInterfaceComb(position);
    auto instance = std::make_unique<HeldClassInstance>();
    instance->SetInstanceNr(combination->CreateInstance(instance.get()));
    holder->instances.push_back(std::move(instance));
    holder->combinationOf.push_back(position);
    holder->indexOf.push_back(combination->GetInstanceCount() - 1);
  }
}

// The saved group and the class instances saved after it.
struct SavedProject {
  Bytes bytes;
  size_t groupSize = 0;
};

void SaveProject(Zel_ChannelGroup* group, const Holder& holder,
                 ZelFileSaver* saver) {
  group->Save(*saver);
  InterfaceCreation* channel = ChannelOf(group);
  for (size_t i = 0; i < holder.instances.size(); ++i) {
    channel->GetInterfaceComb(holder.combinationOf[i])
        ->SaveInstance(saver, holder.indexOf[i]);
  }
}

SavedProject BuildAndSave(int interfaceCount) {
  StartEngine();
  auto* group = new Zel_ChannelGroup();
  globalEngine->AddChannelGroup(group);
  InterfaceCreation* channel = AddChannel(group);
  for (int i = 0; i < interfaceCount; ++i) {
    channel->CreateNewInterface();
    Interface* iface = channel->GetInterface(i);
    for (int m = 0; m < kMembersPerInterface; ++m) {
      iface->AddNewMember(m % kItemTypeCount);
    }
  }
  for (int c = 0; c * kInterfacesPerCombination < interfaceCount; ++c) {
    channel->CreateNewInterfaceComb();
    InterfaceCombination* combination = channel->GetInterfaceComb(c);
    for (int k = 0; k < kInterfacesPerCombination; ++k) {
      const int position = c * kInterfacesPerCombination + k;
      if (position >= interfaceCount) break;
      InterfaceDef def = channel->GetInterface(position)->GetInterfaceDef();
      combination->AddInterface(&def, -1);
    }
  }
  Holder holder;
  MakeClassInstances(channel, interfaceCount * kClassInstancesPerInterface,
                     &holder);

  ZelFileSaver saver;
  saver.OpenMemory();
  group->Save(saver);
  SavedProject saved;
  saved.groupSize = static_cast<size_t>(saver.GetBufferSize());
  saver.CloseMemory();
  saver.OpenMemory();
  SaveProject(group, holder, &saver);
  saved.bytes.assign(saver.GetBuffer(),
                     saver.GetBuffer() + saver.GetBufferSize());
  saver.CloseMemory();
  EngineInterface::StopGlobalEngine();
  return saved;
}

// Loads the group, makes the holder's class instances anew and loads each.
// Answers whether everything loaded and every byte was read.
bool LoadProject(SavedProject& saved, int classInstanceCount) {
  auto* group = new Zel_ChannelGroup();
  globalEngine->AddChannelGroup(group);
  ZelFileLoader loader;
  loader.SetBuffer(saved.bytes.data(), static_cast<int>(saved.bytes.size()),
                   false);
  bool loaded = group->Load(loader);
  InterfaceCreation* channel = ChannelOf(group);
  Holder holder;
  MakeClassInstances(channel, classInstanceCount, &holder);
  for (size_t i = 0; i < holder.instances.size(); ++i) {
    loaded = channel->GetInterfaceComb(holder.combinationOf[i])
                 ->LoadInstance(&loader, holder.instances[i].get(), group) &&
             loaded;
  }
  return loaded && (classInstanceCount == 0 || loader.GetRemainingBytes() == 0);
}

std::map<int, SavedProject>& Projects() {
  static std::map<int, SavedProject> projects;
  return projects;
}

SavedProject& ProjectOf(int interfaceCount) {
  auto found = Projects().find(interfaceCount);
  if (found == Projects().end()) {
    found =
        Projects().emplace(interfaceCount, BuildAndSave(interfaceCount)).first;
  }
  return found->second;
}

// Seconds per iteration of each figure, for the ratios printed at the end.
std::map<std::string, double>& Figures() {
  static std::map<std::string, double> figures;
  return figures;
}

void BM_CopyBytes(benchmark::State& state) {
  SavedProject& saved = ProjectOf(static_cast<int>(state.range(0)));
  Bytes target(saved.bytes.size());
  for (auto _ : state) {
    std::memcpy(target.data(), saved.bytes.data(), saved.bytes.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(saved.bytes.size()));
}

void BM_LoadProject(benchmark::State& state) {
  const int interfaceCount = static_cast<int>(state.range(0));
  SavedProject& saved = ProjectOf(interfaceCount);
  for (auto _ : state) {
    state.PauseTiming();
    StartEngine();
    state.ResumeTiming();
    const bool loaded =
        LoadProject(saved, interfaceCount * kClassInstancesPerInterface);
    state.PauseTiming();
    EngineInterface::StopGlobalEngine();
    state.ResumeTiming();
    if (!loaded) {
      state.SkipWithError("the saved project did not load");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(saved.bytes.size()));
  state.SetComplexityN(interfaceCount);
}

void BM_SaveProject(benchmark::State& state) {
  const int interfaceCount = static_cast<int>(state.range(0));
  SavedProject& saved = ProjectOf(interfaceCount);
  StartEngine();
  if (!LoadProject(saved, 0)) state.SkipWithError("the project did not load");
  Zel_ChannelGroup* group = globalEngine->GetChannelGroupAt(0);
  Holder holder;
  MakeClassInstances(ChannelOf(group),
                     interfaceCount * kClassInstancesPerInterface, &holder);
  ZelFileSaver saver;
  for (auto _ : state) {
    saver.OpenMemory();
    SaveProject(group, holder, &saver);
    benchmark::DoNotOptimize(saver.GetBufferSize());
    saver.CloseMemory();
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(saved.bytes.size()));
  EngineInterface::StopGlobalEngine();
}

BENCHMARK(BM_CopyBytes)->Arg(kFullSize)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveProject)->Arg(kFullSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadProject)
    ->Arg(kFullSize / 8)
    ->Arg(kFullSize / 4)
    ->Arg(kFullSize / 2)
    ->Arg(kFullSize)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Keeps the time per iteration of every run, to print ratios afterwards.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Plain text: a colour reset would otherwise lead the ratio lines.
  RatioReporter() : ConsoleReporter(OO_None) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        Figures()[run.benchmark_name()] =
            run.GetAdjustedRealTime() /
            benchmark::GetTimeUnitMultiplier(run.time_unit);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

void PrintRatios() {
  const std::string full = "/" + std::to_string(kFullSize);
  const double copy = Figures()["BM_CopyBytes" + full];
  if (copy <= 0) return;
  for (const char* name : {"BM_SaveProject", "BM_LoadProject"}) {
    const double seconds = Figures()[name + full];
    if (seconds > 0) {
      std::printf("ratio %s/copy = %.1f\n", name, seconds / copy);
    }
  }
  const double smallest =
      Figures()["BM_LoadProject/" + std::to_string(kFullSize / 8)];
  const double largest = Figures()["BM_LoadProject" + full];
  if (smallest > 0) {
    std::printf("load time 8N/N = %.2f (linear: 8)\n", largest / smallest);
  }
  std::printf("project of %d interfaces: %zu bytes (group %zu)\n", kFullSize,
              ProjectOf(kFullSize).bytes.size(),
              ProjectOf(kFullSize).groupSize);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios();
  benchmark::Shutdown();
  return 0;
}
