// Random projects for the round-trip tests, made through the module's public
// API only, from a source of choices: a seeded generator for the tests, the
// bytes of an input for the fuzz target. One source makes the same project
// every time (but for the GUIDs, which the host makes).
//
// What GenerateProject makes, each part at random:
// - one to three channel groups, each with one or two InterfaceCreation
//   channels, and now and then many small channels in the last group, each
//   holding one combination of an interface of an earlier channel;
// - interfaces with members of every item type (the six kinds, the three
//   environments) and now and then of an item type outside the table;
//   names of every length up to 78 bytes and past it, some renamed over
//   longer ones, some with bytes outside ASCII; private flags; members whose
//   class type was changed after they were made (also to one that has no
//   value object); members and interfaces removed again, leaving empty
//   positions anywhere, the last one included;
// - default values of every kind: numbers, vectors, matrices, texts,
//   functions with their GUID, pool, public and parameter names (full
//   length too) and parameters at positions up to 100 with holes; channel
//   members holding a host data, text, skip-data or skip-marker channel, a
//   channel of a type no module makes, none, or an InterfaceCreation channel
//   with interfaces and combinations of its own, nested up to two levels
//   deep; overloaded flags;
// - combinations of interfaces of their own channel, of earlier channels and
//   of earlier groups, at chosen positions with empty ones between and
//   after them; values and overloaded flags of their internal instances, the
//   templates of their class instances;
// - class instances of the combinations of the groups, as a holding module
//   keeps them, some removed again; interfaces added to a combination after
//   its class instances were made; values of the class instances; class
//   instances made after their templates' values and flags changed;
// - last, members added, removed or given another class type on interfaces
//   whose combinations have class instances, with the update of every
//   instance that follows such a change.
// GeneratedProject::reach counts what a project holds of each, by name.
//
// Adding a structure: write a step that makes it through the public API
// from the choices only (a function in ProjectGenerator.cpp, called from the
// step that makes what holds it), count it in `reach` under a name of its
// own (the round-trip test checks that its fixed seeds reach every name it
// lists), and make sure model::Describe (testing/ProjectModel.cpp) reads
// every field of it that a save keeps: a field Describe does not read is
// one whose loss the round trip cannot see. Where the loaders change it by
// rule, say so in model::AsLoaded. Draw every decision from the Choices, so
// that a seed or an input keeps making the same project; new draws at the
// end of a step keep the fixed seeds' projects as they were before it.
#ifndef BRINDLE_TESTING_PROJECTGENERATOR_H_
#define BRINDLE_TESTING_PROJECTGENERATOR_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "brindle/Platform.h"
#include "testing/HeldClassInstance.h"
#include "testing/ProjectModel.h"

class Zel_ChannelGroup;

// Where a project's decisions come from.
class Choices {
 public:
  virtual ~Choices() = default;
  // 32 bits of choice.
  virtual uint32_t Bits() = 0;

  // 0 to n - 1 (0 for n of 0 or 1).
  uint32_t Below(uint32_t n) { return n <= 1 ? 0 : Bits() % n; }
  // True once in n; a source that is used up answers false.
  bool OneIn(uint32_t n) { return n >= 1 && Below(n) == n - 1; }
  // A finite float: often a small whole number or a fraction, now and then
  // any finite bit pattern.
  float Number();
  // `length` bytes, none of them zero; printable ASCII, now and then with
  // bytes past it.
  std::string Text(size_t length);
  GUID Guid();
};

// A seeded generator (splitmix64): the same seed, the same choices, on
// every platform.
class SeededChoices final : public Choices {
 public:
  explicit SeededChoices(uint64_t seed) : state_(seed) {}
  uint32_t Bits() override;

 private:
  uint64_t state_;
};

// The bytes of an input, four to a choice; once they are used up every
// choice is 0.
class InputChoices final : public Choices {
 public:
  InputChoices(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint32_t Bits() override;

 private:
  const uint8_t* data_;
  size_t size_;
  size_t next_ = 0;
};

struct GeneratedProject {
  // The groups, in the order they load: a group's combinations hold
  // interfaces of its own and of earlier groups only. The engine owns them.
  std::vector<Zel_ChannelGroup*> groups;
  // The holding module's class instances, and where each belongs.
  std::vector<std::unique_ptr<HeldClassInstance>> instances;
  std::vector<model::HeldInstance> held;
  // How many of each structure the project holds, by name.
  std::map<std::string, int> reach;
};

// Makes a project in the running engine, which must know the
// InterfaceCreation channel type.
GeneratedProject GenerateProject(Choices& choices);

#endif  // BRINDLE_TESTING_PROJECTGENERATOR_H_
