/*
 * Times the least work that saving a project can take: the group is copied as one piece from the
 * saved bytes, and the class instances are written from flat lists. The constructor does all
 * lookups beforehand and fills classInstances_, positions_ and slots_, each entry naming its part
 * of the next list by first index and count. It then runs Write once and sets why_ if the result
 * differs from the saved bytes. Save times the same Write, so the project's objects and the saved
 * bytes must outlive the floor.
 */
#include "bench/SaveFloor.h"

#include <cstring>

#include "bench/BenchProject.h"
#include "brindle/StreamTag.h"
#include "brindle/ZelFileSaver.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/ItemTypes.h"
#include "interfacecreation/MemberInstance.h"

SaveFloor::SaveFloor(const BenchProject& project, const SavedProject& saved)
    : saved_(saved) {
  InterfaceCreation* channel = project.Channel();
  for (int i = 0; i < project.ClassInstances(); ++i) {
    InterfaceCombination* combination =
        channel->GetInterfaceComb(project.CombinationOf(i));
    ClassInstance instance;
    // With three positions each, the first class instance starts at 0 and the second at 3.
    instance.firstPosition = positions_.size();
    instance.positionCount = combination->GetInterfaceCount();
    for (int p = 0; p < instance.positionCount; ++p) {
      Interface* iface = combination->GetInterface(p);
      Position position;
      position.firstSlot = slots_.size();
      position.hasInterface = iface != nullptr;
      if (iface != nullptr) {
        position.interfaceGuid = iface->GetInterfaceDef().interfaceGuid;
        const int instanceNr =
            combination->GetInterfaceInstanceNr(p, project.IndexOf(i));
        // A negative number means no instance: no slots are gathered, and Write then puts out the
        // GUID, ICIF and ENDI with nothing between.
        position.hasInstance = instanceNr >= 0;
        // A class instance owns the values of its per-instance members and
        // shares all others.
        for (int m = 0; position.hasInstance && m < iface->GetMemberCount();
             ++m) {
          InterfaceMember* member = iface->GetMember(m);
          Slot slot;
          if (member != nullptr && member->GetEnvType() == kEnvPerInstance) {
            slot.owned = iface->GetInstanceInterfaceMember(instanceNr, m);
            if (slot.owned != nullptr &&
                member->GetClassType() == kClassTypeChannel) {
              // Resolved here so that Write needs no cast while the clock runs.
              slot.channel = dynamic_cast<IItemChannel*>(slot.owned);
            }
          }
          // Kept even when nothing is owned, because Write puts out an IFNS for such a slot.
          slots_.push_back(slot);
        }
      }
      position.slotCount = slots_.size() - position.firstSlot;
      positions_.push_back(position);
    }
    classInstances_.push_back(instance);
  }

  ZelFileSaver saver;
  saver.OpenMemory();
  Write(&saver);
  const size_t size = static_cast<size_t>(saver.GetBufferSize());
  // The sizes are compared first, so memcmp never reads past the shorter of the two.
  if (size != saved.bytes.size() ||
      std::memcmp(saver.GetBuffer(), saved.bytes.data(), size) != 0) {
    why_ = "what it writes is not the saved project";
  }
  saver.CloseMemory();
}

void SaveFloor::Write(ZelFileSaver* saver) const {
  saver->SaveBytes(saved_.bytes.data(), saved_.groupSize);
  for (const ClassInstance& instance : classInstances_) {
    saver->SaveTaggedInt32(StreamTag("ICIC"), instance.positionCount);
    for (int p = 0; p < instance.positionCount; ++p) {
      const Position& position =
          positions_[instance.firstPosition + static_cast<size_t>(p)];
      if (!position.hasInterface) {
        saver->SaveTag(StreamTag("ICNF"));
        continue;
      }
      saver->SaveTaggedGuid(StreamTag("ICTD"), position.interfaceGuid);
      saver->SaveTag(StreamTag("ICIF"));
      const Slot* slots = slots_.data() + position.firstSlot;
      // The slots are passed twice, first for the values and then for their channel data. An owned
      // value without a channel followed by a shared one gives IFSI, data, ENDL, IFNS, then IFSI,
      // OCHA, IFNS.
      for (size_t s = 0; s < position.slotCount; ++s) {
        if (slots[s].owned == nullptr) {
          saver->SaveTag(StreamTag("IFNS"));
          continue;
        }
        saver->SaveTag(StreamTag("IFSI"));
        slots[s].owned->SaveData(saver);
        saver->SaveTag(StreamTag("ENDL"));
      }
      for (size_t s = 0; s < position.slotCount; ++s) {
        if (slots[s].owned == nullptr) {
          saver->SaveTag(StreamTag("IFNS"));
          continue;
        }
        saver->SaveTag(StreamTag("IFSI"));
        if (slots[s].channel != nullptr) {
          saver->SaveTag(StreamTag("CHAC"));
          slots[s].channel->SaveChannelData(saver);
        } else {
          saver->SaveTag(StreamTag("OCHA"));
        }
      }
      saver->SaveTag(StreamTag("ENDI"));
    }
  }
}

Sample SaveFloor::Save(const MemoryState& memory) const {
  memory.BeforeSample();
  ZelFileSaver saver;
  SampleClock clock;
  // Opened inside the timed section, so that the room the saver takes for its buffer counts as
  // part of saving; closing it comes after the clock has stopped.
  saver.OpenMemory();
  Write(&saver);
  benchmark::DoNotOptimize(saver.GetBuffer());
  const Sample sample = clock.Stop();
  saver.CloseMemory();
  return sample;
}
