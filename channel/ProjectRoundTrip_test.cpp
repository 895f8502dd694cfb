// The round trip of whole projects against their plain model
// (testing/ProjectRoundTrip.h), for a fixed set of seeds. A failure names
// its seed; BRINDLE_ROUND_TRIP_SEED=N runs seed N alone, and
// BRINDLE_ROUND_TRIP_SEEDS=N runs seeds 1 to N.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "testing/ProjectGenerator.h"
#include "testing/ProjectRoundTrip.h"
#include "testing/TempFolder.h"

namespace {

constexpr uint64_t kSeedCount = 64;
// Seeds past the first ones, found by longer runs, that make what the first
// ones rarely make: a class instance whose nested channel holds an interface
// that a change of the definitions destroys before it is loaded back.
constexpr uint64_t kRareSeeds[] = {502, 1175};
// Failures shown per seed; the first ones tell the story.
constexpr size_t kShownFailures = 12;

// What the fixed seeds must make between them (GeneratedProject::reach).
const char* const kStructures[] = {
    "several groups",
    "combination of another group's interface",
    "combination of an earlier channel's interface",
    "small channels combining earlier interfaces",
    "member list ending in a hole",
    "member hole",
    "removed interface",
    "removed interface at the end",
    "removed combination",
    "removed combination at the end",
    "position hole",
    "position hole at the end",
    "item type outside the table",
    "changed class type",
    "member without a value object",
    "environment 0",
    "environment 1",
    "environment 2",
    "value",
    "vector",
    "matrix",
    "text",
    "function",
    "parameter hole",
    "parameter hole at the end",
    "parameter at position 100",
    "name of 78 bytes",
    "name cut to 78 bytes",
    "renamed over a longer name",
    "data channel",
    "text channel",
    "skip-data channel",
    "skip-marker channel",
    "channel of an unknown type",
    "channel of the zero type",
    "channel member without a channel",
    "InterfaceCreation channel",
    "InterfaceCreation channel two deep",
    "combination in a nested channel",
    "overloaded default",
    "overloaded template value",
    "class instance",
    "removed class instance",
    "interface added after class instances",
    "class instance after its template changed",
    "member added under class instances",
    "member removed under class instances",
    "class type changed under class instances",
    "empty positions a load drops",
    "member added since saved",
    "member removed since saved",
    "member given another class type since saved",
    "member given another item or environment type since saved",
    "members reordered since saved",
    "member's value type changed since saved",
    "class instance holding an interface gone since saved",
};

std::vector<uint64_t> Seeds() {
  if (const char* seed = std::getenv("BRINDLE_ROUND_TRIP_SEED")) {
    return {std::strtoull(seed, nullptr, 10)};
  }
  uint64_t count = kSeedCount;
  if (const char* seeds = std::getenv("BRINDLE_ROUND_TRIP_SEEDS")) {
    count = std::strtoull(seeds, nullptr, 10);
  }
  std::vector<uint64_t> seeds;
  for (uint64_t seed = 1; seed <= count; ++seed) seeds.push_back(seed);
  for (uint64_t seed : kRareSeeds) {
    if (seed > count) seeds.push_back(seed);
  }
  return seeds;
}

// Runs the round trip for every seed, reports each seed's failures and
// gives what the seeds made between them.
std::map<std::string, int> RunSeeds(const std::vector<uint64_t>& seeds,
                                    const RoundTripOptions& options) {
  std::map<std::string, int> reach;
  for (uint64_t seed : seeds) {
    SeededChoices choices(seed);
    const RoundTripResult result = CheckRoundTrip(choices, options);
    for (size_t i = 0; i < result.failures.size() && i < kShownFailures; ++i) {
      ADD_FAILURE() << "seed " << seed << " (BRINDLE_ROUND_TRIP_SEED=" << seed
                    << "): " << result.failures[i];
    }
    if (result.failures.size() > kShownFailures) {
      ADD_FAILURE() << "seed " << seed << ": "
                    << result.failures.size() - kShownFailures
                    << " more failures";
    }
    for (const auto& structure : result.reach) {
      reach[structure.first] += structure.second;
    }
  }
  return reach;
}

TEST(ProjectRoundTripTest, WhatItSavesItLoadsBackExactly) {
  // A folder of this run's own: runs side by side must not share the files.
  const TempFolder folder;
  ASSERT_TRUE(folder.made());
  RoundTripOptions options;
  options.fileFolder = folder.path();
  const std::vector<uint64_t> seeds = Seeds();
  std::map<std::string, int> reach = RunSeeds(seeds, options);
  if (seeds.size() < kSeedCount) return;
  for (const char* structure : kStructures) {
    EXPECT_GT(reach[structure], 0) << "no seed makes: " << structure;
  }
  for (const auto& structure : reach) {
    std::printf("%6d  %s\n", structure.second, structure.first.c_str());
  }
}

// Made by a host whose lists fill free positions and loaded by one whose
// lists append, or the other way round (make test runs both modes).
TEST(ProjectRoundTripTest, ListsOfTheOtherModeLoadItBackExactly) {
  const TempFolder folder;
  ASSERT_TRUE(folder.made());
  RoundTripOptions options;
  options.fileFolder = folder.path();
  options.generateUnderTheOtherListMode = true;
  RunSeeds(Seeds(), options);
}

}  // namespace
