// Destroying an InterfaceCreation channel whose interfaces combinations hold,
// in its own group and in another one, at a size N and at eight times N.
// The channel holds N interfaces and N combinations of four of them; a
// channel of a second group holds N more combinations of four of the first
// channel's interfaces. Destroying the first channel takes each interface
// out of every combination that holds it. The work is linear when the time
// per item (interfaces + combinations + positions) stays the same: printed
// as the ratio of time per item at 8N to that at N (linear: about 1). At 8N
// the objects outgrow the caches and the allocator's free lists, which
// shows as a ratio near 2 on its own; the instructions executed are what
// tell linear from quadratic work (a quadratic teardown: a ratio near 8):
//
//   valgrind --tool=callgrind
//     --toggle-collect='Zel_ChannelGroup::RemoveChannel(int)'
//     build/release/bin/teardown_bench --benchmark_filter=Channel/8/
//   (one command)
//
// (with Iterations(2) in place of MinTime, the two sizes executed 18.4 and
// 156.4 million instructions: 1.06 per item.)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/FigureReporter.h"
#include "brindle/EngineInterface.h"
#include "brindle/Zel_ChannelGroup.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/ItemTypes.h"
#include "interfacecreation/ModuleEntry.h"

namespace {

constexpr int kBaseSize = 500;
constexpr int kInterfacesPerCombination = 4;

InterfaceCreation* AddChannel(Zel_ChannelGroup* group) {
  auto* channel = static_cast<InterfaceCreation*>(
      globalEngine->CreateChannelOfType(kInterfaceCreationTypeGuid, 0, 0));
  group->AddChannel(channel);
  return channel;
}

// Combinations in `channel`, each holding four of `defs`.
void AddCombinations(InterfaceCreation* channel,
                     std::vector<InterfaceDef>& defs) {
  const int count = static_cast<int>(defs.size());
  for (int c = 0; c < count; ++c) {
    channel->CreateNewInterfaceComb();
    InterfaceCombination* combination =
        channel->GetInterfaceComb(channel->GetInterfaceClassCount() - 1);
    for (int k = 0; k < kInterfacesPerCombination; ++k) {
      (void)combination->AddInterface(
          &defs[static_cast<size_t>((c * 7 + k * 13) % count)], -1);
    }
  }
}

// Items destroyed or let go: interfaces, combinations, positions.
int64_t Items(int n) {
  return int64_t{n} + n + 2 * int64_t{n} * kInterfacesPerCombination;
}

void BM_DestroyHeldChannel(benchmark::State& state) {
  const int n = kBaseSize * static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    EngineInterface::StartGlobalEngine();
    globalEngine->pluginManager.RegisterType(*GetType(), &InitDLL);
    auto* owners = new Zel_ChannelGroup();
    auto* others = new Zel_ChannelGroup();
    globalEngine->AddChannelGroup(owners);
    globalEngine->AddChannelGroup(others);
    InterfaceCreation* channel = AddChannel(owners);
    std::vector<InterfaceDef> defs;
    for (int i = 0; i < n; ++i) {
      defs.push_back(channel->CreateNewInterface());
      Interface* iface = channel->GetInterface(i);
      iface->AddNewMember(kItemValuePerInstance);
      iface->AddNewMember(kItemTextPerCombination);
    }
    AddCombinations(channel, defs);
    AddCombinations(AddChannel(others), defs);
    state.ResumeTiming();

    owners->RemoveChannel(0);

    state.PauseTiming();
    EngineInterface::StopGlobalEngine();
    state.ResumeTiming();
  }
  state.SetLabel(std::to_string(Items(n)) + " items");
  state.SetItemsProcessed(state.iterations() * Items(n));
}

}  // namespace

BENCHMARK(BM_DestroyHeldChannel)
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.2);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double small = reporter.Seconds("BM_DestroyHeldChannel/1") /
                       static_cast<double>(Items(kBaseSize));
  const double large = reporter.Seconds("BM_DestroyHeldChannel/8") /
                       static_cast<double>(Items(8 * kBaseSize));
  if (small > 0 && large > 0) {
    std::printf(
        "ratio channel destruction time per item 8N/N = %.2f (linear: 1)\n",
        large / small);
  }
  benchmark::Shutdown();
  return 0;
}
