/*
 * Numbers interfaces, combinations and class instances, and finds the first two by address, number
 * or GUID. A number is a position in a list that keeps its slots, so unregistering leaves a null
 * there and the number is not given again. GUIDs are read from the live objects and may change
 * after registration, so the GUID index is treated as a hint: a new id waits in a pending list
 * until the next registration files it, and lookups check each indexed id against its object. A
 * lookup that precedes a GUID assignment starts a watch, which the next registration or search of
 * that kind settles, rebuilding the index if needed.
 */
#include "brindle/InterfaceRegistry.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "brindle/Invariant.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"

namespace {

// What an entry holds before its number is given.
constexpr ClassInstanceEntry kNoEntry = {-1, -1, nullptr, false};

// Makes room for one more element, growing as push_back would, so that the
// push_back that follows cannot fail.
template <typename T>
void ReserveOneMore(std::vector<T>& list) {
  // Doubling keeps the total copying in proportion to the final size, where reserving exactly one
  // more would reallocate on every call. An empty list without room gets 8 places, and a full list
  // of 8 goes to 16.
  if (list.size() == list.capacity()) {
    list.reserve(list.empty() ? 8 : 2 * list.size());
  }
}

}  // namespace

InterfaceRegistry::InterfaceRegistry() = default;

InterfaceRegistry::~InterfaceRegistry() = default;

// Returns the existing id when the address is already registered, and -1 for null. The new object
// is not asked for its GUID here: its id goes to the pending list, and the GUID is first read by a
// later search, watch or registration.
int InterfaceRegistry::RegisterInterface(Interface* iface) {
  Count(kRegisterInterface);
  if (iface == nullptr) {
    return -1;
  }
  auto known = interfaceIds_.find(iface);
  if (known != interfaceIds_.end()) {
    BRINDLE_INDEX_CHECK(interfaces_[static_cast<size_t>(known->second)] ==
                        iface);
    return known->second;
  }
  // The order matters: settling a watch compares the pending objects with the GUIDs noted for
  // them, and indexing empties the pending list, which would destroy that evidence.
  SettleWatch(Kind::kInterface);
  IndexPending(Kind::kInterface);
  const int id = static_cast<int>(interfaces_.size());
  // Registered in the three lists at once or, when an allocation fails,
  // in none: an object the id map misses could not unregister.
  ReserveOneMore(interfaces_);
  ReserveOneMore(interfaceIndex_.pending);
  // The last step that can fail. The two lists already have their room, so once the map accepts
  // the address the lists follow.
  interfaceIds_.emplace(iface, id);
  interfaces_.push_back(iface);
  interfaceIndex_.pending.push_back(id);
  return id;
}

// Does nothing for an address that is not registered, so a repeated call does no harm. The id may
// stay behind in the GUID index or the pending list; both are read through IsRegistered, which
// skips it once its slot is null.
void InterfaceRegistry::UnregisterInterface(Interface* iface) {
  Count(kUnregisterInterface);
  auto known = interfaceIds_.find(iface);
  if (known == interfaceIds_.end()) {
    return;
  }
  BRINDLE_INDEX_CHECK(interfaces_[static_cast<size_t>(known->second)] == iface);
  // Has to come before the slot is cleared, since it may read the object's GUID through that slot.
  SettleBeforeLeaving(Kind::kInterface, known->second);
  interfaces_[static_cast<size_t>(known->second)] = nullptr;
  interfaceIds_.erase(known);
}

Interface* InterfaceRegistry::FindLoadedInterface(InterfaceDef* def) {
  Count(kFindLoadedInterface);
  if (def == nullptr) {
    return nullptr;
  }
  // Searched before the watch starts, because the search settles any earlier watch. When several
  // interfaces share the GUID the first candidate wins, and a pending one comes last.
  const std::vector<int> ids =
      FindCandidates(Kind::kInterface, def->interfaceGuid);
  // The caller is about to give some interface the GUID it asked for.
  Watch(Kind::kInterface);
  return ids.empty() ? nullptr : interfaces_[static_cast<size_t>(ids.front())];
}

