/*
 * Checks when the cache of a member answers by itself, when it goes back to the registry, and when
 * it has to forget. The fixture gives one class instance a value through a combination, and
 * ClassInstanceValue fetches that value without the cache, as the answer to compare with. The
 * registry's call counts tell a hit from a miss, since a hit makes no registry call and a miss is
 * noted once. The later tests destroy or replace cached objects and check that no old pointer is
 * handed out.
 */
#include "interfacecreation/InterfaceMemberCacheManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interfacecreation/IItemValue.h"
#include "interfacecreation/InstanceInfo.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/ItemTypes.h"
#include "testing/AllocationCounter.h"
#include "testing/ModuleTest.h"

namespace {

// An interface with a value member, held by a combination that has one
// class instance.
class InterfaceMemberCacheManagerTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    iface_ = AddInterface();
    member_ = iface_->AddNewMember(kItemValuePerInstance);
    combination_ = AddCombinationHolding(iface_);
    instanceNr_ = combination_->CreateInstance(&classInstance_);
    // GetItem answers null for a negative number, so without a valid one the tests would fail for
    // the wrong reason.
    ASSERT_GE(instanceNr_, 0);
    classInstance_.SetInstanceNr(instanceNr_);
  }

  // The class instance's value, as the combination gives it.
  MemberInstance* ClassInstanceValue() {
    return combination_->GetInstanceInterfaceMember(iface_->GetUniqueId(), 0,
                                                    0);
  }

  InterfaceMemberCacheManager* cache() {
    return member_->GetMemberCacheManager();
  }

  Interface* iface_ = nullptr;
  InterfaceMember* member_ = nullptr;
  InterfaceCombination* combination_ = nullptr;
  TestClassInstance classInstance_;
  int instanceNr_ = -1;
};

TEST_F(InterfaceMemberCacheManagerTest, NegativeNumberAsksNoRegistry) {
  const int callsBefore = registry()->GetTotalCallCount();
  EXPECT_EQ(cache()->GetItem(kClassTypeValue, -1), nullptr);
  EXPECT_EQ(registry()->GetTotalCallCount(), callsBefore);
}

TEST_F(InterfaceMemberCacheManagerTest, HitNeedsNoRegistryAndNoAllocation) {
  MemberInstance* expected = ClassInstanceValue();
  ASSERT_NE(expected, nullptr);
  // This first question is the miss that fills the entry; the counts are taken after it, so that
  // they cover the hit alone.
  EXPECT_EQ(cache()->GetItem(kClassTypeValue, instanceNr_), expected);

  const int callsBefore = registry()->GetTotalCallCount();
  const size_t allocationsBefore = AllocationCounter::Now().allocations;
  MemberInstance* hit = cache()->GetItem(kClassTypeValue, instanceNr_);
  const size_t allocations =
      AllocationCounter::Now().allocations - allocationsBefore;
  EXPECT_EQ(hit, expected);
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(registry()->GetTotalCallCount(), callsBefore);

  // The zero above means something only if the counter sees what the
  // module's library allocates (on Windows each DLL binds its own operator
  // new): a new member is made there.
  const size_t missBefore = AllocationCounter::Now().allocations;
  ASSERT_NE(iface_->AddNewMember(kItemValuePerInstance), nullptr);
  EXPECT_GT(AllocationCounter::Now().allocations, missBefore);
}

TEST_F(InterfaceMemberCacheManagerTest, UpdateInvalidatesTheCachedValue) {
  ASSERT_EQ(cache()->GetItem(kClassTypeValue, instanceNr_),
            ClassInstanceValue());
  // Changes the default object, which the update of member 0 then carries over to the instances of
  // this combination.
  static_cast<IItemValue*>(member_->GetInternalInstance())->SetValue(3.0f);
  iface_->UpdateInstances(0, combination_->GetUniqueId());

  registry()->ResetCallCounts();
  auto* fresh =
      static_cast<IItemValue*>(cache()->GetItem(kClassTypeValue, instanceNr_));
  // One noted miss shows that the update dropped the entry. A stale entry would have been returned
  // without any registry call.
  EXPECT_EQ(registry()->GetCallCount(InterfaceRegistry::kNoteCacheMiss), 1);
  EXPECT_EQ(fresh, ClassInstanceValue());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetValue(), 3.0f);
}

