/*
 * Checks an interface's defaults, naming, registration, member slots and item types. Some tests
 * build an InterfaceImpl directly, which starts without a channel and with id -1; the others take
 * one from AddInterface, which is registered under an id and belongs to channel_. Members are
 * added by item type, and the class and environment types expected of them are mostly written as
 * plain numbers, so a changed table entry shows up as a failure.
 */
#include "interface/InterfaceImpl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/ItemTypes.h"
#include "testing/ModuleTest.h"

namespace {

using InterfaceTest = ModuleTest;

TEST_F(InterfaceTest, FreshInterfaceHasDefaults) {
  InterfaceImpl first;
  InterfaceImpl second;
  EXPECT_STREQ(first.GetName(), "No Name");
  EXPECT_EQ(first.GetUniqueId(), -1);
  EXPECT_EQ(first.GetMemberCount(), 0);
  EXPECT_FALSE(first.GetInterfaceIsPrivate());
  EXPECT_EQ(first.GetInterfaceCreation(), nullptr);
  EXPECT_FALSE(IsZeroGuid(first.GetInterfaceDef().interfaceGuid));
  EXPECT_NE(first.GetInterfaceDef().interfaceGuid,
            second.GetInterfaceDef().interfaceGuid);
  // "No Name" fills indexes 0 to 6; the rest of the 80 bytes must be zero, not just the
  // terminator.
  for (int i = 7; i < 80; ++i) EXPECT_EQ(first.GetName()[i], '\0');
}

TEST_F(InterfaceTest, SetNameKeepsAtMost78Characters) {
  struct Case {
    size_t length;
    size_t kept;
  } cases[] = {{0, 0}, {78, 78}, {79, 78}, {100, 78}};
  // Around the limit: 78 characters stay whole, while 79 and 100 are both cut to the first 78.
  for (const Case& c : cases) {
    InterfaceImpl iface;
    const std::string text(c.length, 'n');
    iface.SetName(text.c_str());
    EXPECT_EQ(std::string(iface.GetName()), text.substr(0, c.kept))
        << "length " << c.length;
  }
  InterfaceImpl iface;
  iface.SetName("Kept");
  iface.SetName(nullptr);
  EXPECT_STREQ(iface.GetName(), "Kept");
}

TEST_F(InterfaceTest, RegistrationLastsUntilRelease) {
  Interface* iface = AddInterface();
  iface->AddNewMember(kItemValueShared);
  // Read before Release, which resets it to -1; the old id is needed to show that the registry
  // dropped it.
  const int id = iface->GetUniqueId();
  ASSERT_NE(id, -1);
  EXPECT_EQ(registry()->GetInterfaceById(id), iface);

  iface->Release();
  EXPECT_EQ(iface->GetUniqueId(), -1);
  EXPECT_EQ(iface->GetMemberCount(), 0);
  EXPECT_EQ(registry()->GetInterfaceById(id), nullptr);
}

// An interface derived from this one whose GetMember comes to answer, for
// slot 0, another member, without any member change the views hear of.
class MemberSwappingInterface : public InterfaceImpl {
 public:
  InterfaceMember* GetMember(int memberNr) override {
    return memberNr == 0 && swapped != nullptr
               ? swapped
               : InterfaceImpl::GetMember(memberNr);
  }
  InterfaceMember* swapped = nullptr;
};

// The member views are checked against the members in debug builds: views
// that no longer match stop their next answer.
TEST_F(InterfaceTest, MemberViewsAreCheckedAgainstTheMembers) {
  MemberSwappingInterface iface;
  iface.SetInterfaceCreationGuid(channel_->GetInterfaceCreationGuid(),
                                 channel_);
  iface.AddNewMember(kItemValuePerInstance);
  InterfaceMember* text = iface.AddNewMember(kItemTextShared);
  // This answer makes the interface read its members; the swap below does not move
  // memberChangeCount, so the view it keeps still counts as current.
  EXPECT_EQ(iface.GetMemberNrType(0), kClassTypeValue);
  iface.swapped = text;
  // The kept view says value (2) while GetMember now answers a text (1). Debug builds die here in
  // a child process, so the test goes on; other builds just run the call.
  EXPECT_DEBUG_DEATH(iface.GetMemberNrType(0), "an index disagrees");
  iface.swapped = nullptr;
}

TEST_F(InterfaceTest, InterfaceDefNamesChannelThenInterface) {
  Interface* iface = AddInterface();
  const GUID channelGuid = channel_->GetInterfaceCreationGuid();
  EXPECT_EQ(iface->GetInterfaceCreation(), channel_);

  const InterfaceDef def = iface->GetInterfaceDef();
  // Room for two 16-byte GUIDs; comparing raw bytes pins their order in memory, channel at 0 and
  // interface at 16.
  unsigned char bytes[32];
  std::memcpy(bytes, &def, sizeof bytes);
  EXPECT_EQ(std::memcmp(bytes, &channelGuid, 16), 0);
  const GUID interfaceGuid = iface->GetInterfaceDef().interfaceGuid;
  EXPECT_EQ(std::memcmp(bytes + 16, &interfaceGuid, 16), 0);
  EXPECT_NE(channelGuid, interfaceGuid);
}

TEST_F(InterfaceTest, RemovedMemberLeavesAnEmptySlot) {
  Interface* iface = AddInterface();
  InterfaceMember* first = iface->AddNewMember(kItemValueShared);
  iface->AddNewMember(kItemVectorPerInstance);
  InterfaceMember* third = iface->AddNewMember(kItemTextPerInstance);

  // Removal empties slot 1 without closing the gap, so the count stays 3 and later members keep
  // their numbers.
  iface->RemoveItem(1);
  EXPECT_EQ(iface->GetMemberCount(), 3);
  EXPECT_EQ(iface->GetMember(0), first);
  EXPECT_EQ(iface->GetMember(1), nullptr);
  EXPECT_EQ(iface->GetMember(2), third);
  EXPECT_EQ(third->GetMemberIndexNr(), 2);

  // Slot 0 holds a value (2) and slot 2 a text (1); the emptied slot and the numbers 3 and -1
  // answer -1.
  struct Case {
    int memberNr;
    int classType;
  } cases[] = {{0, 2}, {1, -1}, {2, 1}, {3, -1}, {-1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(iface->GetMemberNrType(c.memberNr), c.classType)
        << "member " << c.memberNr;
  }
}

TEST_F(InterfaceTest, EachItemTypeFixesClassAndEnvironmentType) {
  struct Case {
    int classType;
    int envType;
  } byItemType[] = {{0, 1}, {2, 2}, {2, 0}, {0, 0}, {1, 2}, {1, 1}, {1, 0},
                    {4, 2}, {4, 0}, {3, 2}, {3, 0}, {5, 0}, {5, 1}, {5, 2}};
  Interface* iface = AddInterface();
  for (int itemType = 0; itemType < 14; ++itemType) {
    InterfaceMember* member = iface->AddNewMember(itemType);
    EXPECT_EQ(member->GetMemberIndexNr(), itemType);
    EXPECT_EQ(member->GetInterfacePointer(), iface);
    EXPECT_EQ(member->GetItemType(), itemType);
    EXPECT_EQ(member->GetClassType(), byItemType[itemType].classType)
        << "item type " << itemType;
    EXPECT_EQ(member->GetEnvType(), byItemType[itemType].envType)
        << "item type " << itemType;
    EXPECT_NE(member->GetInternalInstance(), nullptr)
        << "item type " << itemType;
  }
  // Just outside 0 to 13: the member is still added and keeps the item type it was given, but has
  // no value object, and no error message is recorded.
  for (int itemType : {-1, 14}) {
    InterfaceMember* member = iface->AddNewMember(itemType);
    EXPECT_EQ(member->GetItemType(), itemType);
    EXPECT_EQ(member->GetInternalInstance(), nullptr);
  }
  EXPECT_TRUE(engine()->errorMessage.GetMessages().empty());
}

}  // namespace