Interface* InterfaceRegistry::GetInterfaceById(int uniqueId) {
  Count(kGetInterfaceById);
  if (uniqueId < 0 || static_cast<size_t>(uniqueId) >= interfaces_.size()) {
    return nullptr;
  }
  return interfaces_[static_cast<size_t>(uniqueId)];
}

// Works as RegisterInterface does, with its own list, map and index, so the same id can stand for
// an interface and for a combination.
int InterfaceRegistry::RegisterInterfaceComb(
    InterfaceCombination* combination) {
  Count(kRegisterInterfaceComb);
  if (combination == nullptr) {
    return -1;
  }
  auto known = combinationIds_.find(combination);
  if (known != combinationIds_.end()) {
    BRINDLE_INDEX_CHECK(combinations_[static_cast<size_t>(known->second)] ==
                        combination);
    return known->second;
  }
  SettleWatch(Kind::kCombination);
  IndexPending(Kind::kCombination);
  const int id = static_cast<int>(combinations_.size());
  // Registered in the three lists at once or, when an allocation fails,
  // in none: an object the id map misses could not unregister.
  ReserveOneMore(combinations_);
  ReserveOneMore(combinationIndex_.pending);
  combinationIds_.emplace(combination, id);
  combinations_.push_back(combination);
  combinationIndex_.pending.push_back(id);
  return id;
}

void InterfaceRegistry::UnregisterInterfaceComb(
    InterfaceCombination* combination) {
  Count(kUnregisterInterfaceComb);
  auto known = combinationIds_.find(combination);
  if (known == combinationIds_.end()) {
    return;
  }
  BRINDLE_INDEX_CHECK(combinations_[static_cast<size_t>(known->second)] ==
                      combination);
  // Reads the combination's GUID through its slot, so the slot is cleared afterwards.
  SettleBeforeLeaving(Kind::kCombination, known->second);
  combinations_[static_cast<size_t>(known->second)] = nullptr;
  combinationIds_.erase(known);
}

InterfaceCombination* InterfaceRegistry::FindInterfaceComb(ClassDef* def) {
  Count(kFindInterfaceComb);
  if (def == nullptr) {
    return nullptr;
  }
  const std::vector<int> ids =
      FindCandidates(Kind::kCombination, def->classGuid);
  // The caller is about to give some combination the GUID it asked for.
  Watch(Kind::kCombination);
  return ids.empty() ? nullptr
                     : combinations_[static_cast<size_t>(ids.front())];
}

InterfaceCombination* InterfaceRegistry::GetInterfaceCombById(int uniqueId) {
  Count(kGetInterfaceCombById);
  if (uniqueId < 0 || static_cast<size_t>(uniqueId) >= combinations_.size()) {
    return nullptr;
  }
  return combinations_[static_cast<size_t>(uniqueId)];
}

// Numbers run upward from 0 and are not reused. Entries live in separately allocated blocks, so
// growing the block list moves the pointers to the blocks but not the entries, and a pointer from
// GetClassInstanceEntry stays valid. The count is raised last, so a failed allocation leaves the
// numbering as it was.
int InterfaceRegistry::RegisterClassInstance(int combinationId,
                                             int instanceIndex,
                                             ClassInstance* classInstance) {
  Count(kRegisterClassInstance);
  // The mask gives the remainder only while the block size is a power of two. Slot 0 means that
  // there is no block yet or that the last one is full.
  const size_t slot = classInstanceCount_ & (kEntriesPerBlock - 1);
  if (slot == 0) {
    // A block is made ahead of the numbers it will hold: each entry starts
    // as no registration, whatever the memory held before.
    entryBlocks_.reserve(entryBlocks_.size() + 1);
    std::unique_ptr<ClassInstanceEntry[]> block(
        new ClassInstanceEntry[kEntriesPerBlock]);
    std::fill_n(block.get(), kEntriesPerBlock, kNoEntry);
    entryBlocks_.push_back(std::move(block));
  }
  const int number = static_cast<int>(classInstanceCount_);
  ClassInstanceEntry& entry = entryBlocks_.back()[slot];
  assert(!entry.registered);
  entry = ClassInstanceEntry{combinationId, instanceIndex, classInstance, true};
  ++classInstanceCount_;
  ++registeredClassInstances_;
  return number;
}

