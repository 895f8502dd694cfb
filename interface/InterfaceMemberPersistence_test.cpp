/*
 * Checks what a member writes and reads back, byte by byte and field by field. The fixture's
 * helpers save a member to bytes and load such bytes into a fresh member that belongs to no
 * interface, signature first and data second, because the signature creates the value object that
 * the data is read into. Each load also hands back the number of unread bytes, which shows whether
 * the readers stopped in the right place. The cases run from the exact layout and full round trips
 * to missing objects, blocks of unexpected size and channel data.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "brindle/HostChannelTypes.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/ItemTypes.h"
#include "interfacecreation/MemberInstance.h"
#include "testing/ModuleTest.h"
#include "testing/StreamBuilder.h"

namespace {

class MemberPersistenceTest : public ModuleTest {
 protected:
  static Bytes Signature(InterfaceMember* member) {
    return SaveToBytes([&](ZelFileSaver* s) { member->SaveItemSig(s); });
  }
  static Bytes SignatureAndData(InterfaceMember* member) {
    // The order has to match Load below, which reads the signature before the data.
    return SaveToBytes([&](ZelFileSaver* saver) {
      member->SaveItemSig(saver);
      member->SaveItemData(saver);
    });
  }
  // A member of no interface, read from the bytes.
  std::unique_ptr<InterfaceMember> Load(const Bytes& bytes,
                                        uint64_t* remaining) {
    auto member = std::make_unique<InterfaceMember>();
    BytesLoader loader(bytes);
    // The group is passed in directly, so a channel member gets one even though this member has no
    // interface to find it through.
    member->LoadItemSig(loader.get(), group_);
    member->LoadItemData(loader.get(), group_);
    *remaining = loader.remaining();
    return member;
  }
};

TEST_F(MemberPersistenceTest, SignatureLayout) {
  // This item type has environment type 2 and class type 2, the numbers expected in the layout
  // below. The closing IIOM entry is written by the value object's own signature, after the
  // member's IIIS tag.
  InterfaceMember* member = AddInterface()->AddNewMember(kItemValuePerInstance);
  member->SetName("Speed");
  member->SetIsMemberPrivate(true);
  // The stored name is the field's first 79 bytes, whatever follows the
  // terminator.
  Bytes expected = StreamBuilder()
                       .Bool("IIPM", true)
                       .Int32("IIIT", kItemValuePerInstance)
                       .Int32("IIET", 2)
                       .Int32("IICT", 2)
                       .Tag("IIIN")
                       .Block(member->GetName(), 79)
                       .Tag("IIIS")
                       .Bool("IIOM", false)
                       .bytes();
  EXPECT_EQ(Signature(member), expected);
}

TEST_F(MemberPersistenceTest, EveryItemTypeComesBackTheSame) {
  Interface* iface = AddInterface();
  for (int itemType = 0; itemType < kItemTypeCount; ++itemType) {
    SCOPED_TRACE(itemType);
    InterfaceMember* member = iface->AddNewMember(itemType);
    // The longest name that fits, with a different letter for each type: 78 times 'a' for item
    // type 0, 'b' for 1 and so on.
    member->SetName(std::string(78, static_cast<char>('a' + itemType)).c_str());
    member->SetIsMemberPrivate(itemType % 2 == 1);
    Bytes saved = SignatureAndData(member);

    // Starts at a value other than the expected 0, so that the check proves Load has set it.
    uint64_t remaining = 1;
    std::unique_ptr<InterfaceMember> copy = Load(saved, &remaining);
    EXPECT_EQ(remaining, 0u);
    EXPECT_EQ(copy->GetItemType(), itemType);
    EXPECT_EQ(copy->GetEnvType(), kItemTypes[itemType].envType);
    EXPECT_EQ(copy->GetClassType(), kItemTypes[itemType].classType);
    EXPECT_STREQ(copy->GetName(), member->GetName());
    EXPECT_EQ(copy->GetIsMemberPrivate(), itemType % 2 == 1);
    ASSERT_NE(copy->GetInternalInstance(), nullptr);
    // Beyond the class type number, the value objects themselves must agree on their type.
    EXPECT_TRUE(
        copy->GetInternalInstance()->IsSameType(member->GetInternalInstance()));
    // Saving the copy again covers the value data too, which the getters above don't look at.
    EXPECT_EQ(SignatureAndData(copy.get()), saved);
  }
}

TEST_F(MemberPersistenceTest, MemberWithoutInternalInstance) {
  InterfaceMember bare;
  // A member that was never given a class type has no value object, so its data save writes no
  // bytes and reports an error instead.
  Bytes data = SaveToBytes([&](ZelFileSaver* s) { bare.SaveItemData(s); });
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(Texts(engine()->errorMessage),
            std::vector<std::string>{"Member = NULL!!"});
  Bytes signature = Signature(&bare);
  // Stops the test before the iterator arithmetic below could step in front of a shorter buffer.
  ASSERT_GE(signature.size(), 4u);
  // The IIIS tag is written even without a value object, as the last four bytes of the signature.
  EXPECT_EQ(std::string(signature.end() - 4, signature.end()), "IIIS");

  // Read back by a member whose stored class type makes an instance: its
  // readers find none of their tags and leave what follows alone.
  Bytes stream =
      StreamBuilder().Int32("IICT", 2).Tag("IIIS").Tag("INNO").bytes();
  uint64_t remaining = 0;
  std::unique_ptr<InterfaceMember> member = Load(stream, &remaining);
  EXPECT_NE(member->GetInternalInstance(), nullptr);
  // Just the four bytes of the INNO tag are left, so neither the signature nor the data reader has
  // consumed it.
  EXPECT_EQ(remaining, 4u);
}

// A block of another size than its field is read as far as it goes: a
// longer one fills the field and no more, a shorter one only its own bytes.
TEST_F(MemberPersistenceTest, BlocksOfAnotherSizeAreReadAsFarAsTheyGo) {
  const unsigned char two[2] = {2, 0};
  Bytes stream = StreamBuilder()
                     .Tag("IIIT")
                     .Block(Bytes(8, 1))
                     .Tag("IIET")
                     .Block(two, sizeof(two))
                     .Text("IIIN", std::string(300, 'z').c_str(), 300)
                     .Tag("IIIS")
                     .bytes();
  uint64_t remaining = 1;
  std::unique_ptr<InterfaceMember> member = Load(stream, &remaining);
  EXPECT_EQ(remaining, 0u);
  // Four of the eight 0x01 bytes fill the int; the other four are passed over, or the tags after
  // them would not be found.
  EXPECT_EQ(member->GetItemType(), 0x01010101);
  // The environment type was -1: its two low bytes are replaced.
  EXPECT_EQ(static_cast<uint32_t>(member->GetEnvType()), 0xFFFF0002u);
  EXPECT_EQ(std::string(member->GetName()), std::string(78, 'z'));
  // The stream has no IICT entry, so the class type keeps its initial -1, for which the factory
  // makes nothing.
  EXPECT_EQ(member->GetInternalInstance(), nullptr);
}

TEST_F(MemberPersistenceTest, OnlyChannelMembersHaveChannelData) {
  Interface* iface = AddInterface();
  InterfaceMember* value = iface->AddNewMember(kItemValuePerInstance);
  InterfaceMember* channel = iface->AddNewMember(kItemChannelShared);
  dynamic_cast<IItemChannel*>(channel->GetInternalInstance())
      ->SetChannelType(kSkipDataChannelTypeGuid, -1);
  auto channelData = [](InterfaceMember* member) {
    return SaveToBytes([&](ZelFileSaver* s) { member->SaveChannelData(s); });
  };
  EXPECT_TRUE(channelData(value).empty());
  // For this channel type the saved channel data is the bare SKDA tag, which makes the reads below
  // easy to count in bytes.
  EXPECT_EQ(channelData(channel), StreamBuilder().Tag("SKDA").bytes());

  BytesLoader loader(StreamBuilder().Tag("SKDA").bytes());
  // Both members share one loader: the value member must return before touching the stream, so
  // that the channel member still finds the four-byte tag.
  value->LoadChannelData(loader.get(), group_);
  EXPECT_EQ(loader.remaining(), 4u);
  channel->LoadChannelData(loader.get(), group_);
  EXPECT_EQ(loader.remaining(), 0u);
}

}  // namespace
