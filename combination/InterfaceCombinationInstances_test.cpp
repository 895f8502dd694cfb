/*
 * Tests the class instances of a combination against a real channel, its interfaces and the
 * registry. The fixture builds a combination with a gap between two interfaces, and the tests make
 * class instances in it, then compare what the combination, the interfaces, the registry and the
 * member caches report for the same instance. Instances are addressed by index in the combination
 * and by number in the registry and the caches, so many tests go from one to the other. The last
 * test uses a channel type of its own that makes a class instance while another is being made.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "brindle/ChannelType.h"
#include "brindle/Zel_Channel.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/IItemValue.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCacheLink.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/InterfaceMemberCacheManager.h"
#include "interfacecreation/ItemTypes.h"
#include "interfacecreation/MemberInstance.h"
#include "testing/ModuleTest.h"

namespace {

constexpr int kValuePerInstance = 1;  // item types
constexpr int kTextPerCombination = 5;

// Answers null for null and for a member instance of another type, so the result can only be used
// directly where a value member is known to exist.
IItemValue* AsValue(MemberInstance* value) {
  return dynamic_cast<IItemValue*>(value);
}

// A combination of the fixture's channel with interface A at position 0, an
// empty position 1 and interface B at position 2; A and B each hold one
// per-instance value member.
class ClassInstancesTest : public ModuleTest {
 protected:
  void SetUp() override {
    // The base fixture goes first because channel_ is used right after it.
    ModuleTest::SetUp();
    channel_->CreateNewInterfaceComb();
    combination_ = channel_->GetInterfaceComb(0);
    a_ = AddValueInterface(0);
    // Going straight to position 2 while only 0 is filled leaves position 1 empty, the gap several
    // tests rely on.
    b_ = AddValueInterface(2);
  }

  Interface* AddValueInterface(int position) {
    Interface* iface = AddInterface();
    iface->AddNewMember(kValuePerInstance);
    InterfaceDef def = iface->GetInterfaceDef();
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(combination_->AddInterface(&def, position));
    return iface;
  }

  // Makes a class instance and answers its index.
  int NewClassInstance(TestClassInstance* instance) {
    // CreateInstance returns the number; storing it in the instance lets tests read it back with
    // GetInstanceNr.
    instance->SetInstanceNr(combination_->CreateInstance(instance));
    // Takes the last slot as the new one, which holds as long as the record was appended. The
    // tests here make all their instances before they remove one.
    return combination_->GetInstanceCount() - 1;
  }

  // Reads member 0 through the combination, so each call also counts as a class member access in
  // the registry.
  MemberInstance* ValueOf(Interface* iface, int instanceIndex) {
    return combination_->GetInstanceInterfaceMember(iface->GetUniqueId(),
                                                    instanceIndex, 0);
  }

  InterfaceCombination* combination_ = nullptr;
  Interface* a_ = nullptr;
  Interface* b_ = nullptr;
};

TEST_F(ClassInstancesTest, ClassInstanceSkipsTheEmptyPosition) {
  TestClassInstance instance;
  int instanceNr = combination_->CreateInstance(&instance);

  ASSERT_GE(instanceNr, 0);
  EXPECT_EQ(combination_->GetInstanceCount(), 1);
  ClassInstanceEntry* entry = registry()->GetClassInstanceEntry(instanceNr);
  ASSERT_NE(entry, nullptr);
  // The combination id and the index together lead from a registered number back to the record,
  // the way loading a class instance finds it.
  EXPECT_EQ(entry->combinationId, combination_->GetUniqueId());
  EXPECT_EQ(entry->instanceIndex, 0);
  EXPECT_EQ(entry->classInstance, &instance);

  int aNr = combination_->GetInterfaceInstanceNr(0, 0);
  int bNr = combination_->GetInterfaceInstanceNr(2, 0);
  ASSERT_GE(aNr, 0);
  ASSERT_GE(bNr, 0);
  // The class instance has an instance of its own, not the number of the internal one it was made
  // from.
  EXPECT_NE(aNr, combination_->GetInternalInstanceNr(0));
  EXPECT_EQ(combination_->GetInterfaceInstanceNr(1, 0), -1);
  EXPECT_EQ(combination_->GetInterfaceInstanceNrById(a_->GetUniqueId(), 0),
            aNr);
  EXPECT_EQ(combination_->GetInterfaceInstanceNrById(b_->GetUniqueId(), 0),
            bNr);

  // Per-instance members: the class instance owns its own copies.
  MemberInstance* value = ValueOf(a_, 0);
  ASSERT_NE(value, nullptr);
  // The way through the record and the direct way through the interface must end at the same
  // object.
  EXPECT_EQ(value, a_->GetInstanceInterfaceMember(aNr, 0));
  EXPECT_NE(value, a_->GetInstanceInterfaceMember(
                       combination_->GetInternalInstanceNr(0), 0));
}

TEST_F(ClassInstancesTest, BothNumberGettersAgreeEverywhere) {
  TestClassInstance first;
  TestClassInstance second;
  NewClassInstance(&first);
  NewClassInstance(&second);
  // Empties slot 0 but leaves the record at index 1 where it is.
  combination_->RemoveInstance(0, false);

  // Index -1 lies before the list, 0 is emptied, 1 is live, and 2 and 3 are past the end.
  // Positions run from -1 to 4 around the valid 0 to 2.
  for (int index = -1; index <= 3; ++index) {
    for (int position = -1; position <= 4; ++position) {
      int nr = combination_->GetInterfaceInstanceNr(position, index);
      EXPECT_EQ(nr, combination_->GetInstanceInterfaceNr(index, position))
          << "position " << position << ", index " << index;
      // Of the 30 pairs only index 1 with position 0 or 2 has an interface instance; the other 28
      // must give -1.
      if (index != 1 || (position != 0 && position != 2)) {
        EXPECT_EQ(nr, -1) << "position " << position << ", index " << index;
      }
    }
  }
}

TEST_F(ClassInstancesTest, LookupsOfInterfacesNotHeld) {
  // Registered like the others but never added to the combination, so its id is valid and still
  // not found there.
  Interface* stranger = AddInterface();
  stranger->AddNewMember(kValuePerInstance);
  TestClassInstance instance;
  NewClassInstance(&instance);
  // Drops the calls counted so far, so that the total below covers this test's lookups alone.
  registry()->ResetCallCounts();

  EXPECT_EQ(
      combination_->GetInterfaceInstanceNrById(stranger->GetUniqueId(), 0), -1);
  EXPECT_EQ(ValueOf(stranger, 0), nullptr);
  EXPECT_EQ(ValueOf(a_, 5), nullptr);
  EXPECT_EQ(ValueOf(a_, -1), nullptr);
  EXPECT_EQ(combination_->GetInstanceInterfaceMember(a_->GetUniqueId(), 0, 9),
            nullptr);
  // The registry hears of every lookup, found or not.
  EXPECT_EQ(registry()->GetCallCount(InterfaceRegistry::kNoteClassMemberAccess),
            4);
}

TEST_F(ClassInstancesTest, AddInterfaceGivesExistingClassInstancesAnInstance) {
  TestClassInstance instances[2];
  // Both class instances exist before the interface is added, so CreateInstance cannot have given
  // them an instance of it.
  for (TestClassInstance& instance : instances) NewClassInstance(&instance);
  Interface* shared = AddInterface();
  shared->AddNewMember(kTextPerCombination);
  InterfaceDef def = shared->GetInterfaceDef();

  ASSERT_TRUE(combination_->AddInterface(&def, -1));
  int position = 0;
  // With -1 the test does not choose the position, so it is searched for by pointer.
  while (position < combination_->GetInterfaceCount() &&
         combination_->GetInterface(position) != shared) {
    ++position;
  }

  MemberInstance* templateValue = shared->GetInstanceInterfaceMember(
      combination_->GetInternalInstanceNr(position), 0);
  ASSERT_NE(templateValue, nullptr);
  for (int index = 0; index < 2; ++index) {
    EXPECT_GE(combination_->GetInterfaceInstanceNr(position, index), 0);
    // Made from the new internal instance: a per-combination member shares
    // the template's very object.
    EXPECT_EQ(ValueOf(shared, index), templateValue) << index;
  }
}

TEST_F(ClassInstancesTest, RemoveInstance) {
  TestClassInstance kept;
  TestClassInstance removed;
  NewClassInstance(&kept);
  NewClassInstance(&removed);
  // Read before the removal, because the record that holds these numbers is gone afterwards.
  int aNr = combination_->GetInterfaceInstanceNr(0, 1);
  int bNr = combination_->GetInterfaceInstanceNr(2, 1);

  combination_->RemoveInstance(1, true);

  // The slot is emptied and not erased, so the count stays 2.
  EXPECT_EQ(combination_->GetInstanceCount(), 2);
  EXPECT_EQ(ValueOf(a_, 1), nullptr);
  // Asks the interfaces directly: a lookup through the combination would give null for the missing
  // record even if the interface instances were left behind.
  EXPECT_EQ(a_->GetInstanceInterfaceMember(aNr, 0), nullptr);
  EXPECT_EQ(b_->GetInstanceInterfaceMember(bNr, 0), nullptr);
  EXPECT_EQ(registry()->GetClassInstanceEntry(removed.GetInstanceNr(-1)),
            nullptr);
  // The flag given to RemoveInstance reaches the registry unchanged.
  EXPECT_TRUE(registry()->GetLastUnregisterFlag());
  EXPECT_NE(ValueOf(a_, 0), nullptr);

  // Indexes holding no record: nothing changes, the list does not grow.
  for (int index : {1, -1, 2, 50}) {
    // Index 1 was emptied above, -1 lies before the list, 2 is the first past its end and 50 is
    // far beyond it.
    combination_->RemoveInstance(index, false);
    EXPECT_EQ(combination_->GetInstanceCount(), 2) << index;
  }
  EXPECT_NE(ValueOf(a_, 0), nullptr);
  // Only the kept instance is left: RemoveInstance goes to the registry only when it finds a
  // record.
  EXPECT_EQ(registry()->GetRegisteredClassInstanceCount(), 1);
}

TEST_F(ClassInstancesTest, UpdatesRebuildClassInstancesOnly) {
  TestClassInstance instances[2];
  for (TestClassInstance& instance : instances) NewClassInstance(&instance);
  IItemValue* templateValue = AsValue(a_->GetInstanceInterfaceMember(
      combination_->GetInternalInstanceNr(0), 0));
  ASSERT_NE(templateValue, nullptr);
  // The template gets 7 and the class instances get 5, so a change to either side shows. After an
  // update the member's own default is expected, not the template's 7.
  templateValue->SetValue(7.0f);
  const float defaultValue =
      AsValue(a_->GetMember(0)->GetInternalInstance())->GetValue();
  auto setClassValues = [&](float value) {
    for (int index = 0; index < 2; ++index) {
      // Looked up anew on each call, since an update can destroy the old value object and a kept
      // pointer would dangle.
      AsValue(ValueOf(a_, index))->SetValue(value);
    }
  };

  setClassValues(5.0f);
  // Only index 1 is rebuilt; index 0 must keep its 5.
  combination_->UpdateInstance(1, a_->GetUniqueId(), 0);
  EXPECT_EQ(AsValue(ValueOf(a_, 0))->GetValue(), 5.0f);
  EXPECT_EQ(AsValue(ValueOf(a_, 1))->GetValue(), defaultValue);

  // Index 1 holds the default by now, so both are set to 5 again before the update of the whole
  // position.
  setClassValues(5.0f);
  combination_->UpdateInstances(0, 0);
  for (int index = 0; index < 2; ++index) {
    EXPECT_EQ(AsValue(ValueOf(a_, index))->GetValue(), defaultValue) << index;
  }
  // The internal instance is left alone.
  EXPECT_EQ(
      a_->GetInstanceInterfaceMember(combination_->GetInternalInstanceNr(0), 0),
      templateValue);
  EXPECT_EQ(templateValue->GetValue(), 7.0f);

  // Positions, indexes and ids without an entry do nothing.
  setClassValues(5.0f);
  // Position 1 is the empty one and 9 lies past the end. Below, index 5 has no record and id -1
  // matches no interface. Any rebuild by mistake would replace the 5 just set.
  combination_->UpdateInstances(1, 0);
  combination_->UpdateInstances(9, 0);
  combination_->UpdateInstance(5, a_->GetUniqueId(), 0);
  combination_->UpdateInstance(0, -1, 0);
  for (int index = 0; index < 2; ++index) {
    EXPECT_EQ(AsValue(ValueOf(a_, index))->GetValue(), 5.0f) << index;
  }
}

TEST_F(ClassInstancesTest, CacheLinkFindsTheClassInstanceValue) {
  TestClassInstance instance;
  NewClassInstance(&instance);
  InterfaceDef def = a_->GetInterfaceDef();
  InterfaceCacheLink link;

  // The link starts from the class instance and the definition, without an index, and must arrive
  // at the object the combination finds for index 0.
  EXPECT_EQ(link.GetClassMemberInstance(kClassTypeValue, &instance, &def, 0),
            ValueOf(a_, 0));
  link.ReleaseFromInterface();
}

TEST_F(ClassInstancesTest, ChannelCreateInstance) {
  TestClassInstance instance;
  channel_->CreateNewInterfaceComb();
  // After this, position 1 has no combination, so the loop covers a position before the list, a
  // removed one and one past the end.
  channel_->RemoveInterfaceCombination(1);
  for (int position : {-1, 1, 2}) {
    channel_->CreateInstance(position, &instance);
  }
  EXPECT_EQ(registry()->GetRegisteredClassInstanceCount(), 0);

  // The same instance works at position 0, so the calls above failed because of their positions.
  channel_->CreateInstance(0, &instance);
  EXPECT_EQ(combination_->GetInstanceCount(), 1);
  EXPECT_EQ(registry()->GetRegisteredClassInstanceCount(), 1);
}

// The instance AddInterface makes for an existing class instance carries
// the class instance's number, as those CreateInstance makes do: the
// member caches hold values under that number and forget a value that an
// update or a removal destroys.
TEST_F(ClassInstancesTest, InstancesAddedToClassInstancesCarryTheirNumber) {
  TestClassInstance instance;
  NewClassInstance(&instance);
  const int instanceNr = instance.GetInstanceNr(-1);
  Interface* added = AddInterface();
  InterfaceMember* member = added->AddNewMember(kValuePerInstance);
  InterfaceDef def = added->GetInterfaceDef();
  ASSERT_TRUE(combination_->AddInterface(&def, -1));
  int position = 0;
  while (combination_->GetInterface(position) != added) ++position;
  InterfaceMemberCacheManager* cache = member->GetMemberCacheManager();
  ASSERT_NE(ValueOf(added, 0), nullptr);
  // The cache is asked by class type and number, so this only succeeds if the added interface
  // instance was made with the class instance's number.
  ASSERT_EQ(cache->GetItem(kClassTypeValue, instanceNr), ValueOf(added, 0));

  combination_->UpdateInstances(position, 0);
  // Reset after the update, so that only the cache lookup that follows is counted.
  registry()->ResetCallCounts();
  EXPECT_EQ(cache->GetItem(kClassTypeValue, instanceNr), ValueOf(added, 0));
  // One miss shows that the cache had forgotten the old value and fetched the rebuilt one. No miss
  // would mean it still held the destroyed object.
  EXPECT_EQ(registry()->GetCallCount(InterfaceRegistry::kNoteCacheMiss), 1);

  combination_->RemoveInstance(0, false);
  EXPECT_EQ(cache->GetItem(kClassTypeValue, instanceNr), nullptr);
}

// Lookups by unique id answer for the id an interface has now: one that
// was registered anew after HasInterface noted its position is not found
// under its old id.
TEST_F(ClassInstancesTest, LookupsByIdFollowAnInterfaceRegisteredAnew) {
  TestClassInstance instance;
  NewClassInstance(&instance);
  const int oldId = a_->GetUniqueId();
  const int aNr = combination_->GetInterfaceInstanceNr(0, 0);
  // Makes the combination note the position for the old id, which the lookups below must not fall
  // back on.
  ASSERT_TRUE(combination_->HasInterface(oldId));
  a_->Release();
  a_->Initialize();
  // With an unchanged id the checks below would prove nothing.
  ASSERT_NE(a_->GetUniqueId(), oldId);

  EXPECT_EQ(combination_->GetInterfaceInstanceNrById(oldId, 0), -1);
  EXPECT_EQ(combination_->GetInstanceInterfaceMember(oldId, 0, 0), nullptr);
  // The position and the record are untouched by the new id, so the interface instance number is
  // the same as before.
  EXPECT_EQ(combination_->GetInterfaceInstanceNrById(a_->GetUniqueId(), 0),
            aNr);
}

// A channel of a holding module that makes a class instance of a
// combination as it loads: copying it into a new class instance's channel
// member makes a class instance while the first is still being made.
class MakesAClassInstanceWhenLoaded : public Zel_Channel {
 public:
  static constexpr GUID kType = {
      0x6A0C51D2,
      0x33B1,
      0x4C0E,
      {0x9F, 0x21, 0x5B, 0x7D, 0x02, 0xC4, 0x8E, 0x13}};
  // The combination that gets the nested instance; null turns the nesting off. It is static
  // because the channel is made through Create, which takes no arguments.
  static InterfaceCombination* into;
  // Held by pointer so that each instance keeps its address when the vector grows, since
  // CreateInstance passes that address to the registry.
  static std::vector<std::unique_ptr<TestClassInstance>> made;

  static Zel_Channel* Create() { return new MakesAClassInstanceWhenLoaded(); }
  bool LoadChannel(ZelFileLoader& loader, Zel_ChannelGroup* group) override {
    if (!Zel_Channel::LoadChannel(loader, group)) return false;
    if (into != nullptr) {
      made.push_back(std::make_unique<TestClassInstance>());
      made.back()->SetInstanceNr(into->CreateInstance(made.back().get()));
    }
    return true;
  }
};
InterfaceCombination* MakesAClassInstanceWhenLoaded::into = nullptr;
std::vector<std::unique_ptr<TestClassInstance>>
    MakesAClassInstanceWhenLoaded::made;

TEST_F(ClassInstancesTest,
       ClassInstanceMadeWhileAnotherIsMadeGetsAllItsValues) {
  ChannelType type;
  type.typeGuid = MakesAClassInstanceWhenLoaded::kType;
  // Registered before SetChannelType names the type, so that a channel of it can be made.
  engine()->pluginManager.RegisterType(type,
                                       &MakesAClassInstanceWhenLoaded::Create);
  Interface* iface = AddInterface();
  // The channel is member 0 and four value members follow it, giving five members to check in each
  // combination.
  InterfaceMember* held = iface->AddNewMember(kItemChannelPerInstance);
  for (int i = 0; i < 4; ++i) iface->AddNewMember(kValuePerInstance);
  static_cast<IItemChannel*>(held->GetInternalInstance())
      ->SetChannelType(MakesAClassInstanceWhenLoaded::kType, -1);
  InterfaceDef def = iface->GetInterfaceDef();
  // Both hold the same interface, so the outer and the nested creation work on that one interface
  // at the same time.
  InterfaceCombination* combinations[2];
  for (InterfaceCombination*& combination : combinations) {
    channel_->CreateNewInterfaceComb();
    // The newest combination is the last one; the fixture's own stays at index 0.
    combination =
        channel_->GetInterfaceComb(channel_->GetInterfaceClassCount() - 1);
    ASSERT_TRUE(combination->AddInterface(&def, 0));
  }

  // Set only now, so that loads during the setup above make no class instance.
  MakesAClassInstanceWhenLoaded::into = combinations[1];
  TestClassInstance outer;
  outer.SetInstanceNr(combinations[0]->CreateInstance(&outer));
  // Static, so it would otherwise carry over into later loads.
  MakesAClassInstanceWhenLoaded::into = nullptr;

  ASSERT_EQ(MakesAClassInstanceWhenLoaded::made.size(), 1u);
  for (InterfaceCombination* combination : combinations) {
    for (int memberNr = 0; memberNr < iface->GetMemberCount(); ++memberNr) {
      EXPECT_NE(combination->GetInstanceInterfaceMember(iface->GetUniqueId(), 0,
                                                        memberNr),
                nullptr)
          << "member " << memberNr;
    }
  }
  // Both class instances are removed while their TestClassInstance objects still exist; the nested
  // one is freed only by the clear below.
  for (InterfaceCombination* combination : combinations) {
    combination->RemoveInstance(0, false);
  }
  MakesAClassInstanceWhenLoaded::made.clear();
}

}  // namespace
