/*
 * Times the least work that loading a saved project can take. The constructor decodes the bytes
 * once, tells each item's kind from where the next one starts, and folds the items into distinct
 * runs (runs_) and their order (sequence_). Walk follows these over the same bytes; the
 * constructor calls it once too, so why_ stays empty only when the runs fit the stream. Load
 * gathers the group's value objects untimed, times Walk and the copying of those objects, then
 * adds the sample that CreationFloor takes for the class instances.
 */
#include "bench/LoadFloor.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "bench/BenchProject.h"
#include "bench/CreationFloor.h"
#include "interfacecreation/InstanceInfo.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/ItemTypes.h"
#include "interfacecreation/MemberInstance.h"
#include "tools/DumpSink.h"
#include "tools/StreamDecoder.h"

namespace {

constexpr uint64_t kTagBytes = 4;
constexpr uint64_t kSizeBytes = 8;
// Three bits hold the five kinds and the 29 above them a raw run's length: 10 raw bytes become 10
// << 3 | kRaw, which is 84.
constexpr uint32_t kKindBits = 3;
constexpr uint32_t kKindMask = (1u << kKindBits) - 1;

// Copies the word because items start at any offset, where reading through a cast pointer could be
// misaligned. The caller makes sure that four bytes are there.
uint32_t WordAt(const char* at) {
  uint32_t word = 0;
  std::memcpy(&word, at, sizeof(word));
  return word;
}

// The stream's numbers are little-endian, as the platform's (the build
// refuses another).
uint64_t SizeAt(const char* at) {
  uint64_t size = 0;
  std::memcpy(&size, at, sizeof(size));
  return size;
}

// One item the decoder found: where it starts, whether it has a tag, and
// its block's (or raw run's) size, -1 for a marker.
struct FoundItem {
  // Counted from the start of all saved bytes, not of the part that was decoded.
  uint64_t offset = 0;
  bool tagged = false;
  int64_t size = -1;
};

// Keeps the items of the stream, not the decoder's notes.
class ItemSink : public DumpSink {
 public:
  ItemSink(uint64_t base, std::vector<FoundItem>* items)
      : base_(base), items_(items) {}
  void Begin(StreamKind, uint64_t) override {}
  void Item(int, const DumpItem& item) override {
    // Such an item has no bytes for the walk to check, and its size of -1 would turn into a huge
    // unsigned number in the constructor.
    if (item.tag.empty() && item.size < 0) return;
    items_->push_back({base_ + item.offset, !item.tag.empty(), item.size});
  }
  void End(bool) override {}

 private:
  uint64_t base_;
  std::vector<FoundItem>* items_;
};

// Decodes the bytes [begin, end) of the saved project into items.
DecodeResult DecodePart(const std::vector<char>& bytes, size_t begin,
                        size_t end, const StoredDefinitions* groups,
                        std::vector<FoundItem>* items) {
  std::vector<char> part(bytes.begin() + static_cast<std::ptrdiff_t>(begin),
                         bytes.begin() + static_cast<std::ptrdiff_t>(end));
  ItemSink sink(begin, items);
  return DecodeStream(part, sink, false, groups);
}

// Copies the bytes out through room that stays in the caches.
void CopyOut(const char* from, uint64_t size, char* room, size_t roomSize) {
  // Each chunk overwrites the one before: 10000 bytes through a room of 4096 go as 4096, 4096 and
  // 1808.
  while (size > 0) {
    const size_t chunk = size < roomSize ? static_cast<size_t>(size) : roomSize;
    std::memcpy(room, from, chunk);
    from += chunk;
    size -= chunk;
  }
}

}  // namespace

