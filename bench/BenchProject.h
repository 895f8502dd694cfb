// The benchmark project: interfaces of twenty members each (every item type
// in turn), combinations of ten interfaces each, and ten class instances
// per interface, spread over the combinations in turn. The full project has
// 1000 interfaces, 100 combinations and 10,000 class instances. The
// persistence benchmark saves and loads it, its class instances saved one
// by one after the group by the module that holds them (without
// signatures: with them every class instance would repeat ten interface
// signatures); the Python benchmark reads its values.
//
// A BenchProject is one such project in the running engine: the engine owns
// its group (and so its channel); the project owns the class instances the
// holding module keeps, and the loader it reads them with. The registry
// knows those class instances until the engine stops: a project is
// destroyed after that.
#ifndef BRINDLE_BENCH_BENCHPROJECT_H_
#define BRINDLE_BENCH_BENCHPROJECT_H_

#include <cstddef>
#include <memory>
#include <vector>

#include "bench/HeldClassInstance.h"
#include "brindle/ZelFileLoader.h"

class InterfaceCreation;
class ZelFileSaver;
class Zel_ChannelGroup;

constexpr int kMembersPerInterface = 20;
constexpr int kInterfacesPerCombination = 10;
constexpr int kClassInstancesPerInterface = 10;
constexpr int kFullSize = 1000;  // interfaces of the full project

// The class instances of a project of that many interfaces.
constexpr int ClassInstanceCount(int interfaceCount) {
  return interfaceCount * kClassInstancesPerInterface;
}

// Makes the project's interfaces and combinations in the channel (which
// holds none yet); class instances are the holding module's to make.
void AddBenchmarkDefinitions(InterfaceCreation* channel, int interfaceCount);

// A saved project: the group, then its class instances.
struct SavedProject {
  std::vector<char> bytes;
  size_t groupSize = 0;  // the group's bytes, at the start
};

class BenchProject {
 public:
  // Starts the engine with the module's channel type registered; stops it
  // (when it runs), which destroys every project's group.
  static void StartEngine();
  static void StopEngine();

  // Saves a new project of that many interfaces, made in an engine of its
  // own; no engine runs before or after.
  static SavedProject SaveNew(int interfaceCount);

  // A new group in the running engine with the project's definitions and
  // its class instances.
  static std::unique_ptr<BenchProject> Build(int interfaceCount);

  // The saved project's group, loaded into the running engine: no class
  // instances yet. The bytes must outlive the project's loads.
  static std::unique_ptr<BenchProject> LoadGroup(SavedProject& saved);

  // Makes class instances, spread over the combinations in turn.
  void CreateClassInstances(int count);

  // Loads each class instance's data from where the group's load ended;
  // false when one did not load or bytes were left.
  bool LoadClassInstances();

  // Whether every load so far loaded.
  bool Loaded() const { return loaded_; }

  // The group, then each class instance.
  void Save(ZelFileSaver* saver) const;

  Zel_ChannelGroup* Group() const { return group_; }
  InterfaceCreation* Channel() const;

  // The class instances, in the order they were made: the combination of
  // each and its index there.
  int ClassInstances() const { return static_cast<int>(instances_.size()); }
  int CombinationOf(int classInstance) const {
    return combinationOf_[static_cast<size_t>(classInstance)];
  }
  int IndexOf(int classInstance) const {
    return indexOf_[static_cast<size_t>(classInstance)];
  }

 private:
  explicit BenchProject(Zel_ChannelGroup* group) : group_(group) {}

  Zel_ChannelGroup* group_;  // the engine's
  ZelFileLoader loader_;
  bool loaded_ = true;
  std::vector<std::unique_ptr<HeldClassInstance>> instances_;
  std::vector<int> combinationOf_;
  std::vector<int> indexOf_;
};

#endif  // BRINDLE_BENCH_BENCHPROJECT_H_
