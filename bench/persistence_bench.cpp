// Saving, loading and tearing down a large project, the benchmark project
// (BenchProject.h), its class instances saved one by one by a holding
// module (without signatures: with them every class instance would repeat
// ten interface signatures).
//
// Figures, each the median of its repetitions (one iteration of a large
// case is one sample; the spread is printed with it):
//   save          the group and the class instances into a memory saver
//   load          the group, then each class instance's data; making the
//                 class instances in between is not timed (a holding module
//                 makes them before it loads them: class_instances below)
//   load_with_creation   the same with the class instances' creation
//   teardown      stopping the engine after a whole load
//   class_instances      making the 10,000 class instances of a loaded
//                 project, against cloning the values they must own
//   copy          memcpy of the saved bytes
//   protobuf      the same information as a protobuf message (bench/
//                 project_peer.proto): serializing it and parsing it
// Save, load and teardown also run at N and 8N interfaces for two N, so
// that both sizes leave the caches, to show that they grow linearly.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchFigures.h"
#include "bench/BenchProject.h"
#include "brindle/ClassInstance.h"
#include "brindle/EngineInterface.h"
#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"
#include "brindle/Zel_ChannelGroup.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/ItemTypes.h"
#include "interfacecreation/MemberInstance.h"
#include "interfacecreation/ModuleEntry.h"

#if BRINDLE_BENCH_PROTOBUF
#include <google/protobuf/arena.h>

#include <project_peer.pb.h>  // generated from bench/project_peer.proto
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/IItemFunction.h"
#include "interfacecreation/IItemMatrix.h"
#include "interfacecreation/IItemText.h"
#include "interfacecreation/IItemValue.h"
#include "interfacecreation/IItemVector.h"
#endif

namespace {

// The two N of the N -> 8N figures: 125 -> 1000 and 1000 -> 8000.
constexpr int kScales[] = {kFullSize / 8, kFullSize};
constexpr int kRepetitions = 7;
constexpr int kLargeRepetitions = 5;  // for the 8000-interface runs

using Bytes = std::vector<char>;
using Clock = std::chrono::steady_clock;

double SecondsBetween(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double>(end - start).count();
}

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
  holder->instances.reserve(static_cast<size_t>(count));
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
  AddBenchmarkDefinitions(channel, interfaceCount);
  Holder holder;
  MakeClassInstances(channel, ClassInstanceCount(interfaceCount), &holder);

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

// One load of a saved project into the running engine, in its steps.
struct Loading {
  Zel_ChannelGroup* group = nullptr;
  ZelFileLoader loader;
  Holder holder;
  bool loaded = true;