// Answers null for a number not yet given and for an entry already let go. The pointer leads into
// the registry's own storage, so a caller that changes `registered` itself puts the running count
// out of step.
ClassInstanceEntry* InterfaceRegistry::GetClassInstanceEntry(int instanceNr) {
  Count(kGetClassInstanceEntry);
  ClassInstanceEntry* entry = EntryOf(instanceNr);
  BRINDLE_INDEX_CHECK(entry == WalkToEntry(instanceNr));
  return entry != nullptr && entry->registered ? entry : nullptr;
}

void InterfaceRegistry::UnregisterClassInstance(int instanceNr, bool flag) {
  Count(kUnregisterClassInstance);
  lastUnregisterFlag_ = flag;
  ClassInstanceEntry* entry = EntryOf(instanceNr);
  // Testing `registered` keeps a second call for the same number from lowering the count twice.
  // The flag above is recorded even when the number has no entry.
  if (entry != nullptr && entry->registered) {
    entry->registered = false;
    entry->classInstance = nullptr;
    --registeredClassInstances_;
  }
}

void InterfaceRegistry::CreateCacheLink(InterfaceDef def,
                                        InterfaceCacheLink* link,
                                        int memberNr) {
  Count(kCreateCacheLink);
  if (link == nullptr) {
    return;
  }
  // Goes through Resolve, which starts no watch, unlike FindLoadedInterface. When nothing is found
  // the link is left as it was.
  Interface* iface = Resolve(def);
  if (iface != nullptr) {
    iface->CreateCacheLink(link, memberNr);
  }
}

Interface* InterfaceRegistry::ResolveInterface(InterfaceDef* def) {
  Count(kResolveInterface);
  return def != nullptr ? Resolve(*def) : nullptr;
}

// Prefers a candidate whose creation GUID matches too, and otherwise settles for the first with
// the right interface GUID. With candidates 3 and 7, where 7 alone matches both, the answer is 7;
// if neither matches both, it is 3.
Interface* InterfaceRegistry::Resolve(const InterfaceDef& def) {
  const std::vector<int> ids =
      FindCandidates(Kind::kInterface, def.interfaceGuid);
  for (int id : ids) {
    Interface* iface = interfaces_[static_cast<size_t>(id)];
    // No null check is needed, as FindCandidates returns ids of registered objects.
    if (iface->GetInterfaceDef().interfaceCreationGuid ==
        def.interfaceCreationGuid) {
      return iface;
    }
  }
  return ids.empty() ? nullptr : interfaces_[static_cast<size_t>(ids.front())];
}

void InterfaceRegistry::SetLoadingGroup(const char* groupFileName,
                                        GUID groupGuid) {
  Count(kSetLoadingGroup);
  loadingGroupFileName_ = groupFileName != nullptr ? groupFileName : "";
  loadingGroupGuid_ = groupGuid;
}

void InterfaceRegistry::SetFunctionMemberIndex(IItemFunction* function,
                                               int index) {
  Count(kSetFunctionMemberIndex);
  lastFunction_ = function;
  lastFunctionIndex_ = index;
}

void InterfaceRegistry::NoteClassMemberAccess(int, int, int) {
  Count(kNoteClassMemberAccess);
}

void InterfaceRegistry::NoteCacheMiss(int, int) { Count(kNoteCacheMiss); }

int InterfaceRegistry::GetCallCount(Operation operation) const {
  // The value indexes an array, so one cast from an out-of-range number is answered with 0.
  if (operation < 0 || operation >= kOperationCount) {
    return 0;
  }
  return callCounts_[operation];
}

int InterfaceRegistry::GetTotalCallCount() const {
  int total = 0;
  for (int count : callCounts_) {
    total += count;
  }
  return total;
}

void InterfaceRegistry::ResetCallCounts() {
  for (int& count : callCounts_) {
    count = 0;
  }
}

// The map's size is the answer because the list also keeps the null slots of interfaces that have
// left.
int InterfaceRegistry::GetRegisteredInterfaceCount() const {
  BRINDLE_INDEX_CHECK(interfaceIds_.size() ==
                      static_cast<size_t>(std::count_if(
                          interfaces_.begin(), interfaces_.end(),
                          [](Interface* iface) { return iface != nullptr; })));
  return static_cast<int>(interfaceIds_.size());
}

