/*
 * Tests what object an interface instance holds for each member: the member's own default, the
 * object of the template the instance was made from, or a separate copy. The usual path is to add
 * members, make an unowned template, make owned instances from it, and then change or remove
 * something and look at the entries again. Comparing pointers tells sharing from copying, and
 * distinct numbers show which source a copy was filled from. Order matters in these calls: an
 * owner needs a template first, and a member added after the instances has no entries until an
 * update. Later tests cover dependencies, cache links, and the order in which the interface's
 * virtual operations call one another.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "brindle/HostChannelTypes.h"
#include "brindle/Zel_Channel.h"
#include "interface/InterfaceImpl.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/IItemText.h"
#include "interfacecreation/IItemValue.h"
#include "interfacecreation/IItemVector.h"
#include "interfacecreation/InstanceInfo.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCacheLink.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/ItemTypes.h"
#include "testing/HostTest.h"
#include "testing/ModuleTest.h"

namespace {

constexpr int kTemplate = kNoOwner;  // an instance no combination owns

// Gives each test one interface without members. The member numbers passed to the helpers follow
// the order in which the test adds its members, starting at 0.
class InterfaceInstancesTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    iface_ = AddInterface();
  }

  // Returns exactly what the entry refers to, which may be the member's default or an object that
  // other instances refer to as well. A null result means that the instance or the entry is
  // missing.
  MemberInstance* ValueObject(int instanceNr, int memberNr) {
    return iface_->GetInstanceInterfaceMember(instanceNr, memberNr);
  }
  // The result is null both for a missing entry and for an object that is not a value, so tests
  // assert on it where either could happen.
  IItemValue* Value(int instanceNr, int memberNr) {
    return dynamic_cast<IItemValue*>(ValueObject(instanceNr, memberNr));
  }
  // Looks the object up anew on each call, because a change of class type replaces it and a
  // pointer kept from before would dangle. The member slot must be filled, as the result of
  // GetMember is used unchecked.
  MemberInstance* Default(int memberNr) {
    return iface_->GetMember(memberNr)->GetInternalInstance();
  }
  // The cast is unchecked, so the member must be a value member. Copies already made keep their
  // old value until they are updated; only entries that share the default see the change at once.
  void SetDefaultValue(int memberNr, float value) {
    static_cast<IItemValue*>(Default(memberNr))->SetValue(value);
  }

  Interface* iface_ = nullptr;
};

// With no template to take from, an unowned instance gets its own copy for the per-combination
// member as well as for the per-instance one. Only the shared member's entry is the default
// itself.
TEST_F(InterfaceInstancesTest, UnownedInstanceSharesOrCopiesByEnvironment) {
  iface_->AddNewMember(kItemValueShared);
  iface_->AddNewMember(kItemTextPerCombination);
  iface_->AddNewMember(kItemVectorPerInstance);
  // The defaults are filled before the instance is made, so that finding the same contents in the
  // copies shows that they were taken from the defaults and are not merely new objects.
  static_cast<IItemText*>(Default(1))->SetText("default text");
  static_cast<IItemVector*>(Default(2))->SetVector({1.0f, 2.0f, 3.0f});

  const int nr = iface_->GetNewInstance(kTemplate, -1, -1);
  ASSERT_EQ(nr, 0);
  EXPECT_EQ(ValueObject(nr, 0), Default(0));
  for (int memberNr : {1, 2}) {
    MemberInstance* copy = ValueObject(nr, memberNr);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, Default(memberNr));
    // typeid on a dereferenced pointer compares the classes of the objects themselves, and throws
    // for a null pointer, hence the assertion before it.
    EXPECT_EQ(typeid(*copy), typeid(*Default(memberNr)));
  }
  EXPECT_STREQ(static_cast<IItemText*>(ValueObject(nr, 1))->GetText(),
               "default text");
  // The last component is checked because it would be the one missing from a copy cut short.
  EXPECT_EQ(static_cast<IItemVector*>(ValueObject(nr, 2))->GetVector().z, 3.0f);
}

// An owned instance refers to the template's object for a per-combination member but gets its own
// for a per-instance member. Where that own object takes its value from depends on the template's
// overloaded flag.
TEST_F(InterfaceInstancesTest, OwnedInstanceTakesFromItsTemplate) {
  iface_->AddNewMember(kItemTextPerCombination);
  iface_->AddNewMember(kItemValuePerInstance);
  // The default holds 1 and the template 7, so the value found in the new instance tells which of
  // them it came from.
  SetDefaultValue(1, 1.0f);
  const int templateNr = iface_->GetNewInstance(kTemplate, -1, -1);
  Value(templateNr, 1)->SetValue(7.0f);

  struct Case {
    bool overloaded;
    float expected;
  } cases[] = {{false, 1.0f}, {true, 7.0f}};
  for (const Case& c : cases) {
    // The flag is read when the instance is made. Without it the template's 7 is passed over and
    // the default's 1 is used; with it the instance gets 7.
    Value(templateNr, 1)->SetOverloaded(c.overloaded);
    const int nr = iface_->GetNewInstance(7, templateNr, 3);
    ASSERT_GE(nr, 0);
    EXPECT_EQ(ValueObject(nr, 0), ValueObject(templateNr, 0));
    ASSERT_NE(Value(nr, 1), nullptr);
    EXPECT_NE(Value(nr, 1), Value(templateNr, 1));
    EXPECT_EQ(Value(nr, 1)->GetValue(), c.expected)
        << "overloaded " << c.overloaded;
  }
}

TEST_F(InterfaceInstancesTest, OwnerNeedsATemplate) {
  iface_->AddNewMember(kItemValueShared);
  iface_->AddNewMember(kItemTextPerCombination);
  iface_->AddNewMember(kItemValuePerInstance);

  // An owner without a template number is refused with -1, and no record is made for it.
  EXPECT_EQ(iface_->GetNewInstance(7, -1, 3), -1);
  const int first = iface_->GetNewInstance(kTemplate, -1, -1);
  EXPECT_EQ(first, 0);  // the refused instance took no number

  // A template number without a record gives only the shared value.
  const int orphan = iface_->GetNewInstance(7, 40, 3);
  ASSERT_GE(orphan, 0);
  // The shared entry comes from the member and needs no template. The other two would have to come
  // from the template's record, so they stay null, and callers must expect such gaps in an
  // instance that was made successfully.
  EXPECT_EQ(ValueObject(orphan, 0), Default(0));
  EXPECT_EQ(ValueObject(orphan, 1), nullptr);
  EXPECT_EQ(ValueObject(orphan, 2), nullptr);
}

TEST_F(InterfaceInstancesTest, NewMemberHasValuesOnlyAfterAnUpdate) {
  iface_->AddNewMember(kItemValueShared);
  const int templateNr = iface_->GetNewInstance(kTemplate, -1, -1);
  const int ownedNr = iface_->GetNewInstance(7, templateNr, 3);
  // Members added before any instance existed are not worth a word.
  EXPECT_TRUE(Lines(engine()->traceMessage).empty());

  // The first member got number 0, so this one is number 1, the number that the expected message
  // ends with.
  const int memberNr =
      iface_->AddNewMember(kItemValuePerInstance)->GetMemberIndexNr();
  EXPECT_EQ(ValueObject(templateNr, memberNr), nullptr);
  EXPECT_EQ(ValueObject(ownedNr, memberNr), nullptr);
  // Said once for the member, whatever the number of instances.
  EXPECT_EQ(Lines(engine()->traceMessage),
            std::vector<std::string>{
                "Member added to an interface that has instances: they have "
                "no value for it until UpdateInstances with member number 1"});

  // kEveryOwner takes in the unowned template too, so a single call fills both entries.
  iface_->UpdateInstances(memberNr, kEveryOwner);
  EXPECT_NE(ValueObject(templateNr, memberNr), nullptr);
  EXPECT_NE(ValueObject(ownedNr, memberNr), nullptr);
}

TEST_F(InterfaceInstancesTest, UpdateGivesATemplateItsValueBeforeItsRecords) {
  // A list that fills free positions can give a template a higher number
  // than a record made from it.
  ListReuseMode reusing(true);
  // The first instance takes number 0 and the template 1. Removing the first frees 0, which the
  // owned record then takes. An update that simply went up the numbers would reach the owned
  // record while its template still had nothing to give it.
  iface_->AddNewMember(kItemValueShared);
  const int first = iface_->GetNewInstance(kTemplate, -1, -1);
  const int templateNr = iface_->GetNewInstance(kTemplate, -1, -1);
  iface_->RemoveInstance(first);
  const int ownedNr = iface_->GetNewInstance(7, templateNr, 3);
  // Guards the premise: if the record did not have the lower number, the test would pass without
  // testing the order.
  ASSERT_LT(ownedNr, templateNr);

  const int memberNr =
      iface_->AddNewMember(kItemValuePerInstance)->GetMemberIndexNr();
  iface_->UpdateInstances(memberNr, kEveryOwner);
  ASSERT_NE(Value(templateNr, memberNr), nullptr);
  ASSERT_NE(Value(ownedNr, memberNr), nullptr);
  // Being updated right after the template must not turn a per-instance entry into a shared one.
  EXPECT_NE(Value(ownedNr, memberNr), Value(templateNr, memberNr));
}

// The owner number selects the records that UpdateInstances refreshes, while UpdateInstance
// refreshes a single record whatever its owner.
TEST_F(InterfaceInstancesTest, UpdatesReachOnlyTheOwnerAskedFor) {
  iface_->AddNewMember(kItemValuePerInstance);
  const int templateNr = iface_->GetNewInstance(kTemplate, -1, -1);
  const int ofSeven = iface_->GetNewInstance(7, templateNr, 3);
  const int ofEight = iface_->GetNewInstance(8, templateNr, 4);
  SetDefaultValue(0, 5.0f);

  // The record of owner 7 gets the default's 5 although its template still holds 0, since the
  // template's value is not marked as overloaded. The template is unowned and so is not reached by
  // this call.
  iface_->UpdateInstances(0, 7);
  EXPECT_EQ(Value(ofSeven, 0)->GetValue(), 5.0f);
  EXPECT_EQ(Value(templateNr, 0)->GetValue(), 0.0f);
  EXPECT_EQ(Value(ofEight, 0)->GetValue(), 0.0f);

  iface_->UpdateInstances(0, kEveryOwner);
  EXPECT_EQ(Value(templateNr, 0)->GetValue(), 5.0f);
  EXPECT_EQ(Value(ofEight, 0)->GetValue(), 5.0f);

  // A third value separates the record refreshed now, which shows 6, from the one left alone,
  // which still shows 5.
  SetDefaultValue(0, 6.0f);
  iface_->UpdateInstance(ofEight, 0);
  EXPECT_EQ(Value(ofEight, 0)->GetValue(), 6.0f);
  EXPECT_EQ(Value(ofSeven, 0)->GetValue(), 5.0f);
}

TEST_F(InterfaceInstancesTest, UpdatesOutsideTheMemberListDoNothing) {
  iface_->AddNewMember(kItemValuePerInstance);
  const int nr = iface_->GetNewInstance(kTemplate, -1, -1);
  // An update replaces the object in an entry, so the old pointer shows whether one took place.
  // The value is checked too, as a new object could land at the same address but would hold the
  // default's 5 instead of 0.
  IItemValue* before = Value(nr, 0);
  SetDefaultValue(0, 5.0f);
  // With one member, 0 is the only valid number. These are the number below it, the first one past
  // the end and one far past it.
  for (int memberNr : {-1, 1, 1000}) {
    iface_->UpdateInstances(memberNr, kEveryOwner);
    iface_->UpdateInstance(nr, memberNr);
    EXPECT_EQ(Value(nr, 0), before) << "member " << memberNr;
    EXPECT_EQ(before->GetValue(), 0.0f);
    EXPECT_EQ(ValueObject(nr, memberNr), nullptr);
  }
  iface_->UpdateInstance(99, 0);  // no such instance
}

TEST_F(InterfaceInstancesTest, RemovedMemberLeavesNoValueAndNoLink) {
  iface_->AddNewMember(kItemValuePerInstance);
  iface_->AddNewMember(kItemVectorShared);
  iface_->AddNewMember(kItemTextPerCombination);
  const int templateNr = iface_->GetNewInstance(kTemplate, -1, -1);
  const int ownedNr = iface_->GetNewInstance(7, templateNr, 3);
  // A value that differs from the default shows at the end that removing the other members did not
  // refill this entry.
  Value(ownedNr, 0)->SetValue(4.0f);
  InterfaceCacheLink linkToRemoved;
  InterfaceCacheLink linkToKept;
  // Both links are made before the removal, one to a member that goes and one to a member that
  // stays, to show that only the first is cut.
  iface_->CreateCacheLink(&linkToRemoved, 1);
  iface_->CreateCacheLink(&linkToKept, 0);

  iface_->RemoveItem(1);  // shared: every entry referred to its default
  // Per combination: the owned instance shared the template's object.
  iface_->RemoveItem(2);
  // Both records referred to the same objects here, so the removal has to clear each entry but may
  // destroy each object only once.
  for (int nr : {templateNr, ownedNr}) {
    EXPECT_EQ(ValueObject(nr, 1), nullptr);
    EXPECT_EQ(ValueObject(nr, 2), nullptr);
  }
  EXPECT_EQ(linkToRemoved.GetCacheManager(), nullptr);
  EXPECT_EQ(linkToKept.GetCacheManager(),
            iface_->GetMember(0)->GetMemberCacheManager());
  // A removed member leaves an empty slot, so the count stays 3 and the remaining member keeps its
  // number. Code that walks the members must therefore expect null from GetMember.
  EXPECT_EQ(iface_->GetMemberCount(), 3);
  EXPECT_EQ(iface_->GetMember(0)->GetMemberIndexNr(), 0);
  EXPECT_EQ(Value(ownedNr, 0)->GetValue(), 4.0f);

  iface_->RemoveItem(1);  // again: nothing left to remove
  iface_->RemoveItem(-1);
  iface_->RemoveItem(50);
  EXPECT_EQ(iface_->GetMemberCount(), 3);
}

// A shared member made per instance: a template made before the change
// still shares the member's default, which an owned instance then copies.
TEST_F(InterfaceInstancesTest, EnvironmentChangeCopiesTheSharedDefault) {
  iface_->AddNewMember(kItemValueShared);
  SetDefaultValue(0, 5.0f);
  const int templateNr = iface_->GetNewInstance(kTemplate, -1, -1);
  // Changing the environment does not touch existing records: the template's entry goes on
  // referring to the default although the member now says per instance.
  iface_->GetMember(0)->SetEnvType(kEnvPerInstance);

  const int nr = iface_->GetNewInstance(7, templateNr, 1);

  ASSERT_NE(Value(nr, 0), nullptr);
  // Passing on the template's pointer would make the new instance refer to the default. It must
  // get an object of its own, holding the default's 5.
  EXPECT_NE(ValueObject(nr, 0), Default(0));
  EXPECT_EQ(Value(nr, 0)->GetValue(), 5.0f);
}

// Changing a member's class type destroys the object that shared entries
// refer to; whatever comes next must neither read nor destroy it again.
TEST_F(InterfaceInstancesTest, ClassTypeChangeIsSafeWhateverFollows) {
  const std::function<void(Interface*)> followUps[] = {
      [](Interface* iface) { iface->UpdateInstances(0, kEveryOwner); },
      [](Interface* iface) { iface->UpdateInstances(1, kEveryOwner); },
      [](Interface* iface) { iface->RemoveItem(0); },
      [](Interface* iface) { iface->RemoveInstance(0); },
      [](Interface* iface) { iface->Release(); },
  };
  // Every follow-up gets a fresh interface, so that none of them runs on records already put right
  // by the one before.
  for (const auto& followUp : followUps) {
    Interface* iface = AddInterface();
    iface->AddNewMember(kItemValueShared);
    iface->AddNewMember(kItemTextPerInstance);
    // This is the interface's first instance and so has number 0, the one that the RemoveInstance
    // follow-up removes.
    const int templateNr = iface->GetNewInstance(kTemplate, -1, -1);
    iface->GetNewInstance(7, templateNr, 3);
    // The two changes cover both kinds of entry: those of member 0 refer to the default that is
    // destroyed here, while those of member 1 own objects of the former class.
    iface->GetMember(0)->SetClassType(kClassTypeVector);
    iface->GetMember(1)->SetClassType(kClassTypeValue);
    followUp(iface);
    // Depending on the follow-up, the template may be gone by now. The number returned is not
    // checked; what counts is that the call gets through without touching a destroyed object.
    iface->GetNewInstance(7, templateNr, 4);
    // Relies on the interface just added being the last one. Removing it also runs the clean-up of
    // whatever entries are left.
    channel_->RemoveInterface(channel_->GetInterfaceCount() - 1);
  }
}

// The instances made from a template share its per-combination object; once
// the template lets that object go, none of them may still refer to it.
TEST_F(InterfaceInstancesTest, TemplateObjectGoneLeavesNoSharedEntry) {
  // There are two ways to lose the object: the template's record is removed, or its entry is
  // refreshed, which releases the old object and adds a new one.
  const std::function<void(Interface*, int)> lettingGo[] = {
      [](Interface* iface, int templateNr) {
        iface->RemoveInstance(templateNr);
      },
      [](Interface* iface, int templateNr) {
        iface->UpdateInstance(templateNr, 0);
      },
  };
  for (const auto& letGo : lettingGo) {
    Interface* iface = AddInterface();
    iface->AddNewMember(kItemTextPerCombination);
    const int templateNr = iface->GetNewInstance(kTemplate, -1, -1);
    const int ownedNr = iface->GetNewInstance(7, templateNr, 3);
    ASSERT_NE(iface->GetInstanceInterfaceMember(ownedNr, 0), nullptr);

    letGo(iface, templateNr);
    EXPECT_EQ(iface->GetInstanceInterfaceMember(ownedNr, 0), nullptr);
    iface->UpdateInstance(ownedNr, 0);
    // After a refresh both entries refer to the template's new object. After a removal there is no
    // template to take from, so both are null and still equal.
    EXPECT_EQ(iface->GetInstanceInterfaceMember(ownedNr, 0),
              iface->GetInstanceInterfaceMember(templateNr, 0));
  }
}

// A record filled twice without being released in between owns only the
// second object; the first is destroyed, not leaked.
TEST_F(InterfaceInstancesTest, RefillingARecordReplacesWhatItOwned) {
  iface_->AddNewMember(kItemValuePerInstance);
  iface_->AddNewMember(kItemValueShared);
  // This record stands outside the interface's own list, so the test fills it and releases its
  // entries itself.
  InstanceInfo record;
  for (int fill = 0; fill < 2; ++fill) {
    for (int memberNr : {0, 1}) {
      iface_->AddItemInstanceToInstanceInfo(&record, memberNr);
    }
  }
  EXPECT_NE(record.memberInstances.GetItem(0), nullptr);
  // The ownership code tells a release whether to destroy the object or only to drop the
  // reference, so it has to be right after the second fill too.
  EXPECT_EQ(GetOwnershipCode(record, 0), kOwnershipOwned);
  EXPECT_EQ(record.memberInstances.GetItem(1), Default(1));
  for (int memberNr : {0, 1}) {
    iface_->ReleaseMemberInstanceInfo(&record, memberNr);
  }
  EXPECT_EQ(record.memberInstances.GetItem(0), nullptr);
  EXPECT_NE(Default(1), nullptr);
}

TEST_F(InterfaceInstancesTest, UpdateAfterClassTypeChangeSharesTheNewDefault) {
  iface_->AddNewMember(kItemValueShared);
  const int nr = iface_->GetNewInstance(kTemplate, -1, -1);
  iface_->GetMember(0)->SetClassType(kClassTypeVector);
  iface_->UpdateInstances(0, kEveryOwner);
  // Default is read after the change, so this compares with the new object. An entry still holding
  // the old pointer would fail here.
  EXPECT_EQ(ValueObject(nr, 0), Default(0));
  EXPECT_NE(dynamic_cast<IItemVector*>(ValueObject(nr, 0)), nullptr);
}

TEST_F(InterfaceInstancesTest, RemovedInstanceKeepsTheOthersNumbers) {
  iface_->AddNewMember(kItemValuePerInstance);
  const int first = iface_->GetNewInstance(kTemplate, -1, -1);
  const int second = iface_->GetNewInstance(kTemplate, -1, -1);
  Value(second, 0)->SetValue(2.0f);

  iface_->RemoveInstance(first);
  EXPECT_EQ(ValueObject(first, 0), nullptr);
  EXPECT_EQ(Value(second, 0)->GetValue(), 2.0f);

  // A number already removed, a negative one and one never given out are all ignored, and the
  // other instance keeps its value.
  for (int never : {first, -1, 57}) iface_->RemoveInstance(never);
  EXPECT_EQ(Value(second, 0)->GetValue(), 2.0f);
  // A new instance never takes a number in use (a host may give it the
  // removed one's).
  const int third = iface_->GetNewInstance(kTemplate, -1, -1);
  EXPECT_NE(third, second);
  EXPECT_NE(Value(third, 0), nullptr);
  EXPECT_EQ(Value(second, 0)->GetValue(), 2.0f);
}

TEST_F(InterfaceInstancesTest, ChannelMembersAddTheirChannelsToDependencies) {
  iface_->AddNewMember(kItemValueShared);
  iface_->AddNewMember(kItemChannelShared);  // holds no channel yet
  Zel_List dependencies;
  iface_->DoDependencyInit(&dependencies);
  // A channel member without a channel adds neither a null entry to the list nor a message to the
  // log.
  EXPECT_EQ(dependencies.GetItemCount(), 0);
  EXPECT_TRUE(engine()->errorMessage.GetMessages().empty());

  auto* channelMember = static_cast<IItemChannel*>(Default(1));
  channelMember->SetChannelType(kDataChannelTypeGuid, -1);
  ASSERT_NE(channelMember->GetChannel(), nullptr);
  iface_->DoDependencyInit(&dependencies);
  // The list was still empty after the first call, so its one entry comes from the second. The
  // value member contributes nothing.
  ASSERT_EQ(dependencies.GetItemCount(), 1);
  EXPECT_EQ(dependencies.GetItem(0), channelMember->GetChannel());
  const auto& messages = engine()->errorMessage.GetMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].form, DebugMessage::Form::kGuid);
  EXPECT_EQ(messages[0].guid, kDataChannelTypeGuid);
}

TEST_F(InterfaceInstancesTest, CacheLinkHoldsOnePlaceAtATime) {
  iface_->AddNewMember(kItemValueShared);
  Interface* other = AddInterface();
  other->AddNewMember(kItemValueShared);
  other->AddNewMember(kItemValueShared);

  InterfaceCacheLink link;
  // A null link and an empty member slot are both ignored; the link passed for the empty slot
  // keeps its unset state, with no manager and index -1.
  iface_->CreateCacheLink(nullptr, 0);
  iface_->CreateCacheLink(&link, 1);  // empty slot
  EXPECT_EQ(link.GetCacheManager(), nullptr);
  EXPECT_EQ(link.GetIndex(), -1);
  iface_->ReleaseCacheLink(&link);  // index -1: nothing

  iface_->CreateCacheLink(&link, 0);
  EXPECT_EQ(link.GetCacheManager(),
            iface_->GetMember(0)->GetMemberCacheManager());
  EXPECT_EQ(link.GetMemberIndex(), 0);
  EXPECT_EQ(link.GetIndex(), 0);

  // Linking again without a release moves the link: it now belongs to the other interface's member
  // 1, and the first interface must no longer act on it.
  other->CreateCacheLink(&link, 1);
  EXPECT_EQ(link.GetCacheManager(),
            other->GetMember(1)->GetMemberCacheManager());
  EXPECT_EQ(link.GetMemberIndex(), 1);
  iface_->ReleaseCacheLink(&link);  // not iface_'s link any more
  EXPECT_NE(link.GetCacheManager(), nullptr);

  other->ReleaseCacheLink(&link);
  EXPECT_EQ(link.GetCacheManager(), nullptr);
  // Releasing clears the manager but leaves the member index as it was, so only the manager tells
  // whether a link is in place.
  EXPECT_EQ(link.GetMemberIndex(), 1);
}

// The interface's operations reach one another through their slots: a class
// derived from the interface that replaces the operations called sees
// every call, in order.
class RecordingInterface : public InterfaceImpl {
 public:
  void AddItemInstanceToInstanceInfo(InstanceInfo* info,
                                     int memberNr) override {
    // The call is logged before it is forwarded, so an operation stands ahead of those it calls in
    // turn.
    calls.push_back("add " + std::to_string(memberNr));
    InterfaceImpl::AddItemInstanceToInstanceInfo(info, memberNr);
  }
  void ReleaseMemberInstanceInfo(InstanceInfo* info, int memberNr) override {
    calls.push_back("release " + std::to_string(memberNr));
    InterfaceImpl::ReleaseMemberInstanceInfo(info, memberNr);
  }
  void UpdateInstance(int interfaceInstanceNr, int memberNr) override {
    // This entry carries the instance number, whereas the add and release entries carry the member
    // number. "update 0", "release 1" thus means instance 0, member 1.
    calls.push_back("update " + std::to_string(interfaceInstanceNr));
    InterfaceImpl::UpdateInstance(interfaceInstanceNr, memberNr);
  }

  std::vector<std::string> calls;
};

TEST_F(InterfaceInstancesTest, OperationsCallOneAnotherThroughTheirSlots) {
  // This interface is not made by the channel, so the test initializes it and ties it to the
  // channel itself before adding members.
  RecordingInterface iface;
  iface.Initialize();
  iface.SetInterfaceCreationGuid(channel_->GetInterfaceCreationGuid(),
                                 channel_);
  iface.AddNewMember(kItemValuePerInstance);
  iface.AddNewMember(kItemValueShared);
  using Calls = std::vector<std::string>;
  struct Case {
    const char* operation;
    std::function<void()> run;
    Calls expected;
  };
  // The cases run in this order on one interface and build on each other: the first makes instance
  // 0, the third makes instance 1, and the last two need both. Moving a case changes what the
  // others should expect.
  const Case cases[] = {
      {"GetNewInstance", [&] { iface.GetNewInstance(kTemplate, -1, -1); },
       Calls{"add 0", "add 1"}},
      {"UpdateInstance", [&] { iface.UpdateInstance(0, 1); },
       Calls{"update 0", "release 1", "add 1"}},
      {"UpdateInstances",
       [&] {
         // The second instance shows that the update walks the records. Its own two add calls are
         // cleared from the log so that only those of the update remain.
         iface.GetNewInstance(kTemplate, -1, -1);
         iface.calls.clear();
         iface.UpdateInstances(0, kEveryOwner);
       },
       Calls{"update 0", "release 0", "add 0", "update 1", "release 0",
             "add 0"}},
      {"RemoveItem", [&] { iface.RemoveItem(1); },
       Calls{"release 1", "release 1"}},
      {"RemoveInstance", [&] { iface.RemoveInstance(1); },
       Calls{"release 0", "release 1"}},
  };
  for (const Case& c : cases) {
    iface.calls.clear();
    c.run();
    // RemoveItem releases member 1 once for each of the two instances. RemoveInstance then still
    // releases slot 1, although its member is gone, so a release must cope with an empty slot.
    EXPECT_EQ(iface.calls, c.expected) << c.operation;
  }
}

// What an owned record made from the template holds, slot by slot: the
// member's default, the template's own object, a copy (with its value and
// flag) or nothing.
std::string DescribeOwned(Interface* iface, int templateNr) {
  // Makes a new record on each call and leaves it in the interface, so the number of records grows
  // with every description.
  const int nr = iface->GetNewInstance(7, templateNr, 3);
  std::string described;
  for (int m = 0; m < iface->GetMemberCount(); ++m) {
    MemberInstance* object = iface->GetInstanceInterfaceMember(nr, m);
    InterfaceMember* member = iface->GetMember(m);
    // The order of these tests matters. A shared member's object is both the default and the
    // template's, so the default has to be tested before the template. A removed member gives a
    // null member pointer, which must not be dereferenced.
    if (object == nullptr) {
      described += "none ";
    } else if (member != nullptr && object == member->GetInternalInstance()) {
      described += "default ";
    } else if (object == iface->GetInstanceInterfaceMember(templateNr, m)) {
      described += "template's ";
    } else {
      // The object's own type decides how it is printed: a value of 5 gives "copy(5.000000)", a
      // text its contents, and anything else a question mark.
      auto* value = dynamic_cast<IItemValue*>(object);
      auto* text = dynamic_cast<IItemText*>(object);
      described += "copy(" +
                   (value != nullptr  ? std::to_string(value->GetValue())
                    : text != nullptr ? std::string(text->GetText())
                                      : std::string("?")) +
                   (object->GetOverloaded() ? ", overloaded) " : ") ");
    }
  }
  return described;
}

// An interface whose every slot call is its own: records are made slot by
// slot through them.
class SlotBySlotInterface : public InterfaceImpl {
 public:
  // Forwarding is all this does, yet it must stay: without an override of its own the class would
  // behave like its base, and the comparison below would have only one side.
  void AddItemInstanceToInstanceInfo(InstanceInfo* info,
                                     int memberNr) override {
    InterfaceImpl::AddItemInstanceToInstanceInfo(info, memberNr);
  }
};

// The module's own interface makes an owned record in one piece from what
// it keeps of the template; whatever changed in between, the record is the
// one that the slots, called one by one, make.
TEST_F(InterfaceInstancesTest, RecordsFromATemplateMatchThoseMadeSlotBySlot) {
  SlotBySlotInterface slotBySlot;
  slotBySlot.Initialize();
  slotBySlot.SetInterfaceCreationGuid(channel_->GetInterfaceCreationGuid(),
                                      channel_);
  // Index 0 is the interface that makes records in one piece and index 1 the one that goes slot by
  // slot. templateNr uses the same indexes.
  Interface* const interfaces[] = {iface_, &slotBySlot};
  int templateNr[2] = {};
  for (int i = 0; i < 2; ++i) {
    Interface* iface = interfaces[i];
    // The positions in this list are the member numbers that the changes below use: 1 is the
    // per-combination text, 2 the shared value and 3 the member that gets removed.
    for (int itemType :
         {kItemValuePerInstance, kItemTextPerCombination, kItemValueShared,
          kItemValuePerInstance, kItemTextPerInstance}) {
      iface->AddNewMember(itemType);
    }
    static_cast<IItemText*>(iface->GetMember(4)->GetInternalInstance())
        ->SetText("default");
    templateNr[i] = iface->GetNewInstance(kTemplate, -1, -1);
  }
  // The changes add up, since none is undone before the next. The first does nothing and gives the
  // starting point. The template number is passed by pointer because the last change replaces the
  // template.
  const std::function<void(Interface*, int*)> changes[] = {
      [](Interface*, int*) {},
      [](Interface* iface, int* nr) {
        // Marks the template's value as overloaded, so new records must take its 5 instead of the
        // default.
        MemberInstance* object = iface->GetInstanceInterfaceMember(*nr, 0);
        object->SetOverloaded(true);
        static_cast<IItemValue*>(object)->SetValue(5.0f);
      },
      [](Interface* iface, int* nr) { iface->UpdateInstance(*nr, 1); },
      [](Interface* iface, int*) { iface->RemoveItem(3); },
      [](Interface* iface, int*) {
        // The default becomes 9 and the template's flag is cleared, so new records must switch
        // from the template's 5 to 9. Anything kept of the template from before would be out of
        // date in both respects.
        static_cast<IItemValue*>(iface->GetMember(0)->GetInternalInstance())
            ->SetValue(9.0f);
        // Number 0 is the template here: it was the first instance made, and only the last change
        // replaces it.
        iface->GetInstanceInterfaceMember(0, 0)->SetOverloaded(false);
      },
      [](Interface* iface, int*) {
        InterfaceMember* added = iface->AddNewMember(kItemValuePerInstance);
        // Only unowned instances are updated, so the template gets an entry for the new member
        // while the owned records made earlier stay without one.
        iface->UpdateInstances(added->GetMemberIndexNr(), kTemplate);
      },
      [](Interface* iface, int* nr) {
        // The new template may be given the number of the old one, so whatever was kept under that
        // number must not be used for it.
        iface->RemoveInstance(*nr);
        *nr = iface->GetNewInstance(kTemplate, -1, -1);
        iface->GetInstanceInterfaceMember(*nr, 4)->SetOverloaded(true);
      },
  };
  int step = 0;
  for (const auto& change : changes) {
    // Both interfaces go through the same change before either is described, so that any
    // difference comes from the way the records are made.
    for (int i = 0; i < 2; ++i) change(interfaces[i], &templateNr[i]);
    const std::string inOnePiece = DescribeOwned(iface_, templateNr[0]);
    EXPECT_EQ(inOnePiece, DescribeOwned(&slotBySlot, templateNr[1]))
        << "after change " << step;
    // The same template, once more, from what is kept of it.
    EXPECT_EQ(DescribeOwned(iface_, templateNr[0]), inOnePiece)
        << "after change " << step;
    // Counting starts at 0, so "after change 0" in a failure means the step that changes nothing.
    ++step;
  }
}

}  // namespace
