#include "brindle/InterfaceRegistry.h"

#include <gtest/gtest.h>

#include <new>

#include "testing/AllocationCounter.h"
#include "testing/HostTest.h"

namespace {

// The host library cannot make real interfaces or combinations, so these
// tests register stand-in addresses. The registry only calls through a
// registered object when it indexes or searches by GUID, and each case
// below unregisters an object before the next registration would index it.
template <typename T>
T* StandIn(int& storage) {
  return reinterpret_cast<T*>(&storage);
}

using RegistryTest = HostTest;

TEST_F(RegistryTest, InterfaceIdsAreNeverReused) {
  int a = 0;
  int b = 0;
  Interface* first = StandIn<Interface>(a);
  Interface* second = StandIn<Interface>(b);
  InterfaceRegistry& reg = *registry();

  EXPECT_EQ(reg.RegisterInterface(nullptr), -1);
  EXPECT_EQ(reg.RegisterInterface(first), 0);
  EXPECT_EQ(reg.RegisterInterface(first), 0);  // already registered
  EXPECT_EQ(reg.GetInterfaceById(0), first);
  reg.UnregisterInterface(first);
  reg.UnregisterInterface(first);
  reg.UnregisterInterface(nullptr);
  EXPECT_EQ(reg.GetInterfaceById(0), nullptr);
  EXPECT_EQ(reg.GetRegisteredInterfaceCount(), 0);

  EXPECT_EQ(reg.RegisterInterface(first), 1);
  reg.UnregisterInterface(first);
  EXPECT_EQ(reg.RegisterInterface(second), 2);
  EXPECT_EQ(reg.GetInterfaceById(2), second);
  EXPECT_EQ(reg.GetRegisteredInterfaceCount(), 1);
  for (int id : {-1, 0, 1, 3, 1 << 30}) {
    EXPECT_EQ(reg.GetInterfaceById(id), nullptr) << id;
  }
  EXPECT_EQ(reg.FindLoadedInterface(nullptr), nullptr);
  EXPECT_EQ(reg.ResolveInterface(nullptr), nullptr);
  reg.UnregisterInterface(second);
}

TEST_F(RegistryTest, CombinationIdsAreNeverReused) {
  int a = 0;
  InterfaceCombination* combination = StandIn<InterfaceCombination>(a);
  InterfaceRegistry& reg = *registry();

  EXPECT_EQ(reg.RegisterInterfaceComb(nullptr), -1);
  EXPECT_EQ(reg.RegisterInterfaceComb(combination), 0);
  EXPECT_EQ(reg.GetInterfaceCombById(0), combination);
  reg.UnregisterInterfaceComb(combination);
  reg.UnregisterInterfaceComb(combination);
  EXPECT_EQ(reg.GetInterfaceCombById(0), nullptr);
  EXPECT_EQ(reg.RegisterInterfaceComb(combination), 1);
  EXPECT_EQ(reg.GetRegisteredCombinationCount(), 1);
  EXPECT_EQ(reg.GetInterfaceCombById(-1), nullptr);
  EXPECT_EQ(reg.GetInterfaceCombById(2), nullptr);
  EXPECT_EQ(reg.FindInterfaceComb(nullptr), nullptr);
  reg.UnregisterInterfaceComb(combination);
  // Interfaces are numbered apart from combinations.
  int b = 0;
  EXPECT_EQ(reg.RegisterInterface(StandIn<Interface>(b)), 0);
  reg.UnregisterInterface(StandIn<Interface>(b));
}

// A registration that runs out of memory registers nothing: an object the
// registry kept by id but could not find by address would stay behind when
// it unregisters.
TEST_F(RegistryTest, ARegistrationCutShortByMemoryRegistersNothing) {
  int storage = 0;
  struct Kind {
    const char* name;
    int (*reg)(InterfaceRegistry&, int&);
    void (*unregister)(InterfaceRegistry&, int&);
    bool (*heldById)(InterfaceRegistry&, int id);
  } kinds[] = {
      {"interface",
       [](InterfaceRegistry& r, int& s) {
         return r.RegisterInterface(StandIn<Interface>(s));
       },
       [](InterfaceRegistry& r, int& s) {
         r.UnregisterInterface(StandIn<Interface>(s));
       },
       [](InterfaceRegistry& r, int id) {
         return r.GetInterfaceById(id) != nullptr;
       }},
      {"combination",
       [](InterfaceRegistry& r, int& s) {
         return r.RegisterInterfaceComb(StandIn<InterfaceCombination>(s));
       },
       [](InterfaceRegistry& r, int& s) {
         r.UnregisterInterfaceComb(StandIn<InterfaceCombination>(s));
       },
       [](InterfaceRegistry& r, int id) {
         return r.GetInterfaceCombById(id) != nullptr;
       }},
  };
  for (const Kind& kind : kinds) {
    for (size_t failing = 1;; ++failing) {
      InterfaceRegistry reg;
      AllocationCounter::FailAllocation(failing);
      bool registered = true;
      try {
        kind.reg(reg, storage);
      } catch (const std::bad_alloc&) {
        registered = false;
      }
      const bool failed = AllocationCounter::FailureHappened();
      AllocationCounter::FailAllocation(0);
      EXPECT_EQ(kind.heldById(reg, 0), registered)
          << kind.name << ", allocation " << failing;
      kind.unregister(reg, storage);
      EXPECT_FALSE(kind.heldById(reg, 0))
          << kind.name << ", allocation " << failing;
      if (!failed) break;
    }
  }
}

TEST_F(RegistryTest, ClassInstanceEntries) {
  int a = 0;
  ClassInstance* instance = StandIn<ClassInstance>(a);
  InterfaceRegistry& reg = *registry();

  EXPECT_EQ(reg.RegisterClassInstance(4, 0, instance), 0);
  EXPECT_EQ(reg.RegisterClassInstance(4, 1, nullptr), 1);
  ClassInstanceEntry* entry = reg.GetClassInstanceEntry(0);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->combinationId, 4);
  EXPECT_EQ(entry->instanceIndex, 0);
  EXPECT_EQ(entry->classInstance, instance);
  EXPECT_EQ(reg.GetRegisteredClassInstanceCount(), 2);