int InterfaceRegistry::GetRegisteredCombinationCount() const {
  BRINDLE_INDEX_CHECK(
      combinationIds_.size() ==
      static_cast<size_t>(std::count_if(
          combinations_.begin(), combinations_.end(),
          [](InterfaceCombination* comb) { return comb != nullptr; })));
  return static_cast<int>(combinationIds_.size());
}

int InterfaceRegistry::GetRegisteredClassInstanceCount() const {
  BRINDLE_INDEX_CHECK(registeredClassInstances_ == CountRegisteredEntries());
  return registeredClassInstances_;
}

// Reaches an entry block by block, as a slow second opinion on EntryOf. Numbers past the count but
// inside the last block give null, although memory for them exists.
const ClassInstanceEntry* InterfaceRegistry::WalkToEntry(int instanceNr) const {
  if (instanceNr < 0) return nullptr;
  size_t first = 0;
  for (const auto& block : entryBlocks_) {
    const size_t nr = static_cast<size_t>(instanceNr);
    if (nr < first + kEntriesPerBlock) {
      return nr < classInstanceCount_ ? &block[nr - first] : nullptr;
    }
    first += kEntriesPerBlock;
  }
  return nullptr;
}

// Recounts from the entries themselves. The -1 for an entry let go that still holds an instance
// cannot equal the running count, so the check in GetRegisteredClassInstanceCount fails for that
// as well.
int InterfaceRegistry::CountRegisteredEntries() const {
  int registered = 0;
  for (size_t nr = 0; nr < classInstanceCount_; ++nr) {
    const ClassInstanceEntry& entry =
        entryBlocks_[nr / kEntriesPerBlock][nr % kEntriesPerBlock];
    // An entry let go holds no class instance.
    if (entry.registered) {
      ++registered;
    } else if (entry.classInstance != nullptr) {
      return -1;
    }
  }
  return registered;
}

// The slot must not be null; callers test IsRegistered first, or pass an id that is still
// registered. The object is asked each time, as its GUID may have changed.
GUID InterfaceRegistry::CurrentInterfaceGuid(int id) const {
  return interfaces_[static_cast<size_t>(id)]->GetInterfaceDef().interfaceGuid;
}

GUID InterfaceRegistry::CurrentCombinationGuid(int id) const {
  return combinations_[static_cast<size_t>(id)]->GetClassDef().classGuid;
}

bool InterfaceRegistry::IsRegistered(Kind kind, int id) const {
  return kind == Kind::kInterface
             ? interfaces_[static_cast<size_t>(id)] != nullptr
             : combinations_[static_cast<size_t>(id)] != nullptr;
}

GUID InterfaceRegistry::CurrentGuid(Kind kind, int id) const {
  return kind == Kind::kInterface ? CurrentInterfaceGuid(id)
                                  : CurrentCombinationGuid(id);
}

InterfaceRegistry::GuidIndex& InterfaceRegistry::IndexOf(Kind kind) {
  return kind == Kind::kInterface ? interfaceIndex_ : combinationIndex_;
}

// Files the pending ids under the GUIDs their objects have now and drops those that have left. The
// list is cleared last, so an allocation that fails on the way does not lose an id.
void InterfaceRegistry::IndexPending(Kind kind) {
  GuidIndex& index = IndexOf(kind);
  for (int id : index.pending) {
    if (IsRegistered(kind, id)) {
      index.byGuid[CurrentGuid(kind, id)].push_back(id);
    }
  }
  index.pending.clear();
}

void InterfaceRegistry::Watch(Kind kind) {
  GuidIndex& index = IndexOf(kind);
  // The watch starts only once the GUIDs are noted in full.
  std::vector<GUID> guids;
  guids.reserve(index.pending.size());
  for (int id : index.pending) {
    // An id that has left still gets a place, so that both lists match position by position.
    // SettleWatch skips it, so the filler is not compared.
    guids.push_back(IsRegistered(kind, id) ? CurrentGuid(kind, id) : GUID{});
  }
  index.pendingGuidsWhenWatched.swap(guids);
  index.watching = true;
}

