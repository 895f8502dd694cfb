// Loading the hostile structures of testing/HostileFiles at a size N and at
// eight times N. Each load is linear in its file when its time per byte
// stays the same: printed as the ratio of time per byte at 8N to that at N
// (linear: about 1; a quadratic load would show about 8).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "brindle/EngineInterface.h"
#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"
#include "brindle/Zel_ChannelGroup.h"
#include "interfacecreation/ModuleEntry.h"
#include "testing/HostileFiles.h"

namespace {

// A fresh engine that knows the module, with an empty group in it.
Zel_ChannelGroup* StartEngine() {
  EngineInterface::StartGlobalEngine();
  globalEngine->pluginManager.RegisterType(*GetType(), &InitDLL);
  auto* group = new Zel_ChannelGroup();
  globalEngine->AddChannelGroup(group);
  return group;
}

// What the group file loads to, saved again, in a fresh engine.
Bytes LoadedAndSaved(Bytes file) {
  Zel_ChannelGroup* group = StartEngine();
  ZelFileLoader loader;
  loader.SetBuffer(file.data(), static_cast<int>(file.size()), false);
  group->Load(loader);
  ZelFileSaver saver;
  saver.OpenMemory();
  group->Save(saver);
  Bytes saved(saver.GetBuffer(), saver.GetBuffer() + saver.GetBufferSize());
  saver.CloseMemory();
  EngineInterface::StopGlobalEngine();
  return saved;
}

struct Structure {
  const char* name;
  std::function<Bytes(int scale)> file;  // scale 1 or 8
};

const std::vector<Structure>& Structures() {
  static const std::vector<Structure> structures = {
      {"shared-member-cycle",
       [](int n) { return HostileFiles::SharedMemberCycle(50 * n, false); }},
      {"per-combination-member-cycle",
       [](int n) {
         return HostileFiles::PerCombinationMemberCycle(50 * n, true);
       }},
      {"nested-plain-past-the-limit",
       [](int n) { return HostileFiles::NestedChannels(1000 * n, false); }},
      {"nested-sapr-to-the-limit",
       [](int n) { return HostileFiles::NestedChannels(8 * n, true); }},
      {"large-text-many-combinations",
       [](int n) {
         return HostileFiles::LargeTextInManyCombinations(
             (size_t{128} << 10) * static_cast<size_t>(n));
       }},
      {"members-times-combinations",
       [](int n) {
         return HostileFiles::MembersTimesCombinations(200 * n, 200 * n);
       }},
      {"many-positions",
       [](int n) { return HostileFiles::ManyPositions(2000 * n); }},
      {"bare-interface-entries",
       [](int n) { return HostileFiles::BareInterfaceEntries(20000 * n); }},
      {"unmatched-count",
       [](int n) { return HostileFiles::UnmatchedCount(20000 * n); }},
      {"bare-combination-entries",
       [](int n) { return HostileFiles::BareCombinationEntries(20000 * n); }},
      // Many small channels, each with a combination whose internal
      // instance copies what the first channel defines.
      {"small-channels-wide-interface",
       [](int n) {
         return HostileFiles::CombinationsOfAWideInterface(540 * n, 190);
       }},
      {"small-channels-copying-400-combinations",
       [](int n) {
         return HostileFiles::CombinationsCopyingAChannel(600 * n, 400, true);
       }},
      {"small-channels-copying-nested-channels",
       [](int n) {
         return HostileFiles::CombinationsCopyingNestedChannels(600 * n, 63,
                                                                false);
       }},
      // What small channels copying a channel of one combination load, saved:
      // every internal instance stores its copy, which the stored value
      // replaces again as it loads.
      {"saved-copies-replaced-again",
       [](int n) {
         return LoadedAndSaved(
             HostileFiles::CombinationsCopyingAChannel(2000 * n, 1, false));
       }},
  };
  return structures;
}

std::map<std::string, double>& SecondsPerByte() {
  static std::map<std::string, double> figures;
  return figures;
}

void BM_LoadHostile(benchmark::State& state) {
  const Structure& structure =
      Structures()[static_cast<size_t>(state.range(0))];
  const int scale = static_cast<int>(state.range(1));
  Bytes file = structure.file(scale);
  for (auto _ : state) {
    state.PauseTiming();
    Zel_ChannelGroup* group = StartEngine();
    ZelFileLoader loader;
    loader.SetBuffer(file.data(), static_cast<int>(file.size()), false);
    state.ResumeTiming();
    benchmark::DoNotOptimize(group->Load(loader));
    state.PauseTiming();
    EngineInterface::StopGlobalEngine();
    state.ResumeTiming();
  }
  state.SetLabel(std::string(structure.name) + ", " +
                 std::to_string(file.size()) + " bytes");
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(file.size()));
}

void RegisterAll() {
  for (size_t i = 0; i < Structures().size(); ++i) {
    for (int scale : {1, 8}) {
      benchmark::RegisterBenchmark(
          ("BM_LoadHostile/" + std::string(Structures()[i].name) + "/" +
           std::to_string(scale))
              .c_str(),
          BM_LoadHostile)
          ->Args({static_cast<int64_t>(i), scale})
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.2);
    }
  }
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_None) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      auto counter = run.counters.find("bytes_per_second");
      const double bytesPerSecond =
          counter != run.counters.end() ? counter->second.value : 0.0;
      if (bytesPerSecond > 0) {
        SecondsPerByte()[run.run_name.function_name] = 1.0 / bytesPerSecond;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

void PrintRatios() {
  for (const Structure& structure : Structures()) {
    const std::string base = "BM_LoadHostile/" + std::string(structure.name);
    const double small = SecondsPerByte()[base + "/1"];
    const double large = SecondsPerByte()[base + "/8"];
    if (small > 0 && large > 0) {
      std::printf("ratio %s time per byte 8N/N = %.2f (linear: 1)\n",
                  structure.name, large / small);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios();
  benchmark::Shutdown();
  return 0;
}
