/*
 * Flattens a benchmark project into plain combinations of positions and slots, then replays them
 * to time the cloning and record writing on their own. The constructor does the look-ups once and
 * keeps pointers to the project's objects, so those must outlive this one. Make walks the
 * flattened lists inside the clock and calls WriteRecord per position; RecordBytesPerClassInstance
 * works out the record size from the same lists.
 */
#include "bench/CreationFloor.h"

#include "bench/BenchProject.h"
#include "interfacecreation/ClassInstanceInfo.h"
#include "interfacecreation/InstanceInfo.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/ItemTypes.h"
#include "interfacecreation/MemberInstance.h"

CreationFloor::CreationFloor(const BenchProject& project) {
  InterfaceCreation* channel = project.Channel();
  for (int c = 0; c < channel->GetInterfaceClassCount(); ++c) {
    InterfaceCombination* combination = channel->GetInterfaceComb(c);
    Combination positions;
    for (int p = 0; p < combination->GetInterfaceCount(); ++p) {
      Interface* iface = combination->GetInterface(p);
      // A missing interface leaves no position behind, so later positions move up and an index
      // into the kept positions can be lower than p.
      if (iface == nullptr) continue;
      Position position;
      position.templateNr = combination->GetInternalInstanceNr(p);
      // Numbers the lists across all combinations, one per kept position. The final count is how
      // many lists Make creates.
      position.interfaceList = interfaceLists_++;
      for (int m = 0; m < iface->GetMemberCount(); ++m) {
        InterfaceMember* member = iface->GetMember(m);
        // A null member keeps this default slot (no value, ownership 0) and is still pushed, so
        // slot m stays member m.
        Slot slot;
        if (member != nullptr) {
          MemberInstance* templateObject =
              iface->GetInstanceInterfaceMember(position.templateNr, m);
          switch (member->GetEnvType()) {
            case kEnvShared:
              slot.shared = member->GetInternalInstance();
              slot.ownership = kOwnershipShared;
              break;
            case kEnvPerCombination:
              slot.shared = templateObject;
              slot.ownership = kOwnershipShared;
              break;
            // Without a template object nothing is cloned, and the record later gets a null value
            // for this slot.
            default:
              if (templateObject != nullptr) {
                slot.cloned = templateObject->GetOverloaded()
                                  ? templateObject
                                  : member->GetInternalInstance();
              }
              slot.ownership = kOwnershipOwned;
          }
        }
        position.slots.push_back(slot);
      }
      positions.push_back(std::move(position));
    }
    combinations_.push_back(std::move(positions));
  }
}

Sample CreationFloor::Make(int count, bool onlyClones,
                           const MemoryState& memory) const {
  // Room for everything kept, made before the clock starts: the records
  // come from pools of their own (what the lists of a record hold, and the
  // positions of a class-instance record, are allocated one by one, as the
  // records' layout has each of them own its array), and at the floor an
  // interface's list of instances costs one entry per record.
  size_t slots = 0;
  size_t positions = 0;
  for (const Combination& combination : combinations_) {
    positions += combination.size();
    for (const Position& position : combination) {
      slots += position.slots.size();
    }
  }
  // The quotient plus one covers the uneven last round: 1000 instances over 3 combinations give
  // 333 + 1 = 334, and combination 0 is indeed made 334 times (i = 0, 3, ..., 999), the others
  // 333.
  const size_t rounds = static_cast<size_t>(count) / combinations_.size() + 1;
  std::vector<MemberInstance*> clones;
  clones.reserve(slots * rounds);
  std::vector<InstanceInfo> instanceRecords;
  // This reserve is needed for more than speed: the interface lists keep pointers to these
  // records, which a reallocation would leave dangling.
  instanceRecords.reserve(positions * rounds);
  std::vector<ClassInstanceInfo> classRecords;
  classRecords.reserve(static_cast<size_t>(count));
  std::vector<std::vector<InstanceInfo*>> interfaceLists(interfaceLists_);
  for (std::vector<InstanceInfo*>& list : interfaceLists) list.reserve(rounds);
  // Comes after the reserves and right before the clock, so that the pools' own allocations fall
  // outside the timed part.
  memory.BeforeSample();

  SampleClock clock;
  for (int i = 0; i < count; ++i) {
    const Combination& combination =
        combinations_[static_cast<size_t>(i) % combinations_.size()];
    // Visits the slots in the same order as WriteRecord does, so both modes clone the same objects
    // in the same sequence.
    if (onlyClones) {
      for (const Position& position : combination) {
        for (const Slot& slot : position.slots) {
          if (slot.cloned != nullptr) clones.push_back(slot.cloned->Clone());
        }
      }
      continue;
    }
    classRecords.emplace_back();
    ClassInstanceInfo& record = classRecords.back();
    record.index_ = i;
    record.interfaceInstances_.reserve(combination.size());
    for (size_t p = 0; p < combination.size(); ++p) {
      const Position& position = combination[p];
      instanceRecords.emplace_back();
      InstanceInfo& info = instanceRecords.back();
      info.ownerId = 0;
      info.templateInstanceNr = position.templateNr;
      info.classInstanceNr = i;
      WriteRecord(position.slots, &info, &clones);
      std::vector<InstanceInfo*>& list = interfaceLists[position.interfaceList];
      // The size before the push is the index this record is about to take in its list: 0 for the
      // first, 1 for the next.
      info.interfaceInstanceNr = static_cast<int32_t>(list.size());
      record.SetInterfaceInstance(static_cast<int>(p),
                                  info.interfaceInstanceNr);
      list.push_back(&info);
    }
  }
  const Sample sample = clock.Stop();

  // The list holds just what Clone returned; objects the records share with the project are not in
  // it and stay alive.
  for (MemberInstance* clone : clones) delete clone;
  return sample;
}

// Each clone goes both into the record and into *clones, the list its caller deletes from. Both
// record lists are reserved first, then filled by index, so entry m of each belongs to slot m.
void CreationFloor::WriteRecord(const std::vector<Slot>& slots,
                                InstanceInfo* info,
                                std::vector<MemberInstance*>* clones) {
  const int memberCount = static_cast<int>(slots.size());
  info->memberInstances.ReserveItems(memberCount);
  info->memberOwnership.ReserveItems(memberCount);
  for (int m = 0; m < memberCount; ++m) {
    const Slot& slot = slots[static_cast<size_t>(m)];
    MemberInstance* object = slot.shared;
    if (slot.cloned != nullptr) {
      object = slot.cloned->Clone();
      clones->push_back(object);
    }
    info->memberInstances.SetItem(object, m);
    SetOwnershipCode(*info, m, slot.ownership);
  }
}

// Per position this adds the class record's number, the interface list's pointer, the instance
// record and two pointer-sized entries per slot. With 8-byte pointers, ten positions of twenty
// slots give 10 * (4 + 8 + 320) = 3320 bytes besides the record structs.
size_t CreationFloor::RecordBytesPerClassInstance() const {
  if (combinations_.empty()) return 0;
  size_t bytes = sizeof(ClassInstanceInfo);
  for (const Position& position : combinations_[0]) {
    bytes += sizeof(int32_t) + sizeof(InstanceInfo*) + sizeof(InstanceInfo) +
             2 * sizeof(void*) * position.slots.size();
  }
  return bytes;
}
