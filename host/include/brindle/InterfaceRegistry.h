// The interface registry service of the engine (GetServiceByGuid with
// kInterfaceRegistryServiceGuid). It numbers the interfaces, combinations
// and class instances of all loaded channel groups and finds them again by
// number or GUID. Lookups by unique id or class instance number are one
// array access; lookups by GUID are hash lookups, so loading a channel does
// not grow quadratically with its interfaces. Numbers are never reused.
//
// It reaches interfaces and combinations only through their virtual
// operations, so the host library never links against the module. It keeps
// plain pointers to what is registered: an object must unregister before it
// is destroyed, while it still answers its GUID. Unregistering twice is
// harmless.
//
// Every operation counts its calls, so that tests can assert that a path
// makes no registry call.
#ifndef BRINDLE_INTERFACEREGISTRY_H_
#define BRINDLE_INTERFACEREGISTRY_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "brindle/BrindleExport.h"
#include "brindle/Platform.h"
#include "interfacecreation/ClassDef.h"
#include "interfacecreation/InterfaceDef.h"

class ClassInstance;
class IItemFunction;
class Interface;
class InterfaceCacheLink;
class InterfaceCombination;

// The registry's entry for a class instance: its combination's unique id
// and its index in that combination come first, as callers rely on.
struct ClassInstanceEntry {
  int32_t combinationId;
  int32_t instanceIndex;
  ClassInstance* classInstance;
  bool registered;
};
// Other modules read the first two fields by layout.
static_assert(offsetof(ClassInstanceEntry, combinationId) == 0 &&
                  offsetof(ClassInstanceEntry, instanceIndex) == 4,
              "ClassInstanceEntry starts with two 32-bit integers");

class BRINDLE_API InterfaceRegistry final {
 public:
  enum Operation {
    kRegisterInterface,
    kUnregisterInterface,
    kFindLoadedInterface,
    kGetInterfaceById,
    kRegisterInterfaceComb,
    kUnregisterInterfaceComb,
    kFindInterfaceComb,
    kGetInterfaceCombById,
    kRegisterClassInstance,
    kGetClassInstanceEntry,
    kUnregisterClassInstance,
    kCreateCacheLink,
    kResolveInterface,
    kSetLoadingGroup,
    kSetFunctionMemberIndex,
    kNoteClassMemberAccess,
    kNoteCacheMiss,
    kOperationCount
  };

  InterfaceRegistry();
  InterfaceRegistry(const InterfaceRegistry&) = delete;
  InterfaceRegistry& operator=(const InterfaceRegistry&) = delete;
  // Not virtual: the registry's operations start at slot 0, as the module
  // counts them; the engine destroys it through its own type (final).
  ~InterfaceRegistry();

  // The registry's operations, in this order.
  virtual int RegisterInterface(Interface* iface);     // 0
  virtual void UnregisterInterface(Interface* iface);  // 1
  // A registered interface whose interface GUID is def->interfaceGuid (the
  // channel GUID is not compared), or null.
  virtual Interface* FindLoadedInterface(InterfaceDef* def);                // 2
  virtual Interface* GetInterfaceById(int uniqueId);                        // 3
  virtual int RegisterInterfaceComb(InterfaceCombination* combination);     // 4
  virtual void UnregisterInterfaceComb(InterfaceCombination* combination);  // 5
  // A registered combination whose class GUID is def->classGuid, or null.
  virtual InterfaceCombination* FindInterfaceComb(ClassDef* def);          // 6
  virtual InterfaceCombination* GetInterfaceCombById(int uniqueId);        // 7
  virtual int RegisterClassInstance(int combinationId, int instanceIndex,  // 8
                                    ClassInstance* classInstance);
  // The entry of a registered class instance number, or null.
  virtual ClassInstanceEntry* GetClassInstanceEntry(int instanceNr);  // 9
  virtual void UnregisterClassInstance(int instanceNr, bool flag);    // 10
  // Attaches the link through Interface::CreateCacheLink of the interface
  // the def names; when there is none the link stays detached.
  virtual void CreateCacheLink(InterfaceDef def,
                               InterfaceCacheLink* link,  // 11
                               int memberNr);
  // The registered interface the def names: the one with the same interface
  // GUID, preferring one whose channel GUID matches too; or null.
  virtual Interface* ResolveInterface(InterfaceDef* def);  // 12
  virtual void SetLoadingGroup(const char* groupFileName,
                               GUID groupGuid);  // 13
  virtual void SetFunctionMemberIndex(IItemFunction* function,
                                      int index);  // 14
  virtual void NoteClassMemberAccess(int interfaceUniqueId,
                                     int instanceIndex,  // 15
                                     int memberNr);
  virtual void NoteCacheMiss(int classType, int instanceNr);  // 16

  // Call counters.
  int GetCallCount(Operation operation) const;
  int GetTotalCallCount() const;
  void ResetCallCounts();

