// The benchmark project: interfaces of twenty members each (every item type
// in turn), combinations of ten interfaces each, and ten class instances
// per interface. The full project has 1000 interfaces, 100 combinations and
// 10,000 class instances. The persistence benchmark saves and loads it;
// the Python benchmark reads its values.
#ifndef BRINDLE_BENCH_BENCHPROJECT_H_
#define BRINDLE_BENCH_BENCHPROJECT_H_

class InterfaceCreation;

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

#endif  // BRINDLE_BENCH_BENCHPROJECT_H_