TEST_F(InterfaceMemberCacheManagerTest, RemovedInstanceIsNoLongerCached) {
  ASSERT_NE(cache()->GetItem(kClassTypeValue, instanceNr_), nullptr);
  combination_->RemoveInstance(0, false);
  // Null needs two things: the cached pointer is dropped, and the long way no longer finds a value
  // under this number.
  EXPECT_EQ(cache()->GetItem(kClassTypeValue, instanceNr_), nullptr);
}

// The other instance has a registry entry and a combination, but that combination does not hold
// iface_, so the lookup ends at HasInterface. Both attempts note a miss because a null result is
// not cached.
TEST_F(InterfaceMemberCacheManagerTest, OtherCombinationFindsNothingTwice) {
  Interface* otherInterface = AddInterface();
  otherInterface->AddNewMember(kItemValuePerInstance);
  TestClassInstance other;
  other.SetInstanceNr(
      AddCombinationHolding(otherInterface)->CreateInstance(&other));
  ASSERT_GE(other.GetInstanceNr(0), 0);

  for (int attempt = 0; attempt < 2; ++attempt) {
    registry()->ResetCallCounts();
    EXPECT_EQ(cache()->GetItem(kClassTypeValue, other.GetInstanceNr(0)),
              nullptr);
    EXPECT_EQ(registry()->GetCallCount(InterfaceRegistry::kNoteCacheMiss), 1)
        << "attempt " << attempt;
  }
}

TEST_F(InterfaceMemberCacheManagerTest, WrongClassTypeFindsNothing) {
  // The first question fails on the member's type, the second because no instance has that number.
  // GetItem reports neither; only GetItemInternalItem writes messages.
  EXPECT_EQ(cache()->GetItem(kClassTypeVector, instanceNr_), nullptr);
  EXPECT_EQ(cache()->GetItem(kClassTypeValue, instanceNr_ + 100), nullptr);
  EXPECT_TRUE(engine()->errorMessage.GetMessages().empty());

  member_->SetName("speed");
  EXPECT_EQ(cache()->GetItemInternalItem(kClassTypeVector), nullptr);
  EXPECT_EQ(Lines(engine()->errorMessage),
            (std::vector<std::string>{"!=itemType 3", "!=itemType 2",
                                      "!=itemType speed"}));
  EXPECT_EQ(cache()->GetItemInternalItem(kClassTypeValue),
            member_->GetInternalInstance());
}

TEST_F(InterfaceMemberCacheManagerTest, ManagerWithoutMemberAnswersNull) {
  InterfaceMemberCacheManager orphan;
  EXPECT_EQ(orphan.GetInterfaceMember(), nullptr);
  registry()->ResetCallCounts();
  EXPECT_EQ(orphan.GetItem(kClassTypeValue, instanceNr_), nullptr);
  EXPECT_EQ(orphan.GetItemTheLongWay(kClassTypeValue, instanceNr_), nullptr);
  // The miss is noted before anything is looked up.
  EXPECT_EQ(registry()->GetCallCount(InterfaceRegistry::kNoteCacheMiss), 2);
  EXPECT_EQ(orphan.GetItemInternalItem(kClassTypeValue), nullptr);
  EXPECT_EQ(Texts(engine()->errorMessage),
            std::vector<std::string>{"interfaceMember_==NULL"});

  // Here the manager has a member but the member has no interface, so the lookup stops before an
  // interface id is needed.
  InterfaceMember memberWithoutInterface;
  EXPECT_EQ(memberWithoutInterface.GetMemberCacheManager()->GetItem(
                kClassTypeValue, instanceNr_),
            nullptr);
}