LoadFloor::LoadFloor(const SavedProject& saved) : saved_(saved) {
  const std::vector<char>& bytes = saved.bytes;
  std::vector<FoundItem> items;
  const DecodeResult group =
      DecodePart(bytes, 0, saved.groupSize, nullptr, &items);
  // The class instances are decoded with the definitions found in the group, so the group has to
  // come first.
  const DecodeResult instances = DecodePart(
      bytes, saved.groupSize, bytes.size(), &group.definitions, &items);
  if (group.damaged || instances.damaged) {
    why_ = "the decoder found damage in the saved project";
    return;
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const FoundItem& a, const FoundItem& b) {
                     return a.offset < b.offset;
                   });

  // Each item's kind, by where the next one starts; a run ends before each
  // list of the channel ("ICIT") and each count ("ICIC": every class
  // instance starts with one), so that runs of one layout repeat.
  std::map<std::vector<uint64_t>, uint32_t> runIds;
  Run run;
  std::vector<uint64_t> key;
  // Stores a layout the first time it occurs and notes its number each time: layouts A, B, A give
  // two runs and the sequence 0, 1, 0. The number is taken before the run is added, so it is the
  // run's index in runs_.
  auto endRun = [&] {
    if (run.empty()) return;
    auto found = runIds.emplace(key, static_cast<uint32_t>(runs_.size()));
    if (found.second) runs_.push_back(run);
    sequence_.push_back(found.first->second);
    run.clear();
    key.clear();
  };
  const uint64_t total = bytes.size();
  uint64_t position = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const FoundItem& item = items[i];
    // Here position is the end of the item before, or of its header if that was a container.
    if (item.offset != position) {
      why_ = "the decoded items leave a gap or overlap at offset " +
             std::to_string(position);
      return;
    }
    const uint64_t next = i + 1 < items.size() ? items[i + 1].offset : total;
    Step step;
    Kind kind = kMarker;
    if (item.tagged) {
      step.tag = WordAt(&bytes[item.offset]);
      if (step.tag == WordAt("ICIT") || step.tag == WordAt("ICIC")) endRun();
      position += kTagBytes;
      if (item.size >= 0) {
        // With a tag at offset 100 and a size of 40, the block ends at 100 + 4 + 8 + 40 = 152. If
        // the next item starts at 112, it lies inside, so this is a container and only its header
        // is passed; if it starts at 152, the block is passed whole.
        const uint64_t blockEnd =
            position + kSizeBytes + static_cast<uint64_t>(item.size);
        kind = next < blockEnd ? kContainer : kBlock;
        position = kind == kContainer ? position + kSizeBytes : blockEnd;
      }
    } else {
      const uint64_t size = static_cast<uint64_t>(item.size);
      // An untagged item of size 20 at offset 50 is a bare block if the next starts at 78 and the
      // eight bytes at 50 hold 20; otherwise it is raw. The offsets are compared first, so the
      // size is read only where there is room for one.
      const bool bare = item.offset + kSizeBytes + size == next &&
                        SizeAt(&bytes[item.offset]) == size;
      kind = bare ? kBareBlock : kRaw;
      position += bare ? kSizeBytes + size : size;
      if (!bare) step.kindAndSize = static_cast<uint32_t>(size) << kKindBits;
    }
    step.kindAndSize |= kind;
    run.push_back(step);
    // Tag and kind fill one number, so equal keys mean equal steps. A block's size is not part of
    // it: blocks of different lengths still share a run, and Walk reads their sizes from the
    // stream.
    key.push_back(uint64_t{step.tag} << 32 | step.kindAndSize);
    ++itemCount_;
  }
  // No list or count follows the last run to end it.
  endRun();
  if (position != total) {
    why_ = "the decoded items end at offset " + std::to_string(position) +
           " of " + std::to_string(total);
    return;
  }
  if (Walk() != 0) why_ = "the walk over the saved bytes failed its checks";
}

uint64_t LoadFloor::Walk() const {
  const char* at = saved_.bytes.data();
  const char* const end = at + saved_.bytes.size();
  char room[4096];
  char* out = room;
  // Lets the address of the room escape, so that the compiler has to keep the copies into it.
  benchmark::DoNotOptimize(out);
  uint64_t failed = 0;
  for (const uint32_t id : sequence_) {
    for (const Step& step : runs_[id]) {
      const uint32_t kind = step.kindAndSize & kKindMask;
      if (kind != kBareBlock && kind != kRaw) {
        if (static_cast<uint64_t>(end - at) < kTagBytes ||
            WordAt(at) != step.tag) {
          // A failed step is counted and skipped without reading further, so the position never
          // passes the end.
          ++failed;
          continue;
        }
        at += kTagBytes;
        if (kind == kMarker) continue;
      }
      // Only a raw run has its length here; for the other kinds this is 0 and is replaced by the
      // size in the stream.
      uint64_t size = step.kindAndSize >> kKindBits;
      if (kind != kRaw) {
        if (static_cast<uint64_t>(end - at) < kSizeBytes) {
          ++failed;
          continue;
        }
        size = SizeAt(at);
        at += kSizeBytes;
      }
      if (size > static_cast<uint64_t>(end - at)) {
        ++failed;
        at = end;
        continue;
      }
      // The items inside follow as steps of their own and copy their bytes themselves; copying
      // here would count them twice.
      if (kind == kContainer) continue;
      CopyOut(at, size, out, sizeof(room));
      at += size;
    }
  }
  benchmark::ClobberMemory();
  return failed + (at != end ? 1 : 0);
}