  reg.UnregisterClassInstance(0, true);
  EXPECT_TRUE(reg.GetLastUnregisterFlag());
  EXPECT_EQ(reg.GetClassInstanceEntry(0), nullptr);
  reg.UnregisterClassInstance(0, false);
  EXPECT_FALSE(reg.GetLastUnregisterFlag());
  reg.UnregisterClassInstance(-3, false);
  reg.UnregisterClassInstance(99, false);
  EXPECT_EQ(reg.GetRegisteredClassInstanceCount(), 1);

  // Entries stay where they are while others are added.
  ClassInstanceEntry* second = reg.GetClassInstanceEntry(1);
  for (int i = 0; i < 1000; ++i) {
    reg.RegisterClassInstance(5, i, nullptr);
  }
  EXPECT_EQ(reg.GetClassInstanceEntry(1), second);
  EXPECT_EQ(second->instanceIndex, 1);
  EXPECT_EQ(reg.RegisterClassInstance(6, 0, nullptr), 1002);
  for (int number : {-1, 1003}) {
    EXPECT_EQ(reg.GetClassInstanceEntry(number), nullptr) << number;
  }
}

// An entry block is made ahead of the numbers it will hold: what its memory
// held before is never taken for a registration. Fresh memory here holds
// ones, as a flag that says "registered" would.
// The count of registered class instances is checked against the entries
// in debug builds: an entry a caller unregisters behind the registry's back
// (callers hold pointers to entries) stops the count's next answer.
TEST_F(RegistryTest, TheCountOfEntriesIsCheckedAgainstTheEntries) {
  InterfaceRegistry reg;
  for (int i = 0; i < 3; ++i) reg.RegisterClassInstance(4, i, nullptr);
  reg.GetClassInstanceEntry(1)->registered = false;
  EXPECT_DEBUG_DEATH(reg.GetRegisteredClassInstanceCount(),
                     "an index disagrees");
}