// Decides whether the assignment awaited since the last lookup could have upset the index. If a
// pending object's GUID changed, that accounts for it, and as pending ids are not in the index
// yet, nothing needs repair. Otherwise an indexed object may have taken the GUID while filed under
// its old one, where a search of the new GUID's bucket would miss it, so the index is rebuilt from
// the current GUIDs.
void InterfaceRegistry::SettleWatch(Kind kind) {
  GuidIndex& index = IndexOf(kind);
  if (!index.watching) {
    return;
  }
  // The pending list stands still while a watch lasts; should it not have,
  // the index is rebuilt.
  const bool pendingMoved = BRINDLE_NEVER(
      index.pendingGuidsWhenWatched.size() != index.pending.size());
  for (size_t i = 0; !pendingMoved && i < index.pending.size(); ++i) {
    const int id = index.pending[i];
    if (IsRegistered(kind, id) &&
        CurrentGuid(kind, id) != index.pendingGuidsWhenWatched[i]) {
      index.watching = false;
      return;
    }
  }
  // Made whole before it replaces the index: a rebuild cut short by an
  // allocation that fails leaves the watch for the next use.
  std::unordered_map<GUID, std::vector<int>, GuidHash> rebuilt;
  const size_t count =
      kind == Kind::kInterface ? interfaces_.size() : combinations_.size();
  for (size_t id = 0; id < count; ++id) {
    const int number = static_cast<int>(id);
    // Pending ids stay out of the rebuilt index. IndexPending files them later, and an id present
    // in both places would be found twice.
    const bool pending = std::find(index.pending.begin(), index.pending.end(),
                                   number) != index.pending.end();
    if (!pending && IsRegistered(kind, number)) {
      rebuilt[CurrentGuid(kind, number)].push_back(number);
    }
  }
  index.byGuid.swap(rebuilt);
  index.watching = false;
  ++guidIndexRebuilds_;
}

// Ends the watch when the object leaving is the pending one whose GUID changed. Once its slot is
// null SettleWatch could no longer see that change and would rebuild for nothing. In other cases
// the watch stays for the next use to settle.
void InterfaceRegistry::SettleBeforeLeaving(Kind kind, int id) {
  // Called as an object is destroyed: nothing here may allocate.
  GuidIndex& index = IndexOf(kind);
  if (!index.watching) return;
  // The next use rebuilds the index should the pending list have moved.
  if (BRINDLE_NEVER(index.pendingGuidsWhenWatched.size() !=
                    index.pending.size())) {
    return;
  }
  for (size_t i = 0; i < index.pending.size(); ++i) {
    if (index.pending[i] == id &&
        CurrentGuid(kind, id) != index.pendingGuidsWhenWatched[i]) {
      index.watching = false;
      return;
    }
  }
}

// Returns the registered ids whose objects have this GUID now, and tidies the bucket on the way.
// If the bucket for A holds 2, 5 and 9, where 5 has left and 9 now has GUID B, the result is 2,
// the bucket shrinks to 2, and 9 is filed under B.
std::vector<int> InterfaceRegistry::FindCandidates(Kind kind,
                                                   const GUID& guid) {
  SettleWatch(kind);
  GuidIndex& index = IndexOf(kind);
  std::vector<int> found;
  std::vector<std::pair<GUID, int>> moved;
  auto bucket = index.byGuid.find(guid);
  if (bucket != index.byGuid.end()) {
    std::vector<int>& ids = bucket->second;
    size_t kept = 0;
    for (int id : ids) {
      if (!IsRegistered(kind, id)) {
        continue;
      }
      const GUID current = CurrentGuid(kind, id);
      if (current == guid) {
        found.push_back(id);
        ids[kept++] = id;
      } else {
        // Set aside until the bucket is finished with: inserting into the map now could rehash it
        // and invalidate `bucket`, which the erase below still needs.
        moved.emplace_back(current, id);
      }
    }
    ids.resize(kept);
    if (ids.empty()) {
      index.byGuid.erase(bucket);
    }
  }
  for (const auto& entry : moved) {
    index.byGuid[entry.first].push_back(entry.second);
  }
  // Pending ids are not in the index, so they are compared one by one and cannot repeat an id
  // found above.
  for (int id : index.pending) {
    if (IsRegistered(kind, id) && CurrentGuid(kind, id) == guid) {
      found.push_back(id);
    }
  }
  return found;
}
