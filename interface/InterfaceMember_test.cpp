/*
 * Exercises a member's defaults, its name limit, the factory that turns class type numbers into
 * value objects, and the replacement of that object when the class type changes. The factory is
 * first called directly, where the test owns the result, then through SetClassType and
 * LoadItemSig, where the member owns it. Members in a proper interface get their channel group
 * through it, while others are deliberately left without one to reach the error path. The last
 * test overrides the factory to show that both routes call it virtually.
 */
#include "interfacecreation/InterfaceMember.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "interface/InterfaceImpl.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/IItemFunction.h"
#include "interfacecreation/IItemMatrix.h"
#include "interfacecreation/IItemText.h"
#include "interfacecreation/IItemValue.h"
#include "interfacecreation/IItemVector.h"
#include "interfacecreation/InterfaceMemberCacheManager.h"
#include "interfacecreation/ItemTypes.h"
#include "testing/ModuleTest.h"
#include "testing/StreamBuilder.h"

namespace {

constexpr char kNoGroupMessage[] =
    "error can't create class no channelgroup source!";

using InterfaceMemberTest = ModuleTest;

TEST_F(InterfaceMemberTest, FreshMemberHasDefaultsAndKnowsItsCache) {
  InterfaceMember member;
  EXPECT_STREQ(member.GetName(), "No Name");
  EXPECT_FALSE(member.GetIsMemberPrivate());
  EXPECT_EQ(member.GetInternalInstance(), nullptr);
  ASSERT_NE(member.GetMemberCacheManager(), nullptr);
  EXPECT_EQ(member.GetMemberCacheManager()->GetInterfaceMember(), &member);
  // The whole field past the name is zero, so a saved name carries no
  // leftover bytes.
  const char* name = member.GetName();
  // "No Name" takes up bytes 0 to 6, so the check starts at its terminator, byte 7.
  for (int i = 7; i < 80; ++i) EXPECT_EQ(name[i], '\0') << "byte " << i;
}

TEST_F(InterfaceMemberTest, SetNameKeepsAtMost78Characters) {
  struct Case {
    size_t length;
    // The lengths sit on both sides of the limit: 78 is kept whole, while 79 and 100 are both cut
    // to 78.
    size_t kept;
  } cases[] = {{0, 0}, {1, 1}, {78, 78}, {79, 78}, {100, 78}};
  for (const Case& c : cases) {
    InterfaceMember member;
    const std::string text(c.length, 'x');
    member.SetName(text.c_str());
    EXPECT_EQ(std::string(member.GetName()), text.substr(0, c.kept))
        << "length " << c.length;
    // Byte 79 is the last of the 80-byte field and stays zero even when the text is too long.
    EXPECT_EQ(member.GetName()[79], '\0');
  }
  InterfaceMember member;
  member.SetName("Kept");
  // A null name is ignored and does not clear the one already set.
  member.SetName(nullptr);
  EXPECT_STREQ(member.GetName(), "Kept");
}

TEST_F(InterfaceMemberTest, FactoryMakesTheKindOfEachClassType) {
  InterfaceMember member;
  // The position in the array is the class type number, so the order matters: 0 is a function, 2 a
  // value, 5 a channel.
  const std::type_info* kinds[] = {
      &typeid(IItemFunction), &typeid(IItemText),   &typeid(IItemValue),
      &typeid(IItemVector),   &typeid(IItemMatrix), &typeid(IItemChannel)};
  for (int classType = 0; classType < 6; ++classType) {
    MemberInstance* made =
        member.CreateInstanceFromClassType(classType, group_);
    ASSERT_NE(made, nullptr) << "class type " << classType;
    // Comparing typeid on the object demands the exact class, where a dynamic_cast would also
    // accept a derived one.
    EXPECT_EQ(typeid(*made), *kinds[classType]) << "class type " << classType;
    delete made;
  }
  // The numbers just outside the known range of 0 to 5, and one far beyond it.
  for (int classType : {-1, 6, 1000}) {
    EXPECT_EQ(member.CreateInstanceFromClassType(classType, group_), nullptr)
        << "class type " << classType;
  }
  // Calling the factory directly leaves the member's own value object untouched.
  EXPECT_EQ(member.GetInternalInstance(), nullptr);
}

TEST_F(InterfaceMemberTest, ChannelMemberKeepsTheGroupItIsGiven) {
  InterfaceMember member;
  // The null group shows that the factory still makes a channel object without one and passes the
  // null on.
  for (Zel_ChannelGroup* group :
       {group_, static_cast<Zel_ChannelGroup*>(nullptr)}) {
    auto* channelMember = static_cast<IItemChannel*>(
        member.CreateInstanceFromClassType(kClassTypeChannel, group));
    ASSERT_NE(channelMember, nullptr);
    EXPECT_EQ(channelMember->GetChannelGroup(), group);
    delete channelMember;
  }
}

TEST_F(InterfaceMemberTest, SetClassTypeReplacesTheValueObject) {
  InterfaceMember* member = AddInterface()->AddNewMember(kItemValueShared);
  ASSERT_NE(dynamic_cast<IItemValue*>(member->GetInternalInstance()), nullptr);

  member->SetClassType(kClassTypeVector);
  EXPECT_EQ(member->GetClassType(), kClassTypeVector);
  EXPECT_NE(dynamic_cast<IItemVector*>(member->GetInternalInstance()), nullptr);

  // With 6, a number the factory doesn't know, the vector object is dropped and nothing takes its
  // place. No error is reported, because the channel group was found.
  member->SetClassType(6);
  EXPECT_EQ(member->GetClassType(), 6);
  EXPECT_EQ(member->GetInternalInstance(), nullptr);
  EXPECT_TRUE(engine()->errorMessage.GetMessages().empty());
}

TEST_F(InterfaceMemberTest, SetClassTypeWithoutAGroupReportsAndMakesNothing) {
  InterfaceImpl unowned;  // never given to a channel
  InterfaceCreation* channelOutsideGroups = static_cast<InterfaceCreation*>(
      engine()->CreateChannelOfType(kInterfaceCreationTypeGuid, 0, 0));
  ASSERT_NE(channelOutsideGroups, nullptr);
  InterfaceImpl ownedOutsideGroups;
  ownedOutsideGroups.SetInterfaceCreationGuid(GUID{}, channelOutsideGroups);

  // One place for each link that can be missing on the way to the group: no interface, an
  // interface without an InterfaceCreation, and an InterfaceCreation without a group.
  Interface* places[] = {nullptr, &unowned, &ownedOutsideGroups};
  for (Interface* place : places) {
    // Without this, the second and third rounds would also see the message of the round before and
    // the exact comparison would fail.
    engine()->ClearMessages();
    InterfaceMember member;
    member.SetInterfacePointer(place);
    member.SetClassType(kClassTypeValue);
    // The class type is stored even though no object could be made for it.
    EXPECT_EQ(member.GetClassType(), kClassTypeValue);
    EXPECT_EQ(member.GetInternalInstance(), nullptr);
    EXPECT_EQ(Texts(engine()->errorMessage),
              std::vector<std::string>{kNoGroupMessage});
  }
  delete channelOutsideGroups;
}

// A member makes its value objects through its factory's slot: a class
// derived from the member that replaces the factory makes them instead,
// for a new class type and for a loaded signature alike.
class MatrixOnlyMember : public InterfaceMember {
 public:
  MemberInstance* CreateInstanceFromClassType(int classType,
                                              Zel_ChannelGroup*) override {
    // Recorded because the object made is a matrix whatever is asked for, so the result alone
    // can't show which class type was passed in.
    asked.push_back(classType);
    return new IItemMatrix();
  }
  std::vector<int> asked;
};

TEST_F(InterfaceMemberTest, ValueObjectsComeFromTheFactorysSlot) {
  Interface* iface = AddInterface();
  MatrixOnlyMember retyped;
  // Needed before SetClassType, which looks up the channel group through the interface and never
  // reaches the factory without one.
  retyped.SetInterfacePointer(iface);
  retyped.SetClassType(kClassTypeValue);
  EXPECT_NE(dynamic_cast<IItemMatrix*>(retyped.GetInternalInstance()), nullptr);

  InterfaceMember* stored = iface->AddNewMember(kItemVectorShared);
  const Bytes signature =
      SaveToBytes([&](ZelFileSaver* saver) { stored->SaveItemSig(saver); });
  MatrixOnlyMember loaded;
  BytesLoader loader(signature);
  // No interface pointer is needed on this route, since the group comes in as an argument.
  loaded.LoadItemSig(loader.get(), group_);
  EXPECT_NE(dynamic_cast<IItemMatrix*>(loaded.GetInternalInstance()), nullptr);
  // Comparing whole lists also proves that each route asked the factory exactly once, with the
  // requested or stored class type.
  EXPECT_EQ(retyped.asked, std::vector<int>{kClassTypeValue});
  EXPECT_EQ(loaded.asked, std::vector<int>{kClassTypeVector});
}

}  // namespace