Sample LoadFloor::Load(const BenchProject& project, int classInstances,
                       const MemoryState& memory) const {
  const CreationFloor creation(project);
  // What the group's objects are made from: each member's own value
  // object, and per template slot the value it shares or the one it copies.
  std::vector<MemberInstance*> memberValues;
  std::vector<std::vector<CreationFloor::Slot>> templates;
  InterfaceCreation* channel = project.Channel();
  for (int i = 0; i < channel->GetInterfaceCount(); ++i) {
    Interface* iface = channel->GetInterface(i);
    if (iface == nullptr) continue;
    for (int m = 0; m < iface->GetMemberCount(); ++m) {
      InterfaceMember* member = iface->GetMember(m);
      if (member != nullptr) {
        memberValues.push_back(member->GetInternalInstance());
      }
    }
  }
  for (int c = 0; c < channel->GetInterfaceClassCount(); ++c) {
    InterfaceCombination* combination = channel->GetInterfaceComb(c);
    for (int p = 0; p < combination->GetInterfaceCount(); ++p) {
      Interface* iface = combination->GetInterface(p);
      if (iface == nullptr) continue;
      const int templateNr = combination->GetInternalInstanceNr(p);
      std::vector<CreationFloor::Slot> slots;
      for (int m = 0; m < iface->GetMemberCount(); ++m) {
        InterfaceMember* member = iface->GetMember(m);
        CreationFloor::Slot slot;
        // A shared slot points to the member's one value, while any other is copied from the
        // template's own instance. A missing member leaves an empty slot, so that slot numbers
        // stay member numbers.
        if (member != nullptr && member->GetEnvType() == kEnvShared) {
          slot.shared = member->GetInternalInstance();
          slot.ownership = kOwnershipShared;
        } else if (member != nullptr) {
          slot.cloned = iface->GetInstanceInterfaceMember(templateNr, m);
          slot.ownership = kOwnershipOwned;
        }
        slots.push_back(slot);
      }
      templates.push_back(std::move(slots));
    }
  }
  // Room for what is kept, made before the clock starts, as the creation
  // floor makes it.
  std::vector<std::unique_ptr<InterfaceMember>> members;
  members.reserve(memberValues.size());
  std::vector<MemberInstance*> copies;
  copies.reserve(memberValues.size() + templates.size() * kMembersPerInterface);
  // Sized once and never grown, since interfaceList keeps pointers into it.
  std::vector<InstanceInfo> records(templates.size());
  std::vector<InstanceInfo*> interfaceList;
  interfaceList.reserve(templates.size());
  // Comes after all the setup, so that memory the setup freed is dealt with before the clock
  // starts.
  memory.BeforeSample();

  SampleClock clock;
  const uint64_t failed = Walk();
  for (MemberInstance* value : memberValues) {
    members.push_back(std::make_unique<InterfaceMember>());
    if (value != nullptr) copies.push_back(value->Clone());
  }
  for (size_t t = 0; t < templates.size(); ++t) {
    InstanceInfo& info = records[t];
    CreationFloor::WriteRecord(templates[t], &info, &copies);
    info.interfaceInstanceNr = static_cast<int32_t>(interfaceList.size());
    interfaceList.push_back(&info);
  }
  const Sample group = clock.Stop();
  // Uses the walk's answer, so that its checks cannot be dropped as dead code.
  benchmark::DoNotOptimize(failed);
  const Sample made = creation.Make(classInstances, false, memory);

  // Deleted only after both samples, so that the time leaves it out and Make cannot reuse the
  // memory of these copies.
  for (MemberInstance* copy : copies) delete copy;
  return group + made;
}