  // What the last SetLoadingGroup and SetFunctionMemberIndex calls were
  // given, and the flag of the last UnregisterClassInstance.
  const std::string& GetLoadingGroupFileName() const {
    return loadingGroupFileName_;
  }
  GUID GetLoadingGroupGuid() const { return loadingGroupGuid_; }
  IItemFunction* GetLastFunctionMember() const { return lastFunction_; }
  int GetLastFunctionMemberIndex() const { return lastFunctionIndex_; }
  bool GetLastUnregisterFlag() const { return lastUnregisterFlag_; }

  // How often a GUID index was rebuilt from the GUIDs of every registered
  // object (see GuidIndex), for tests that check a load settles it in
  // linear time.
  int GetGuidIndexRebuildCount() const { return guidIndexRebuilds_; }

  // Numbers of registered objects.
  int GetRegisteredInterfaceCount() const;
  int GetRegisteredCombinationCount() const;
  int GetRegisteredClassInstanceCount() const;

 private:
  // A GUID index over objects whose GUID can change after registration: a
  // loader replaces it right after asking FindLoadedInterface or
  // FindInterfaceComb for the stored GUID. Entries are checked against the
  // object's current GUID when they are used; the most recently registered
  // objects stay "pending" and are searched directly until the next
  // registration, which indexes them under their GUID then. A load usually
  // fills the object registered just before it; when, by the next use of
  // the index (or by the time a pending object is unregistered), no pending
  // object has taken a new GUID, an older one may have, and the index is
  // rebuilt from the current GUIDs. A load's objects settle the watch
  // without a rebuild, also those a load destroys again (copies), so a load
  // settles the index in linear total time.
  struct GuidIndex {
    std::unordered_map<GUID, std::vector<int>, GuidHash> byGuid;
    std::vector<int> pending;
    bool watching = false;
    std::vector<GUID> pendingGuidsWhenWatched;
  };

  void Count(Operation operation) { ++callCounts_[operation]; }
  GUID CurrentInterfaceGuid(int id) const;
  GUID CurrentCombinationGuid(int id) const;

  // Which of the two GUID indexes an operation works on.
  enum class Kind { kInterface, kCombination };
  bool IsRegistered(Kind kind, int id) const;
  GUID CurrentGuid(Kind kind, int id) const;
  GuidIndex& IndexOf(Kind kind);
  // Indexes the pending ids under their current GUIDs.
  void IndexPending(Kind kind);
  // Notes the pending objects' GUIDs before a loader may replace one.
  void Watch(Kind kind);
  // Ends a watch: rebuilds the index unless a pending object took the new
  // GUID.
  void SettleWatch(Kind kind);
  // Ends a watch while a pending object that leaves can still be asked for
  // its GUID: it is usually the one that took the new GUID, and once it is
  // gone only a rebuild could tell that no other object did.
  void SettleBeforeLeaving(Kind kind, int id);
  // The registered interface a def names, without counting a call.
  Interface* Resolve(const InterfaceDef& def);
  // The registered ids whose current GUID is `guid`, indexed ones first,
  // then pending ones. Index entries whose object is gone are dropped, and
  // those whose GUID changed are moved under the new GUID.
  std::vector<int> FindCandidates(Kind kind, const GUID& guid);

  std::vector<Interface*> interfaces_;
  std::unordered_map<Interface*, int> interfaceIds_;
  GuidIndex interfaceIndex_;
  std::vector<InterfaceCombination*> combinations_;
  std::unordered_map<InterfaceCombination*, int> combinationIds_;
  GuidIndex combinationIndex_;
  // The class instances' entries by number, in blocks of kEntriesPerBlock
  // that never move (callers keep pointers to entries); a number finds its
  // entry by a shift and a mask. A block is made whole when its first number
  // is given, every entry unregistered; only numbers given are looked up.
  static constexpr int kEntryBlockBits = 10;
  static constexpr size_t kEntriesPerBlock = size_t{1} << kEntryBlockBits;
  ClassInstanceEntry* EntryOf(int instanceNr) {
    if (instanceNr < 0 ||
        static_cast<size_t>(instanceNr) >= classInstanceCount_) {
      return nullptr;
    }
    const size_t nr = static_cast<size_t>(instanceNr);
    return &entryBlocks_[nr >> kEntryBlockBits][nr & (kEntriesPerBlock - 1)];
  }
  std::vector<std::unique_ptr<ClassInstanceEntry[]>> entryBlocks_;
  size_t classInstanceCount_ = 0;
  int registeredClassInstances_ = 0;
  // The same entry found by a pass over the blocks, and the registered ones
  // counted, for the debug builds' check of the blocks.
  const ClassInstanceEntry* WalkToEntry(int instanceNr) const;
  int CountRegisteredEntries() const;

  int callCounts_[kOperationCount] = {};
  int guidIndexRebuilds_ = 0;
  std::string loadingGroupFileName_;
  GUID loadingGroupGuid_ = {};
  IItemFunction* lastFunction_ = nullptr;
  int lastFunctionIndex_ = -1;
  bool lastUnregisterFlag_ = false;
};

#endif  // BRINDLE_INTERFACEREGISTRY_H_
