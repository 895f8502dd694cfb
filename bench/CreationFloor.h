// The floor of making the benchmark project's class instances: what making
// one must do at the least, timed in the same memory state as the making.
// Per class instance, of a combination of ten interfaces of twenty members:
//
//   - clone the values it owns: per per-instance member the template's
//     object when that is marked overloaded, else the member's own (the
//     objects creation clones, in the order it visits them);
//   - write its records: per position an instance record (InstanceInfo)
//     whose two lists hold an entry per member (the value and its
//     ownership), the record's place in its interface's list of instances,
//     and the class-instance record with an entry per position.
//
// Nothing else: no look-up of members or templates (the floor has them at
// hand), no registration, no index, and the records themselves come from
// pools made before the clock starts; what the records' layout has each
// list and each class-instance record own (an array) is allocated one by
// one, as it must be. Everything a Make makes it also destroys, after its
// clock has stopped.
#ifndef BRINDLE_BENCH_CREATIONFLOOR_H_
#define BRINDLE_BENCH_CREATIONFLOOR_H_

#include <cstddef>
#include <vector>

#include "bench/MemoryState.h"
#include "bench/SampleClock.h"

class BenchProject;
class MemberInstance;
struct InstanceInfo;

class CreationFloor {
 public:
  // One member slot of a record: the value the record shares, or the
  // object it clones.
  struct Slot {
    MemberInstance* shared = nullptr;
    MemberInstance* cloned = nullptr;
    int ownership = 0;
  };

  // Writes a record's two lists, an entry per slot, with the clones the
  // slots ask for (kept in *clones, to be destroyed by the caller).
  static void WriteRecord(const std::vector<Slot>& slots, InstanceInfo* info,
                          std::vector<MemberInstance*>* clones);

  // Reads what the class instances are made from: the project's
  // combinations, their templates and members.
  explicit CreationFloor(const BenchProject& project);

  // Makes the clones and records of `count` class instances, spread over
  // the combinations in turn, as creation spreads them; with onlyClones,
  // the clones alone. `memory` prepares the sample once the pools are
  // made.
  Sample Make(int count, bool onlyClones, const MemoryState& memory) const;

  // The bytes of records one class instance of the first combination
  // writes (the clones not counted).
  size_t RecordBytesPerClassInstance() const;

 private:
  struct Position {
    std::vector<Slot> slots;
    int templateNr = -1;
    size_t interfaceList = 0;  // which of the floor's interface lists
  };
  using Combination = std::vector<Position>;

  std::vector<Combination> combinations_;
  size_t interfaceLists_ = 0;
};

#endif  // BRINDLE_BENCH_CREATIONFLOOR_H_
