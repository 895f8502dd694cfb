// Saving, loading and tearing down the benchmark project (BenchProject.h),
// and making its class instances, against the peer and the floors they are
// held to (docs/benchmarks.md). Run without --figure, the program runs each
// figure in a process of its own (FigureProcesses.h); every figure but the
// last is measured in the memory state it names (MemoryState.h), the same
// for both sides of its ratio, and each sample runs in a fresh engine:
//
//   load/STATE      the whole load of the saved project with the class
//                   instances' creation (a holding module makes them before
//                   it loads their data), against parsing the same
//                   information as a protobuf message (ProjectPeer.h; a
//                   parse builds its objects too); also the load without
//                   the creation, its floor (LoadFloor.h) and a copy of the
//                   saved bytes
//   save/STATE      saving the loaded project into a memory saver, against
//                   serializing its protobuf message, its floor
//                   (SaveFloor.h), and a copy of the saved bytes into a new
//                   buffer
//   creation/STATE  making the project's 10,000 class instances in a loaded
//                   group, against its floor (CreationFloor.h), and the
//                   clones alone
//   scale           save, load and teardown at N and 8N interfaces for N of
//                   125 and 1000, each sample in a fresh process of its own
//                   (--sample), to show that they grow linearly; and the
//                   teardown's floor (TeardownFloor.h) the same way
//
// Each figure is the median of its samples, one sample per iteration, the
// repetitions of both sides interleaved; the fastest and slowest sample and
// the page faults are printed beside it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchProject.h"
#include "bench/CreationFloor.h"
#include "bench/FigureProcesses.h"
#include "bench/FigureReporter.h"
#include "bench/FigureTable.h"
#include "bench/LoadFloor.h"
#include "bench/MemoryState.h"
#include "bench/SampleClock.h"
#include "bench/SaveFloor.h"
#include "bench/TeardownFloor.h"
#include "brindle/EngineInterface.h"
#include "brindle/System.h"
#include "brindle/ZelFileSaver.h"

#if BRINDLE_BENCH_PROTOBUF
#include <google/protobuf/arena.h>

#include "bench/ProjectPeer.h"
#endif