TEST_F(RegistryTest, NumbersNotYetGivenHaveNoEntry) {
  InterfaceRegistry reg;
  AllocationCounter::FillFreshMemory(0x01);
  EXPECT_EQ(reg.RegisterClassInstance(4, 0, nullptr), 0);
  EXPECT_EQ(reg.RegisterClassInstance(4, 1, nullptr), 1);
  AllocationCounter::FillFreshMemory(0);
  for (int number : {2, 3, 1023, 1024}) {
    EXPECT_EQ(reg.GetClassInstanceEntry(number), nullptr) << number;
    reg.UnregisterClassInstance(number, false);
  }
  EXPECT_EQ(reg.GetRegisteredClassInstanceCount(), 2);
  ClassInstanceEntry* second = reg.GetClassInstanceEntry(1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->combinationId, 4);
  EXPECT_EQ(second->instanceIndex, 1);
  EXPECT_EQ(reg.RegisterClassInstance(5, 2, nullptr), 2);
  ASSERT_NE(reg.GetClassInstanceEntry(2), nullptr);
  EXPECT_EQ(reg.GetClassInstanceEntry(2)->combinationId, 5);
}

// Each operation counts only the calls made to it: the lookup inside
// CreateCacheLink is not a ResolveInterface call.
TEST_F(RegistryTest, EveryOperationIsCounted) {
  InterfaceRegistry& reg = *registry();
  ClassDef classDef;
  int a = 0;
  InterfaceCacheLink* link = StandIn<InterfaceCacheLink>(a);
  reg.RegisterInterface(nullptr);
  reg.UnregisterInterface(nullptr);
  reg.FindLoadedInterface(nullptr);
  reg.GetInterfaceById(0);
  reg.RegisterInterfaceComb(nullptr);
  reg.UnregisterInterfaceComb(nullptr);
  reg.FindInterfaceComb(&classDef);
  reg.GetInterfaceCombById(0);
  reg.RegisterClassInstance(0, 0, nullptr);
  reg.GetClassInstanceEntry(0);
  reg.UnregisterClassInstance(0, false);
  reg.CreateCacheLink(InterfaceDef(), link, 0);
  reg.ResolveInterface(nullptr);
  reg.SetLoadingGroup(nullptr, GUID{});
  reg.SetFunctionMemberIndex(nullptr, 0);
  reg.NoteClassMemberAccess(0, 0, 0);
  reg.NoteCacheMiss(0, 0);
  for (int op = 0; op < InterfaceRegistry::kOperationCount; ++op) {
    EXPECT_EQ(reg.GetCallCount(static_cast<InterfaceRegistry::Operation>(op)),
              1)
        << "operation " << op;
  }
  EXPECT_EQ(reg.GetTotalCallCount(), InterfaceRegistry::kOperationCount);
  reg.ResetCallCounts();
  EXPECT_EQ(reg.GetTotalCallCount(), 0);
}

TEST_F(RegistryTest, RecordsWhatItIsTold) {
  InterfaceRegistry& reg = *registry();
  const GUID groupGuid = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  reg.SetLoadingGroup("group.zcg", groupGuid);
  EXPECT_EQ(reg.GetLoadingGroupFileName(), "group.zcg");
  EXPECT_EQ(reg.GetLoadingGroupGuid(), groupGuid);
  reg.SetLoadingGroup(nullptr, GUID{});
  EXPECT_EQ(reg.GetLoadingGroupFileName(), "");

  int a = 0;
  IItemFunction* function = StandIn<IItemFunction>(a);
  reg.SetFunctionMemberIndex(function, 12);
  EXPECT_EQ(reg.GetLastFunctionMember(), function);
  EXPECT_EQ(reg.GetLastFunctionMemberIndex(), 12);
}

}  // namespace
