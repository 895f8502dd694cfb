// The floor of loading the benchmark project with its class instances'
// creation: what any loader of this stored format must do at the least,
// timed in the same memory state as the load. It counts:
//
//   - reading the stream: every item of the saved bytes once, in order, with
//     the checks a reader of untrusted input makes per item (a tag compared
//     as one 4-byte word and the bytes that remain checked for it; a block's
//     size read and checked against the bytes that remain), and every byte
//     of every block and every run of raw bytes copied out once (into room
//     that stays in the caches: the objects' fields are written once, when
//     they are made);
//   - making the objects the module's public records fix for the group: per
//     interface its members (InterfaceMember) and each member's own value
//     object (a text member's with the host text channel it holds), per
//     combination position the template's instance record (InstanceInfo)
//     with an entry per member in both lists and a copy of each value it
//     owns;
//   - making the class instances at the floor of their creation
//     (CreationFloor.h: the clones they own and their records).
//
// It leaves out what the format and the records do not force: looking up a
// member, an interface or a template (the floor has them at hand), reading
// a stored signature into objects (a loader may compare it in place),
// registrations and indexes, the interfaces' and combinations' own objects
// (1100 of them), and a second write of a value (a loader must make each
// object and fill it; the floor writes each once). What the stream holds
// item by item is read once, before any sample, with the project's own
// stream decoder: it stands for the grammar a loader has in its code, and
// is kept as short runs of expected items, one run per distinct layout, so
// that following it reads little memory besides the stream.
#ifndef BRINDLE_BENCH_LOADFLOOR_H_
#define BRINDLE_BENCH_LOADFLOOR_H_

#include <cstdint>
#include <string>
#include <vector>

#include "bench/MemoryState.h"
#include "bench/SampleClock.h"

class BenchProject;
struct SavedProject;

class LoadFloor {
 public:
  // Reads the items of the saved project (the group, then its class
  // instances). The bytes must outlive the floor.
  explicit LoadFloor(const SavedProject& saved);

  // Whether the items read cover the saved bytes exactly, one after
  // another; else why not. Only a ready floor is measured.
  bool Ready() const { return why_.empty(); }
  const std::string& Why() const { return why_; }

  // The items read, and how many distinct runs of them the walk follows.
  size_t ItemCount() const { return itemCount_; }
  size_t RunCount() const { return runs_.size(); }

  // One sample: the walk over the stream and the group's objects, then the
  // floor of making `classInstances` class instances, in the project's
  // group (loaded, without class instances). `memory` prepares the sample.
  // Everything made is destroyed after the clock stops.
  Sample Load(const BenchProject& project, int classInstances,
              const MemoryState& memory) const;

 private:
  // What one expected item is.
  enum Kind : uint8_t {
    kMarker,     // a tag alone
    kBlock,      // a tag and a block, whose bytes are read
    kContainer,  // a tag and a block whose items follow one by one
    kBareBlock,  // a block with no tag of its own
    kRaw,        // raw bytes, as many as the step says
  };
  struct Step {
    uint32_t tag = 0;          // as the 4 bytes read as one word
    uint32_t kindAndSize = 0;  // the kind, and a raw run's bytes above it
  };
  using Run = std::vector<Step>;

  // Walks the stream; answers how many items failed their checks (none for
  // the saved bytes).
  uint64_t Walk() const;

  const SavedProject& saved_;
  std::vector<Run> runs_;           // each distinct run of expected items
  std::vector<uint32_t> sequence_;  // the runs, in the stream's order
  size_t itemCount_ = 0;
  std::string why_;
};

#endif  // BRINDLE_BENCH_LOADFLOOR_H_