namespace {

constexpr int kRepetitions = 9;
constexpr int kScaleRepetitions = 5;
// The two N of the N -> 8N figures: 125 -> 1000 and 1000 -> 8000.
constexpr int kScales[] = {kFullSize / 8, kFullSize};

const std::vector<std::string> kFigures = {
    "load/fresh",     "load/kept",     "save/fresh", "save/kept",
    "creation/fresh", "creation/kept", "scale"};

using ProjectPtr = std::unique_ptr<BenchProject>;
// One side of a figure: its sample, or none when the project did not load.
using Side = std::function<std::optional<Sample>()>;

std::string At(const char* name, int interfaceCount) {
  return std::string(name) + "/" + std::to_string(interfaceCount);
}

// ---- Samples. Engines are started and stopped outside the timed sections.

// A fresh engine with the saved project's group loaded.
ProjectPtr FreshGroup(SavedProject& saved) {
  BenchProject::StopEngine();
  BenchProject::StartEngine();
  return BenchProject::LoadGroup(saved);
}

// The whole load into a fresh engine: the group, the class instances'
// creation (timed only withCreation), their data. The project is left in
// *kept with its engine running when kept is given; else the engine stops.
std::optional<Sample> LoadSample(SavedProject& saved, int classInstances,
                                 bool withCreation, const MemoryState* memory,
                                 ProjectPtr* kept = nullptr) {
  BenchProject::StopEngine();
  BenchProject::StartEngine();
  if (memory != nullptr) memory->BeforeSample();
  SampleClock clock;
  ProjectPtr project = BenchProject::LoadGroup(saved);
  Sample group;
  if (!withCreation) group = clock.Stop();
  project->CreateClassInstances(classInstances);
  SampleClock data;
  project->LoadClassInstances();
  const Sample sample = withCreation ? clock.Stop() : group + data.Stop();
  const bool loaded = project->Loaded();
  if (kept != nullptr) {
    *kept = std::move(project);
  } else {
    BenchProject::StopEngine();
  }
  if (!loaded) return std::nullopt;
  return sample;
}

// A copy of the saved bytes into a buffer that no one has touched.
Sample CopySample(const SavedProject& saved, const MemoryState& memory) {
  memory.BeforeSample();
  std::unique_ptr<char[]> target(new char[saved.bytes.size()]);
  SampleClock clock;
  std::memcpy(target.get(), saved.bytes.data(), saved.bytes.size());
  benchmark::ClobberMemory();
  return clock.Stop();
}

// Saving the project into a new memory saver.
Sample SaveSample(const BenchProject& project, const MemoryState* memory) {
  if (memory != nullptr) memory->BeforeSample();
  ZelFileSaver saver;
  SampleClock clock;
  saver.OpenMemory();
  project.Save(&saver);
  benchmark::DoNotOptimize(saver.GetBuffer());
  const Sample sample = clock.Stop();
  saver.CloseMemory();
  return sample;
}

std::optional<Sample> CreationSample(SavedProject& saved, int classInstances,
                                     const MemoryState& memory) {
  ProjectPtr project = FreshGroup(saved);
  if (!project->Loaded()) return std::nullopt;
  memory.BeforeSample();
  SampleClock clock;
  project->CreateClassInstances(classInstances);
  const Sample sample = clock.Stop();
  BenchProject::StopEngine();
  return sample;
}

std::optional<Sample> FloorSample(SavedProject& saved, int classInstances,
                                  bool onlyClones, const MemoryState& memory) {
  ProjectPtr project = FreshGroup(saved);
  if (!project->Loaded()) return std::nullopt;
  const CreationFloor floor(*project);
  const Sample sample = floor.Make(classInstances, onlyClones, memory);
  BenchProject::StopEngine();
  return sample;
}

// ---- Running a figure's sides.

// Registers each side as a benchmark of one sample per iteration, runs one
// sample of each untimed (the warm-up the kept state needs, and the same
// for the fresh one), then runs them all, `repetitions` samples each.
bool RunSides(const std::vector<std::pair<std::string, Side>>& sides,
              int repetitions, int argc, char** argv,
              FigureReporter* reporter) {
  for (const auto& side : sides) {
    const Side& run = side.second;
    benchmark::internal::Benchmark* bench = benchmark::RegisterBenchmark(
        side.first.c_str(), [run](benchmark::State& state) {
          for (auto _ : state) {
            std::optional<Sample> sample = run();
            if (!sample) {
              state.SkipWithError("the saved project did not load");
              break;
            }
            SampleClock::Report(state, *sample);
          }
        });
    bench->Iterations(1)->ReportAggregatesOnly(true)->UseManualTime()->Unit(
        benchmark::kMillisecond);
    AddSpreadStatistics(bench);
  }
  for (const auto& side : sides) side.second();
  return RunBenchmarks(argc, argv, repetitions, reporter);
}

// The figure of a ratio for the goal of that key, both sides' figures its
// detail; with a label, a figure measured beside the goal's.
void RecordRatio(const FigureReporter& figures, const std::string& key,
                 const std::string& besideLabel,
                 const std::string& numeratorLabel,
                 const std::string& numerator,
                 const std::string& denominatorLabel,
                 const std::string& denominator) {
  std::string detail;
  const double ratio = figures.Ratio(numeratorLabel, numerator,
                                     denominatorLabel, denominator, &detail);
  if (ratio <= 0) {
    const std::string name =
        besideLabel.empty() ? key : key + ", " + besideLabel;
    std::printf("figure %s: not measured\n", name.c_str());
  } else if (besideLabel.empty()) {
    FigureTable::Record(key, ratio, detail);
  } else {
    FigureTable::RecordBeside(key, besideLabel, ratio, detail);
  }
}

int LoadFigure(const MemoryState& memory, int argc, char** argv) {
  SavedProject saved = BenchProject::SaveNew(kFullSize);
  const int count = ClassInstanceCount(kFullSize);
  const std::string withCreation = At("BM_LoadWithCreation", kFullSize);
  const std::string load = At("BM_Load", kFullSize);
  const std::string copy = At("BM_CopyBytes", kFullSize);
  const std::string floor = At("BM_LoadFloor", kFullSize);
  std::vector<std::pair<std::string, Side>> sides = {
      {withCreation, [&] { return LoadSample(saved, count, true, &memory); }},
      {load, [&] { return LoadSample(saved, count, false, &memory); }},
      {copy, [&] { return std::optional<Sample>(CopySample(saved, memory)); }},
  };
  const LoadFloor loadFloor(saved);
  if (loadFloor.Ready()) {
    std::printf("load floor: %zu items in %zu distinct runs\n",
                loadFloor.ItemCount(), loadFloor.RunCount());
    sides.push_back({floor, [&]() -> std::optional<Sample> {
                       ProjectPtr project = FreshGroup(saved);
                       if (!project->Loaded()) return std::nullopt;
                       const Sample sample =
                           loadFloor.Load(*project, count, memory);
                       BenchProject::StopEngine();
                       return sample;
                     }});
  } else {
    std::printf("load floor: not measured: %s\n", loadFloor.Why().c_str());
  }
#if BRINDLE_BENCH_PROTOBUF
  const std::string parse = At("BM_ProtobufParse", kFullSize);
  const std::string parseArena = At("BM_ProtobufParseArena", kFullSize);
  // The message's bytes, from the project loaded once.
  std::string peerBytes;
  {
    ProjectPtr project;
    if (!LoadSample(saved, count, true, nullptr, &project)) {
      std::fprintf(stderr, "the saved project did not load\n");
      return 1;
    }
    MakeProjectPeer(*project).SerializeToString(&peerBytes);
    BenchProject::StopEngine();
  }
  sides.push_back({parse, [&]() -> std::optional<Sample> {
                     memory.BeforeSample();
                     auto message = std::make_unique<brindle_bench::Project>();
                     SampleClock clock;
                     const bool parsed = message->ParseFromString(peerBytes);
                     const Sample sample = clock.Stop();
                     if (!parsed) return std::nullopt;
                     return sample;
                   }});
  sides.push_back(
      {parseArena, [&]() -> std::optional<Sample> {
         memory.BeforeSample();
         auto arena = std::make_unique<google::protobuf::Arena>();
         auto* message =
             google::protobuf::Arena::CreateMessage<brindle_bench::Project>(
                 arena.get());
         SampleClock clock;
         const bool parsed = message->ParseFromString(peerBytes);
         const Sample sample = clock.Stop();
         if (!parsed) return std::nullopt;
         return sample;
       }});
#endif
  FigureReporter figures;
  if (!RunSides(sides, kRepetitions, argc, argv, &figures)) return 1;

  const std::string state = memory.Label();
#if BRINDLE_BENCH_PROTOBUF
  const std::string loadKey = std::string("load_parse/") + memory.Name();
  RecordRatio(figures, loadKey, "", "load with creation", withCreation,
              "peer parse", parse);
  RecordRatio(figures, loadKey, "its floor (LoadFloor) / peer parse", "floor",
              floor, "peer parse", parse);
  PrintRatio(("load without creation / peer parse, " + state).c_str(),
             figures.Seconds(load), figures.Seconds(parse));
  PrintRatio(
      ("load with creation / peer parse into an arena, " + state).c_str(),
      figures.Seconds(withCreation), figures.Seconds(parseArena));
  std::printf("protobuf message of the project: %zu bytes\n", peerBytes.size());
#else
  std::printf(
      "figure load/peer parse: not measured: protobuf was not found when the "
      "benchmarks were built (install libprotobuf-dev and protobuf-compiler, "
      "then run make bench again)\n");
#endif
  PrintRatio(("load with creation / its floor, " + state).c_str(),
             figures.Seconds(withCreation), figures.Seconds(floor));
  PrintRatio(("load/copy, " + state).c_str(), figures.Seconds(load),
             figures.Seconds(copy), 20);
  std::printf("project of %d interfaces: %zu bytes (group %zu)\n", kFullSize,
              saved.bytes.size(), saved.groupSize);
  return 0;
}

int SaveFigure(const MemoryState& memory, int argc, char** argv) {
  SavedProject saved = BenchProject::SaveNew(kFullSize);
  ProjectPtr project;
  if (!LoadSample(saved, ClassInstanceCount(kFullSize), true, nullptr,
                  &project)) {
    std::fprintf(stderr, "the saved project did not load\n");
    return 1;
  }
  const std::string save = At("BM_Save", kFullSize);
  const std::string copy = At("BM_CopyBytes", kFullSize);
  const std::string floor = At("BM_SaveFloor", kFullSize);
  std::vector<std::pair<std::string, Side>> sides = {
      {save,
       [&] { return std::optional<Sample>(SaveSample(*project, &memory)); }},
      {copy, [&] { return std::optional<Sample>(CopySample(saved, memory)); }},
  };
  const SaveFloor saveFloor(*project, saved);
  if (saveFloor.Ready()) {
    sides.push_back(
        {floor, [&] { return std::optional<Sample>(saveFloor.Save(memory)); }});
  } else {
    std::printf("save floor: not measured: %s\n", saveFloor.Why().c_str());
  }
#if BRINDLE_BENCH_PROTOBUF
  const std::string serialize = At("BM_ProtobufSerialize", kFullSize);
  const brindle_bench::Project message = MakeProjectPeer(*project);
  sides.push_back({serialize, [&] {
                     memory.BeforeSample();
                     std::string bytes;
                     SampleClock clock;
                     message.SerializeToString(&bytes);
                     benchmark::DoNotOptimize(bytes.data());
                     return std::optional<Sample>(clock.Stop());
                   }});
#endif
  FigureReporter figures;
  const bool ran = RunSides(sides, kRepetitions, argc, argv, &figures);
  BenchProject::StopEngine();
  if (!ran) return 1;

#if BRINDLE_BENCH_PROTOBUF
  const std::string saveKey = std::string("save_serialize/") + memory.Name();
  RecordRatio(figures, saveKey, "", "save", save, "peer serialize", serialize);
  RecordRatio(figures, saveKey, "its floor (SaveFloor) / peer serialize",
              "floor", floor, "peer serialize", serialize);
#else
  std::printf(
      "figure save/peer serialize: not measured: protobuf was not found when "
      "the benchmarks were built (install libprotobuf-dev and "
      "protobuf-compiler, then run make bench again)\n");
#endif
  PrintRatio((std::string("save / its floor, ") + memory.Label()).c_str(),
             figures.Seconds(save), figures.Seconds(floor));
  PrintRatio((std::string("save/copy, ") + memory.Label()).c_str(),
             figures.Seconds(save), figures.Seconds(copy), 10);
  return 0;
}

int CreationFigure(const MemoryState& memory, int argc, char** argv) {
  SavedProject saved = BenchProject::SaveNew(kFullSize);
  const int count = ClassInstanceCount(kFullSize);
  const std::string create = At("BM_CreateClassInstances", kFullSize);
  const std::string floor = At("BM_CreationFloor", kFullSize);
  const std::string clones = At("BM_CloneOwnedValues", kFullSize);
  size_t recordBytes = 0;
  {
    ProjectPtr project = FreshGroup(saved);
    recordBytes = CreationFloor(*project).RecordBytesPerClassInstance();
    BenchProject::StopEngine();
  }
  const std::vector<std::pair<std::string, Side>> sides = {
      {create, [&] { return CreationSample(saved, count, memory); }},
      {floor, [&] { return FloorSample(saved, count, false, memory); }},
      {clones, [&] { return FloorSample(saved, count, true, memory); }},
  };
  FigureReporter figures;
  if (!RunSides(sides, kRepetitions, argc, argv, &figures)) return 1;

  const double made = figures.Seconds(create);
  const double least = figures.Seconds(floor);
  const double cloned = figures.Seconds(clones);
  if (made <= 0 || least <= 0 || cloned <= 0) {
    std::printf("figure creation/floor: not measured\n");
    return 0;
  }
  char each[160];
  std::snprintf(each, sizeof(each),
                "one class instance: %.2f us, its floor %.2f us (clones %.2f "
                "us, %zu bytes of records); ",
                made / count * 1e6, least / count * 1e6, cloned / count * 1e6,
                recordBytes);
  FigureTable::Record(std::string("creation_floor/") + memory.Name(),
                      made / least,
                      each + figures.Describe("all", create) + "; " +
                          figures.Describe("floor", floor));
  return 0;
}

// ---- The scale figure: every sample in a fresh process.

// A sample of one operation on the saved project of that many interfaces
// in the file, in this process, which has done nothing else: "load" (as
// LoadSample, without the creation), "save" or "teardown" (stopping the
// engine) of the loaded project, or the floor of the load or of the save
// ("load-floor", "save-floor": LoadFloor.h, SaveFloor.h, which need the
// size of the group at the start of the file). Printed for the process that
// started this one; then the process ends, its engine and project left to the
// operating system: tearing down 8N interfaces again would take as long as many
// a sample.
[[noreturn]] void FreshProcessSample(const std::string& operation,
                                     const std::string& path,
                                     int interfaceCount, size_t groupSize) {
  SavedProject saved;
  saved.groupSize = groupSize;
  {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    saved.bytes.resize(static_cast<size_t>(file.tellg()));
    file.seekg(0);
    file.read(saved.bytes.data(),
              static_cast<std::streamsize>(saved.bytes.size()));
  }
  const int count = ClassInstanceCount(interfaceCount);
  std::optional<Sample> sample;
  ProjectPtr project;
  if (operation == "load") {
    sample = LoadSample(saved, count, false, nullptr, &project);
  } else if (operation == "load-floor") {
    const LoadFloor floor(saved);
    if (!floor.Ready()) {
      std::fprintf(stderr, "no load floor: %s\n", floor.Why().c_str());
      std::_Exit(1);
    }
    project = FreshGroup(saved);
    if (project->Loaded()) {
      sample = floor.Load(*project, count, MemoryState(MemoryState::kFresh));
    }
  } else if (operation == "save-floor") {
    if (LoadSample(saved, count, true, nullptr, &project)) {
      const SaveFloor floor(*project, saved);
      if (!floor.Ready()) {
        std::fprintf(stderr, "no save floor: %s\n", floor.Why().c_str());
        std::_Exit(1);
      }
      sample = floor.Save(MemoryState(MemoryState::kFresh));
    }
  } else if (operation == "save" || operation == "teardown" ||
             operation == "visit") {
    if (LoadSample(saved, count, true, nullptr, &project)) {
      if (operation == "save") {
        sample = SaveSample(*project, nullptr);
      } else if (operation == "visit") {
        sample = VisitWhatTeardownDestroys(*project);
      } else {
        SampleClock clock;
        EngineInterface::StopGlobalEngine();
        sample = clock.Stop();
      }
    }
  } else {
    std::fprintf(stderr, "no such sample: %s\n", operation.c_str());
    std::_Exit(2);
  }
  if (!sample) {
    std::fprintf(stderr, "%s did not load\n", path.c_str());
    std::_Exit(1);
  }
  FigureProcesses::PrintSample(*sample);
  std::_Exit(0);
}

int ScaleFigure(const std::string& program, int argc, char** argv) {
  std::string error;
  const std::string folder = brindle_system::MakeUniqueDirectory(
      brindle_system::TemporaryDirectory(), "brindle-bench-", &error);
  if (folder.empty()) {
    std::fprintf(stderr, "no folder for the projects: %s\n", error.c_str());
    return 1;
  }
  // The saved projects, by interface count.
  std::map<int, std::string> files;
  std::map<int, size_t> groupSizes;
  for (int n : {kScales[0], kScales[1], 8 * kScales[1]}) {
    const SavedProject saved = BenchProject::SaveNew(n);
    groupSizes[n] = saved.groupSize;
    const std::string path = folder + "/project-" + std::to_string(n);
    std::ofstream(path, std::ios::binary)
        .write(saved.bytes.data(),
               static_cast<std::streamsize>(saved.bytes.size()));
    files[n] = path;
  }
  const char* operations[] = {"save",  "load",       "teardown",
                              "visit", "save-floor", "load-floor"};
  const char* names[] = {"BM_FreshSave",      "BM_FreshLoad",
                         "BM_FreshTeardown",  "BM_FreshTeardownFloor",
                         "BM_FreshSaveFloor", "BM_FreshLoadFloor"};
  for (int o = 0; o < 6; ++o) {
    for (const auto& file : files) {
      const std::vector<std::string> arguments = {
          program, std::string("--sample=") + operations[o],
          "--project=" + file.second,
          "--interfaces=" + std::to_string(file.first),
          "--group-size=" + std::to_string(groupSizes[file.first])};
      benchmark::internal::Benchmark* bench = benchmark::RegisterBenchmark(
          At(names[o], file.first).c_str(),
          [arguments](benchmark::State& state) {
            for (auto _ : state) {
              Sample sample;
              std::string why;
              if (!FigureProcesses::RunSample(arguments, &sample, &why)) {
                state.SkipWithError(why.c_str());
                break;
              }
              SampleClock::Report(state, sample);
            }
          });
      bench->Iterations(1)->ReportAggregatesOnly(true)->UseManualTime()->Unit(
          benchmark::kMillisecond);
      AddSpreadStatistics(bench);
    }
  }
  FigureReporter figures;
  const bool ran = RunBenchmarks(argc, argv, kScaleRepetitions, &figures);
  for (const auto& file : files) std::remove(file.second.c_str());
  std::remove(folder.c_str());
  if (!ran) return 1;

  const char* keys[] = {"scale/save", "scale/load", "scale/teardown"};
  for (int o = 0; o < 3; ++o) {
    for (int n : kScales) {
      const std::string large = At(names[o], 8 * n);
      const std::string small = At(names[o], n);
      if (n == kFullSize) {
        RecordRatio(figures, keys[o], "", "8N", large, "N", small);
      } else {
        PrintRatio((std::string(operations[o]) + " time 8N/N, N = " +
                    std::to_string(n) + " interfaces, fresh processes")
                       .c_str(),
                   figures.Seconds(large), figures.Seconds(small), 9);
      }
    }
  }
  // The floors grow as the memory they must read and write does.
  const char* floors[] = {"teardown floor (reading what it destroys)",
                          "save floor (SaveFloor)", "load floor (LoadFloor)"};
  for (int f = 0; f < 3; ++f) {
    for (int n : kScales) {
      PrintRatio((std::string(floors[f]) + " time 8N/N, N = " +
                  std::to_string(n) + " interfaces, fresh processes")
                     .c_str(),
                 figures.Seconds(At(names[3 + f], 8 * n)),
                 figures.Seconds(At(names[3 + f], n)));
    }
  }
  return 0;
}

int RunFigure(const std::string& program, const std::string& figure, int argc,
              char** argv) {
  if (figure == "scale") return ScaleFigure(program, argc, argv);
  const size_t slash = figure.find('/');
  MemoryState::Kind kind;
  if (slash == std::string::npos ||
      !MemoryState::FromName(figure.substr(slash + 1), &kind)) {
    std::fprintf(stderr, "no such figure: %s\n", figure.c_str());
    return 2;
  }
  // Set before anything is built, for the whole process.
  const MemoryState memory(kind);
  const std::string name = figure.substr(0, slash);
  if (name == "load") return LoadFigure(memory, argc, argv);
  if (name == "save") return SaveFigure(memory, argc, argv);
  if (name == "creation") return CreationFigure(memory, argc, argv);
  std::fprintf(stderr, "no such figure: %s\n", figure.c_str());
  return 2;
}

}  // namespace

// Without arguments of its own, every figure in a process of its own; with
// --figure=NAME that figure here; with --sample=OPERATION --project=FILE
// --interfaces=N --group-size=BYTES one sample of the scale figure.
int main(int argc, char** argv) {
  const std::string program = argv[0];
  const std::string sample = FigureProcesses::TakeOption("sample", &argc, argv);
  const std::string project =
      FigureProcesses::TakeOption("project", &argc, argv);
  const std::string interfaces =
      FigureProcesses::TakeOption("interfaces", &argc, argv);
  const std::string groupSize =
      FigureProcesses::TakeOption("group-size", &argc, argv);
  if (!sample.empty()) {
    FreshProcessSample(sample, project, std::atoi(interfaces.c_str()),
                       std::strtoull(groupSize.c_str(), nullptr, 10));
  }
  const std::string figure = FigureProcesses::TakeOption("figure", &argc, argv);
  int status = figure.empty()
                   ? FigureProcesses::RunEach(program, kFigures, argc, argv)
                   : RunFigure(program, figure, argc, argv);
  BenchProject::StopEngine();
  benchmark::Shutdown();
  return status;
}
