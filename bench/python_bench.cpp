// Reading every member value of the benchmark project (BenchProject.h:
// 10,000 class instances, each of ten interfaces of twenty members, so
// 2,000,000 values) from Python through the extension, against the same
// walk in C++: one process, one engine, the same objects, read in the same
// order, each figure the median of its repetitions.
//   python_values  for every class instance Values.values(): every value as
//                  a Python object (floats, tuples, str, FunctionValue and
//                  ChannelValue wrappers), each visited by the loop
//   python_items   the same one member at a time, instance[member] (a key
//                  resolved and checked on every read; no goal)
//   cpp_values     the module calls the extension makes for values(): per
//                  class instance and position its interface instance, per
//                  member its value object and the value by its kind
// The goal: python_values takes at most 10 times cpp_values.
#include <benchmark/benchmark.h>
#include <pybind11/embed.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "bench/BenchProject.h"
#include "bench/FigureReporter.h"
#include "brindle/EngineInterface.h"
#include "brindle/Zel_ChannelGroup.h"
#include "interfacecreation/IItemMatrix.h"
#include "interfacecreation/IItemText.h"
#include "interfacecreation/IItemValue.h"
#include "interfacecreation/IItemVector.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/InterfaceMember.h"

namespace py = pybind11;

namespace {

constexpr int kRepetitions = 7;

using Clock = std::chrono::steady_clock;

// The script's side: an engine with a group made new, whose channel gets
// the project's definitions from C++, then the class instances, made as a
// script makes them, and the two ways to read them.
constexpr char kScript[] = R"(
import brindle
engine = brindle.Engine()
group = engine.new_group("Bench")

def make_instances(count):
    combinations = group.combinations
    for combination in combinations:
        for _ in range(count // len(combinations)):
            combination.new_instance()

def read_values():
    count = 0
    for combination in group.combinations:
        for instance in combination.instances:
            for value in instance.values():
                count += 1
    return count

def read_items():
    count = 0
    for combination in group.combinations:
        members = combination.members
        for instance in combination.instances:
            for member in members:
                instance[member]
                count += 1
    return count
)";

// Reads the value a value object holds, by its member's class type; a
// function or channel value is its object.
void Read(MemberInstance* value, int classType) {
  if (value == nullptr) return;
  switch (classType) {
    case kClassTypeValue:
      benchmark::DoNotOptimize(static_cast<IItemValue*>(value)->GetValue());
      break;
    case kClassTypeVector: {
      VectorValue vector = static_cast<IItemVector*>(value)->GetVector();
      benchmark::DoNotOptimize(vector);
      break;
    }
    case kClassTypeMatrix: {
      MatrixValue matrix = static_cast<IItemMatrix*>(value)->GetMatrix();
      benchmark::DoNotOptimize(matrix);
      break;
    }
    case kClassTypeText: {
      const char* text = static_cast<IItemText*>(value)->GetText();
      benchmark::DoNotOptimize(text != nullptr ? std::strlen(text) : 0);
      break;
    }
    default:
      benchmark::DoNotOptimize(value);
  }
}

long ReadInCpp(InterfaceCreation* channel) {
  long count = 0;
  for (int c = 0; c < channel->GetInterfaceClassCount(); ++c) {
    InterfaceCombination* combination = channel->GetInterfaceComb(c);
    for (int index = 0; index < combination->GetInstanceCount(); ++index) {
      for (int p = 0; p < combination->GetInterfaceCount(); ++p) {
        Interface* iface = combination->GetInterface(p);
        if (iface == nullptr) continue;
        const int instanceNr = combination->GetInterfaceInstanceNr(p, index);
        for (int m = 0; m < iface->GetMemberCount(); ++m) {
          InterfaceMember* member = iface->GetMember(m);
          if (member == nullptr) continue;
          Read(iface->GetInstanceInterfaceMember(instanceNr, m),
               member->GetClassType());
          ++count;
        }
      }
    }
  }
  return count;
}

py::dict* script = nullptr;
InterfaceCreation* channel = nullptr;

// One timed pass; the values read go into the "values" counter.
template <typename Pass>
void Timed(benchmark::State& state, Pass pass) {
  long count = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    count = pass();
    state.SetIterationTime(
        std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["values"] = static_cast<double>(count);
}

void BM_PythonValues(benchmark::State& state) {
  Timed(state, [] { return (*script)["read_values"]().cast<long>(); });
}

void BM_PythonItems(benchmark::State& state) {
  Timed(state, [] { return (*script)["read_items"]().cast<long>(); });
}

void BM_CppValues(benchmark::State& state) {
  Timed(state, [] { return ReadInCpp(channel); });
}

void Sampled(benchmark::internal::Benchmark* bench) {
  bench->Iterations(1)
      ->Repetitions(kRepetitions)
      ->ReportAggregatesOnly(true)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  AddSpreadStatistics(bench);
}

BENCHMARK(BM_CppValues)->Apply(Sampled);
BENCHMARK(BM_PythonValues)->Apply(Sampled);
BENCHMARK(BM_PythonItems)->Apply(Sampled);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  py::scoped_interpreter interpreter;
  {
    py::module_::import("sys").attr("path").attr("insert")(0,
                                                           BRINDLE_PYTHON_DIR);
    py::dict globals;
    py::exec(kScript, globals);
    script = &globals;
    Zel_ChannelGroup* group = globalEngine->GetChannelGroupAt(0);
    channel = static_cast<InterfaceCreation*>(group->GetChannel(0));
    AddBenchmarkDefinitions(channel, kFullSize);
    globals["make_instances"](ClassInstanceCount(kFullSize));

    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double cpp = reporter.Seconds("BM_CppValues");
    PrintRatio("python_values/cpp_values", reporter.Seconds("BM_PythonValues"),
               cpp, 10);
    PrintRatio("python_items/cpp_values (no goal)",
               reporter.Seconds("BM_PythonItems"), cpp);
    globals["engine"].attr("close")();
    script = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
