// The floor of saving the benchmark project: what any saver of this stored
// format must do at the least, timed in the same memory state as the save.
// Into a new memory saver, as the save writes, it writes:
//
//   - the group's bytes, copied from a saved copy in one piece;
//   - each class instance, in the order the holding module saves them, as
//     the format lays it out: its count of positions, and per position the
//     interface's GUID, then the instance data (one entry per member slot:
//     an owned value object's data written by its own SaveData, a virtual
//     call, between its two tags; a marker for any other slot), then the
//     instance channel data (a second walk over the same slots, as the
//     format stores all of an instance's values before any of its channel
//     data: an owned channel member's object writes its channel data with
//     its SaveChannelData, a virtual call; any other slot's entry is tags
//     alone), then the end marker.
//
// Only a value object can write its value (its fields are its own, reached
// through the virtual tables the classes fix), so those calls stay; all else
// is the format's tags and sizes, written inline. The floor has each slot's
// object at hand in one array, two pointers a slot as the records' two
// lists hold them: no look-up of an instance, a record or an
// interface, no call of the interface per position, no test of a member's
// class type. The group's own values (the 20,000 members' defaults and the
// templates' 20,000 slots, against the class instances' 2 million slots)
// are copied, not saved by their objects.
// Before any sample the floor checks that it writes exactly the saved bytes.
#ifndef BRINDLE_BENCH_SAVEFLOOR_H_
#define BRINDLE_BENCH_SAVEFLOOR_H_

#include <string>
#include <vector>

#include "bench/MemoryState.h"
#include "bench/SampleClock.h"
#include "brindle/Platform.h"

class BenchProject;
class IItemChannel;
class MemberInstance;
class ZelFileSaver;
struct SavedProject;

class SaveFloor {
 public:
  // Takes each class instance's slots from the project (loaded with its
  // class instances) and checks what it writes against the saved bytes,
  // which must outlive the floor, as the project must.
  SaveFloor(const BenchProject& project, const SavedProject& saved);

  // Whether it writes exactly the saved bytes; else why not. Only a ready
  // floor is measured.
  bool Ready() const { return why_.empty(); }
  const std::string& Why() const { return why_; }

  // One sample: the whole save into a new memory saver. `memory` prepares
  // the sample.
  Sample Save(const MemoryState& memory) const;

 private:
  // A slot of an instance: the object it owns (null for none, or a shared
  // one) and, for a channel member's object, the same as a channel.
  struct Slot {
    MemberInstance* owned = nullptr;
    IItemChannel* channel = nullptr;
  };
  struct Position {
    GUID interfaceGuid = {};
    size_t firstSlot = 0;  // in slots_
    size_t slotCount = 0;
    bool hasInterface = false;
    bool hasInstance = false;  // of that interface
  };
  struct ClassInstance {
    size_t firstPosition = 0;  // in positions_
    int positionCount = 0;
  };

  void Write(ZelFileSaver* saver) const;

  const SavedProject& saved_;
  std::vector<ClassInstance> classInstances_;
  std::vector<Position> positions_;
  std::vector<Slot> slots_;
  std::string why_;
};

#endif  // BRINDLE_BENCH_SAVEFLOOR_H_