  void LoadGroup(SavedProject& saved) {
    group = new Zel_ChannelGroup();
    globalEngine->AddChannelGroup(group);
    loader.SetBuffer(saved.bytes.data(), static_cast<int>(saved.bytes.size()),
                     false);
    loaded = group->Load(loader);
  }
  void CreateClassInstances(int count) {
    MakeClassInstances(ChannelOf(group), count, &holder);
  }
  void LoadClassInstances() {
    InterfaceCreation* channel = ChannelOf(group);
    for (size_t i = 0; i < holder.instances.size(); ++i) {
      loaded = channel->GetInterfaceComb(holder.combinationOf[i])
                   ->LoadInstance(&loader, holder.instances[i].get(), group) &&
               loaded;
    }
    loaded = loaded && loader.GetRemainingBytes() == 0;
  }
};

// The engine holding one loaded project, kept across the repetitions of the
// benchmarks that only read it; any other benchmark stops it first.
struct LoadedEngine {
  int interfaceCount = 0;
  std::unique_ptr<Loading> loading;
};
LoadedEngine loadedEngine;

void StopEngine() {
  if (globalEngine != nullptr) EngineInterface::StopGlobalEngine();
  loadedEngine.interfaceCount = 0;
  loadedEngine.loading.reset();
}

// The running engine with the whole project of `interfaceCount` loaded, or
// null when it did not load.
Loading* LoadedProjectOf(int interfaceCount) {
  if (loadedEngine.interfaceCount != interfaceCount) {
    SavedProject& saved = ProjectOf(interfaceCount);
    StopEngine();
    StartEngine();
    auto loading = std::make_unique<Loading>();
    loading->LoadGroup(saved);
    loading->CreateClassInstances(ClassInstanceCount(interfaceCount));
    loading->LoadClassInstances();
    loadedEngine.interfaceCount = interfaceCount;
    loadedEngine.loading = std::move(loading);
  }
  return loadedEngine.loading->loaded ? loadedEngine.loading.get() : nullptr;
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

void BM_Save(benchmark::State& state) {
  const int interfaceCount = static_cast<int>(state.range(0));
  Loading* project = LoadedProjectOf(interfaceCount);
  if (project == nullptr) {
    state.SkipWithError("the saved project did not load");
    return;
  }
  for (auto _ : state) {
    ZelFileSaver saver;
    const Clock::time_point start = Clock::now();
    saver.OpenMemory();
    SaveProject(project->group, project->holder, &saver);
    benchmark::DoNotOptimize(saver.GetBuffer());
    state.SetIterationTime(SecondsBetween(start, Clock::now()));
    saver.CloseMemory();
  }
  state.SetBytesProcessed(
      state.iterations() *
      static_cast<int64_t>(ProjectOf(interfaceCount).bytes.size()));
}

// One whole load into a fresh engine. Answers the seconds of the timed
// steps (the group, the class instances' creation when `withCreation`, the
// class instances' data), or a negative number when it did not load. The
// engine is left running with the project.
double TimedLoad(SavedProject& saved, int classInstanceCount, bool withCreation,
                 std::unique_ptr<Loading>* kept) {
  StopEngine();
  StartEngine();
  auto loading = std::make_unique<Loading>();
  const Clock::time_point start = Clock::now();
  loading->LoadGroup(saved);
  const Clock::time_point loaded = Clock::now();
  loading->CreateClassInstances(classInstanceCount);
  const Clock::time_point created = Clock::now();
  loading->LoadClassInstances();
  const Clock::time_point end = Clock::now();
  const bool ok = loading->loaded;
  *kept = std::move(loading);
  if (!ok) return -1;
  return withCreation
             ? SecondsBetween(start, end)
             : SecondsBetween(start, loaded) + SecondsBetween(created, end);
}

void RunLoad(benchmark::State& state, bool withCreation) {
  const int interfaceCount = static_cast<int>(state.range(0));
  SavedProject& saved = ProjectOf(interfaceCount);
  for (auto _ : state) {
    std::unique_ptr<Loading> loading;
    const double seconds = TimedLoad(saved, ClassInstanceCount(interfaceCount),
                                     withCreation, &loading);
    StopEngine();
    if (seconds < 0) {
      state.SkipWithError("the saved project did not load");
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(saved.bytes.size()));
}

void BM_Load(benchmark::State& state) { RunLoad(state, false); }

void BM_LoadWithCreation(benchmark::State& state) { RunLoad(state, true); }

void BM_Teardown(benchmark::State& state) {
  const int interfaceCount = static_cast<int>(state.range(0));
  SavedProject& saved = ProjectOf(interfaceCount);
  for (auto _ : state) {
    std::unique_ptr<Loading> loading;
    if (TimedLoad(saved, ClassInstanceCount(interfaceCount), false, &loading) <
        0) {
      StopEngine();
      state.SkipWithError("the saved project did not load");
      break;
    }
    const Clock::time_point start = Clock::now();
    EngineInterface::StopGlobalEngine();
    state.SetIterationTime(SecondsBetween(start, Clock::now()));
    StopEngine();
  }
}

// A fresh engine with only the group of the project loaded.
std::unique_ptr<Loading> LoadGroupOnly(int interfaceCount) {
  // Made first: building a project starts and stops an engine of its own.
  SavedProject& saved = ProjectOf(interfaceCount);
  StopEngine();
  StartEngine();
  auto loading = std::make_unique<Loading>();
  loading->LoadGroup(saved);
  return loading;
}

void BM_CreateClassInstances(benchmark::State& state) {
  const int interfaceCount = static_cast<int>(state.range(0));
  const int count = ClassInstanceCount(interfaceCount);
  for (auto _ : state) {
    std::unique_ptr<Loading> loading = LoadGroupOnly(interfaceCount);
    const Clock::time_point start = Clock::now();
    loading->CreateClassInstances(count);
    state.SetIterationTime(SecondsBetween(start, Clock::now()));
    StopEngine();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// Clones the values the class instances of BM_CreateClassInstances must
// own, from the objects their creation clones them from: per instance
// member, the template's object when it is marked overloaded, else the
// member's own.
void BM_CloneOwnedValues(benchmark::State& state) {
  const int interfaceCount = static_cast<int>(state.range(0));
  const int count = ClassInstanceCount(interfaceCount);
  std::vector<MemberInstance*> clones;
  for (auto _ : state) {
    std::unique_ptr<Loading> loading = LoadGroupOnly(interfaceCount);
    InterfaceCreation* channel = ChannelOf(loading->group);
    // The sources, in the order creation visits them.
    std::vector<std::vector<MemberInstance*>> sources;
    for (int c = 0; c < channel->GetInterfaceClassCount(); ++c) {
      InterfaceCombination* combination = channel->GetInterfaceComb(c);
      std::vector<MemberInstance*> ofCombination;
      for (int p = 0; p < combination->GetInterfaceCount(); ++p) {
        Interface* iface = combination->GetInterface(p);
        if (iface == nullptr) continue;
        const int templateNr = combination->GetInternalInstanceNr(p);
        for (int m = 0; m < iface->GetMemberCount(); ++m) {
          InterfaceMember* member = iface->GetMember(m);
          if (member == nullptr || member->GetEnvType() != kEnvPerInstance) {
            continue;
          }
          MemberInstance* templateObject =
              iface->GetInstanceInterfaceMember(templateNr, m);
          if (templateObject == nullptr) continue;
          MemberInstance* source = templateObject->GetOverloaded()
                                       ? templateObject
                                       : member->GetInternalInstance();
          if (source != nullptr) ofCombination.push_back(source);
        }
      }
      sources.push_back(std::move(ofCombination));
    }
    clones.clear();
    clones.reserve(static_cast<size_t>(count) * sources[0].size());
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i) {
      for (MemberInstance* source : sources[i % sources.size()]) {
        clones.push_back(source->Clone());
      }
    }
    state.SetIterationTime(SecondsBetween(start, Clock::now()));
    for (MemberInstance* clone : clones) delete clone;
    StopEngine();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["values"] = static_cast<double>(clones.size());
}

#if BRINDLE_BENCH_PROTOBUF

void SetGuid(std::string* field, const GUID& guid) {
  field->assign(reinterpret_cast<const char*>(&guid), sizeof(guid));
}

void FillValue(MemberInstance* object, brindle_bench::Value* value) {
  value->set_overloaded(object->GetOverloaded());
  if (auto* number = dynamic_cast<IItemValue*>(object)) {
    value->set_number(number->GetValue());
  } else if (auto* vector = dynamic_cast<IItemVector*>(object)) {
    const VectorValue v = vector->GetVector();
    brindle_bench::Vector* out = value->mutable_vector();
    out->set_x(v.x);
    out->set_y(v.y);
    out->set_z(v.z);
  } else if (auto* matrix = dynamic_cast<IItemMatrix*>(object)) {
    const MatrixValue m = matrix->GetMatrix();
    brindle_bench::Matrix* out = value->mutable_matrix();
    for (float element : m.elements) out->add_elements(element);
  } else if (auto* text = dynamic_cast<IItemText*>(object)) {
    brindle_bench::Text* out = value->mutable_text();
    out->set_interface_type(1);
    if (text->GetText() != nullptr) out->set_text(text->GetText());
  } else if (auto* channel = dynamic_cast<IItemChannel*>(object)) {
    SetGuid(value->mutable_channel_type_guid(), channel->GetChannelTypeGuid());
  } else if (auto* function = dynamic_cast<IItemFunction*>(object)) {
    brindle_bench::Function* out = value->mutable_function();
    SetGuid(out->mutable_function_guid(), function->GetFunctionGuid());
    out->set_pool_name(function->GetPoolName());
    out->set_public_name(function->GetPublicName());
    for (int i = 0; i < function->GetParameterCount(); ++i) {
      FunctionParameter* parameter = function->GetParameter(i);
      if (parameter == nullptr) continue;
      brindle_bench::Parameter* p = out->add_parameters();
      SetGuid(p->mutable_type_guid(), parameter->typeGuid);
      p->set_name(parameter->name);
    }
  }
}

// The values an instance owns: per-instance members, and in a combination's
// own instance per-combination ones too.
void FillInstance(Interface* iface, int instanceNr, bool internal,
                  brindle_bench::InterfaceInstance* out) {
  SetGuid(out->mutable_interface_guid(),
          iface->GetInterfaceDef().interfaceGuid);
  for (int m = 0; m < iface->GetMemberCount(); ++m) {
    InterfaceMember* member = iface->GetMember(m);
    if (member == nullptr) continue;
    const int env = member->GetEnvType();
    if (env != kEnvPerInstance && !(internal && env == kEnvPerCombination)) {
      continue;
    }
    MemberInstance* object = iface->GetInstanceInterfaceMember(instanceNr, m);
    if (object == nullptr) continue;
    brindle_bench::OwnedValue* owned = out->add_values();
    owned->set_member(m);
    FillValue(object, owned->mutable_value());
  }
}

brindle_bench::Project PeerOf(const Loading& project) {
  brindle_bench::Project peer;
  InterfaceCreation* channel = ChannelOf(project.group);
  InterfaceDef someDef = channel->GetInterface(0)->GetInterfaceDef();
  SetGuid(peer.mutable_channel_guid(), someDef.interfaceCreationGuid);
  peer.set_channel_name(channel->GetChannelName());
  for (int i = 0; i < channel->GetInterfaceCount(); ++i) {
    Interface* iface = channel->GetInterface(i);
    brindle_bench::Interface* out = peer.add_interfaces();
    SetGuid(out->mutable_guid(), iface->GetInterfaceDef().interfaceGuid);
    out->set_is_private(iface->GetInterfaceIsPrivate());
    out->set_name(iface->GetName());
    for (int m = 0; m < iface->GetMemberCount(); ++m) {
      InterfaceMember* member = iface->GetMember(m);
      brindle_bench::Member* outMember = out->add_members();
      outMember->set_item_type(member->GetItemType());
      outMember->set_env_type(member->GetEnvType());
      outMember->set_class_type(member->GetClassType());
      outMember->set_name(member->GetName());
      outMember->set_is_private(member->GetIsMemberPrivate());
      if (member->GetInternalInstance() != nullptr) {
        FillValue(member->GetInternalInstance(),
                  outMember->mutable_default_value());
      }
    }
  }
  for (int c = 0; c < channel->GetInterfaceClassCount(); ++c) {
    InterfaceCombination* combination = channel->GetInterfaceComb(c);
    brindle_bench::Combination* out = peer.add_combinations();
    SetGuid(out->mutable_guid(), combination->GetClassDef().classGuid);
    out->set_is_private(combination->GetClassIsPrivate());
    out->set_name(combination->GetName());
    for (int p = 0; p < combination->GetInterfaceCount(); ++p) {
      Interface* iface = combination->GetInterface(p);
      brindle_bench::Position* position = out->add_positions();
      if (iface == nullptr) continue;
      SetGuid(position->mutable_channel_guid(),
              iface->GetInterfaceDef().interfaceCreationGuid);
      FillInstance(iface, combination->GetInternalInstanceNr(p), true,
                   position->mutable_internal_instance());
    }
  }
  for (size_t i = 0; i < project.holder.instances.size(); ++i) {
    InterfaceCombination* combination =
        channel->GetInterfaceComb(project.holder.combinationOf[i]);
    brindle_bench::ClassInstance* out = peer.add_class_instances();
    out->set_combination(project.holder.combinationOf[i]);
    for (int p = 0; p < combination->GetInterfaceCount(); ++p) {
      Interface* iface = combination->GetInterface(p);
      if (iface == nullptr) continue;
      FillInstance(
          iface,
          combination->GetInterfaceInstanceNr(p, project.holder.indexOf[i]),
          false, out->add_interfaces());
    }
  }
  return peer;
}

// The full project's message and its bytes, made from a loaded project.
struct Peer {
  brindle_bench::Project message;
  std::string bytes;
};

std::unique_ptr<Peer>& PeerSlot() {
  static std::unique_ptr<Peer> peer;
  return peer;
}

Peer* PeerIfMade() { return PeerSlot().get(); }

Peer* ThePeer() {
  std::unique_ptr<Peer>& peer = PeerSlot();
  if (peer == nullptr) {
    Loading* project = LoadedProjectOf(kFullSize);
    if (project == nullptr) return nullptr;
    peer = std::make_unique<Peer>();
    peer->message = PeerOf(*project);
    peer->message.SerializeToString(&peer->bytes);
  }
  return peer.get();
}

void BM_ProtobufSerialize(benchmark::State& state) {
  Peer* peer = ThePeer();
  if (peer == nullptr) {
    state.SkipWithError("the saved project did not load");
    return;
  }
  for (auto _ : state) {
    std::string bytes;
    const Clock::time_point start = Clock::now();
    peer->message.SerializeToString(&bytes);
    benchmark::DoNotOptimize(bytes.data());
    state.SetIterationTime(SecondsBetween(start, Clock::now()));
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(peer->bytes.size()));
}

void BM_ProtobufParse(benchmark::State& state) {
  Peer* peer = ThePeer();
  if (peer == nullptr) {
    state.SkipWithError("the saved project did not load");
    return;
  }
  for (auto _ : state) {
    auto message = std::make_unique<brindle_bench::Project>();
    const Clock::time_point start = Clock::now();
    const bool parsed = message->ParseFromString(peer->bytes);
    state.SetIterationTime(SecondsBetween(start, Clock::now()));
    if (!parsed) {
      state.SkipWithError("the message did not parse");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(peer->bytes.size()));
}

void BM_ProtobufParseArena(benchmark::State& state) {
  Peer* peer = ThePeer();
  if (peer == nullptr) {
    state.SkipWithError("the saved project did not load");
    return;
  }
  for (auto _ : state) {
    auto arena = std::make_unique<google::protobuf::Arena>();
    auto* message =
        google::protobuf::Arena::CreateMessage<brindle_bench::Project>(
            arena.get());
    const Clock::time_point start = Clock::now();
    const bool parsed = message->ParseFromString(peer->bytes);
    state.SetIterationTime(SecondsBetween(start, Clock::now()));
    if (!parsed) {
      state.SkipWithError("the message did not parse");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(peer->bytes.size()));
}

#endif  // BRINDLE_BENCH_PROTOBUF

// One iteration is one sample of the large cases.
void Sampled(benchmark::internal::Benchmark* bench, int repetitions) {
  bench->Iterations(1)
      ->Repetitions(repetitions)
      ->ReportAggregatesOnly(true)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

void Repeated(benchmark::internal::Benchmark* bench) {
  Sampled(bench, kRepetitions);
}

void RepeatedLarge(benchmark::internal::Benchmark* bench) {
  Sampled(bench, kLargeRepetitions);
}

BENCHMARK(BM_CopyBytes)
    ->Arg(kFullSize)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
#if BRINDLE_BENCH_PROTOBUF
BENCHMARK(BM_ProtobufSerialize)->Arg(kFullSize)->Apply(Repeated);
BENCHMARK(BM_ProtobufParse)->Arg(kFullSize)->Apply(Repeated);
BENCHMARK(BM_ProtobufParseArena)->Arg(kFullSize)->Apply(Repeated);
#endif
BENCHMARK(BM_Save)->Arg(kScales[0])->Arg(kScales[1])->Apply(Repeated);
BENCHMARK(BM_Save)->Arg(8 * kScales[1])->Apply(RepeatedLarge);
BENCHMARK(BM_Load)->Arg(kScales[0])->Arg(kScales[1])->Apply(Repeated);
BENCHMARK(BM_Load)->Arg(8 * kScales[1])->Apply(RepeatedLarge);
BENCHMARK(BM_LoadWithCreation)->Arg(kFullSize)->Apply(Repeated);
BENCHMARK(BM_Teardown)->Arg(kScales[0])->Arg(kScales[1])->Apply(Repeated);
BENCHMARK(BM_Teardown)->Arg(8 * kScales[1])->Apply(RepeatedLarge);
BENCHMARK(BM_CreateClassInstances)->Arg(kFullSize)->Apply(Repeated);
BENCHMARK(BM_CloneOwnedValues)->Arg(kFullSize)->Apply(Repeated);

std::string At(const char* name, int interfaceCount) {
  return std::string(name) + "/" + std::to_string(interfaceCount);
}

void PrintFigures(const FigureReporter& figures) {
  const double copy = figures.Seconds(At("BM_CopyBytes", kFullSize));
  const double save = figures.Seconds(At("BM_Save", kFullSize));
  const double load = figures.Seconds(At("BM_Load", kFullSize));
#if BRINDLE_BENCH_PROTOBUF
  PrintRatio("save/protobuf_serialize", save,
             figures.Seconds(At("BM_ProtobufSerialize", kFullSize)), 1);
  PrintRatio("load/protobuf_parse", load,
             figures.Seconds(At("BM_ProtobufParse", kFullSize)), 1);
  PrintRatio("load/protobuf_parse_with_arena (no goal)", load,
             figures.Seconds(At("BM_ProtobufParseArena", kFullSize)), 1e9);
  if (PeerIfMade() != nullptr) {
    std::printf("protobuf message of the project: %zu bytes\n",
                PeerIfMade()->bytes.size());
  }
#else
  std::printf(
      "ratio save/protobuf_serialize, load/protobuf_parse: not measured: "
      "protobuf was not found when the benchmarks were built (install "
      "libprotobuf-dev and protobuf-compiler, then run make bench again)\n");
#endif
  PrintRatio("save/copy", save, copy, 10);
  PrintRatio("load/copy", load, copy, 20);
  for (int n : kScales) {
    for (const char* name : {"BM_Save", "BM_Load", "BM_Teardown"}) {
      const std::string label = std::string(name + 3) +
                                " time 8N/N, N = " + std::to_string(n) +
                                " interfaces";
      PrintRatio(label.c_str(), figures.Seconds(At(name, 8 * n)),
                 figures.Seconds(At(name, n)), 9);
    }
  }
  const int count = ClassInstanceCount(kFullSize);
  const double create =
      figures.Seconds(At("BM_CreateClassInstances", kFullSize));
  const double clone = figures.Seconds(At("BM_CloneOwnedValues", kFullSize));
  if (create > 0 && clone > 0) {
    const double overhead = (create - clone) / count * 1e9;
    std::printf(
        "class-instance creation: %.0f ns each, of which %.0f ns cloning the "
        "values it owns; %.0f ns beyond the clones (goal <= 150: %s)\n",
        create / count * 1e9, clone / count * 1e9, overhead,
        overhead <= 150 ? "met" : "NOT met");
  }
  const double withCreation =
      figures.Seconds(At("BM_LoadWithCreation", kFullSize));
  if (withCreation > 0 && load > 0) {
    std::printf(
        "load with the class instances' creation: %.1f ms (load alone %.1f "
        "ms)\n",
        withCreation * 1e3, load * 1e3);
  }
  auto full = Projects().find(kFullSize);
  if (full != Projects().end()) {
    std::printf("project of %d interfaces: %zu bytes (group %zu)\n", kFullSize,
                full->second.bytes.size(), full->second.groupSize);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintFigures(reporter);
  StopEngine();
  benchmark::Shutdown();
  return 0;
}