TEST_F(InterfaceMemberCacheManagerTest, ForgettingEntriesKeepsTheValues) {
  MemberInstance* value = cache()->GetItem(kClassTypeValue, instanceNr_);
  ASSERT_NE(value, nullptr);
  InterfaceMemberCacheManager copy(*cache());
  EXPECT_EQ(copy.GetInterfaceMember(), member_);

  // Resetting drops pointers, not objects: the copy, the cache and the combination still give the
  // same value afterwards.
  cache()->ResetItems();
  cache()->InvalidateItem(instanceNr_ + 1000);  // past the end: nothing
  EXPECT_EQ(copy.GetItem(kClassTypeValue, instanceNr_), value);
  EXPECT_EQ(cache()->GetItem(kClassTypeValue, instanceNr_), value);
  EXPECT_EQ(ClassInstanceValue(), value);
}

TEST_F(InterfaceMemberCacheManagerTest, SharedMemberGivesItsDefault) {
  InterfaceMember* shared = iface_->AddNewMember(kItemVectorShared);
  // The member was added after the combination took the interface, so the existing owners are
  // updated before the value is asked for.
  iface_->UpdateInstances(shared->GetMemberIndexNr(), kEveryOwner);
  // A shared member has one object for all instances, so the cache holds the member's default
  // itself.
  EXPECT_EQ(
      shared->GetMemberCacheManager()->GetItem(kClassTypeVector, instanceNr_),
      shared->GetInternalInstance());
}

TEST_F(InterfaceMemberCacheManagerTest, ClassTypeChangeForgetsCachedValues) {
  InterfaceMember* shared = iface_->AddNewMember(kItemValueShared);
  iface_->UpdateInstances(shared->GetMemberIndexNr(), kEveryOwner);
  InterfaceMemberCacheManager* sharedCache = shared->GetMemberCacheManager();
  ASSERT_EQ(sharedCache->GetItem(kClassTypeValue, instanceNr_),
            shared->GetInternalInstance());

  shared->SetClassType(kClassTypeVector);  // destroys the cached object
  // Had the entry stayed, this would return the destroyed object, because a hit does not compare
  // types. With the entry gone, the long way finds a vector member where a value was asked for and
  // gives null.
  EXPECT_EQ(sharedCache->GetItem(kClassTypeValue, instanceNr_), nullptr);
  // The instances need the new default object before the vector can be found.
  iface_->UpdateInstances(shared->GetMemberIndexNr(), kEveryOwner);
  EXPECT_EQ(sharedCache->GetItem(kClassTypeVector, instanceNr_),
            shared->GetInternalInstance());
}

TEST_F(InterfaceMemberCacheManagerTest, TemplateUpdateForgetsSharedValues) {
  InterfaceMember* perCombination =
      iface_->AddNewMember(kItemTextPerCombination);
  const int memberNr = perCombination->GetMemberIndexNr();
  iface_->UpdateInstances(memberNr, kEveryOwner);
  InterfaceMemberCacheManager* textCache =
      perCombination->GetMemberCacheManager();
  const int templateNr = 0;  // made when the combination took the interface
  MemberInstance* templateObject =
      iface_->GetInstanceInterfaceMember(templateNr, memberNr);
  ASSERT_NE(templateObject, nullptr);
  // For a per-combination member the instance's value is the template's object, so the cache now
  // points at something the interface owns and can replace.
  ASSERT_EQ(textCache->GetItem(kClassTypeText, instanceNr_), templateObject);

  iface_->UpdateInstance(templateNr, memberNr);  // destroys templateObject
  // The entry is gone and the combination has not yet taken over the new template object, so there
  // is nothing to find until UpdateInstances runs.
  EXPECT_EQ(textCache->GetItem(kClassTypeText, instanceNr_), nullptr);
  iface_->UpdateInstances(memberNr, combination_->GetUniqueId());
  EXPECT_EQ(textCache->GetItem(kClassTypeText, instanceNr_),
            iface_->GetInstanceInterfaceMember(templateNr, memberNr));
}

}  // namespace
