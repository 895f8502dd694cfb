/*
 * Checks how a link attaches to a member's cache manager the first time it is asked, answers
 * through that manager afterwards, and lets go of it. The fixture supplies a real value to find:
 * an interface with a value member, a combination holding it and one class instance. The tests
 * then end the attachment from both sides, by destroying or assigning the link and by removing the
 * member or releasing the interface, and check that neither side keeps a pointer to the other.
 */
#include "interfacecreation/InterfaceCacheLink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/InterfaceMemberCacheManager.h"
#include "interfacecreation/ItemTypes.h"
#include "interfacecreation/MemberInstance.h"
#include "testing/ModuleTest.h"

namespace {

// An interface with a value member, held by a combination that has one
// class instance.
class InterfaceCacheLinkTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    iface_ = AddInterface();
    member_ = iface_->AddNewMember(kItemValuePerInstance);
    def_ = iface_->GetInterfaceDef();
    channel_->CreateNewInterfaceComb();
    combination_ = channel_->GetInterfaceComb(0);
    ASSERT_TRUE(combination_->AddInterface(&def_, -1));
    // The link looks values up by GetInstanceNr(0), so the number the combination hands out has to
    // be stored in the class instance before a test asks for its value.
    classInstance_.SetInstanceNr(combination_->CreateInstance(&classInstance_));
  }

  // Member number 0 is the value member from SetUp. The def and the number matter only while the
  // link is detached, when GetUncached passes them to the registry.
  MemberInstance* Ask(InterfaceCacheLink& link, int classType,
                      ClassInstance* classInstance) {
    return link.GetClassMemberInstance(classType, classInstance, &def_, 0);
  }

  void RemoveTheInterface() { channel_->RemoveInterface(0); }

  Interface* iface_ = nullptr;
  InterfaceMember* member_ = nullptr;
  InterfaceDef def_;
  InterfaceCombination* combination_ = nullptr;
  TestClassInstance classInstance_;
};

TEST_F(InterfaceCacheLinkTest, AnswersForTheMemberItAttachedTo) {
  InterfaceCacheLink link;
  EXPECT_EQ(link.GetCacheManager(), nullptr);
  // Without a class instance the question attaches the link and gets the member's own default
  // object.
  EXPECT_EQ(Ask(link, kClassTypeValue, nullptr),
            member_->GetInternalInstance());
  EXPECT_EQ(link.GetCacheManager(), member_->GetMemberCacheManager());
  EXPECT_EQ(link.GetMemberIndex(), 0);

  // The link is attached by now, so this goes to the manager's GetItem, which finds nothing cached
  // and looks the value up through the registry.
  MemberInstance* value = Ask(link, kClassTypeValue, &classInstance_);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value, combination_->GetInstanceInterfaceMember(
                       iface_->GetUniqueId(), 0, 0));
  EXPECT_NE(value, member_->GetInternalInstance());

  // Once attached, the def and member number given are not looked at.
  EXPECT_EQ(
      link.GetClassMemberInstance(kClassTypeValue, &classInstance_, nullptr, 9),
      value);
}

TEST_F(InterfaceCacheLinkTest, UnknownInterfaceLeavesTheLinkDetached) {
  InterfaceCacheLink link;
  InterfaceDef unknown;
  // No interface is registered under this GUID, so CreateCacheLink leaves the manager null. The
  // null def in the second question is turned away before the registry is asked.
  unknown.interfaceGuid.Data1 = 12345;
  EXPECT_EQ(link.GetClassMemberInstance(kClassTypeValue, nullptr, &unknown, 0),
            nullptr);
  EXPECT_EQ(link.GetClassMemberInstance(kClassTypeValue, nullptr, nullptr, 0),
            nullptr);
  EXPECT_EQ(link.GetCacheManager(), nullptr);
}

TEST_F(InterfaceCacheLinkTest, WrongClassTypeDetachesAndLeavesTheList) {
  auto link = std::make_unique<InterfaceCacheLink>();
  EXPECT_EQ(Ask(*link, kClassTypeVector, &classInstance_), nullptr);
  // The first three messages come from GetItemInternalItem (type asked for, type of the member,
  // its name), the last from GetUncached once it has released the link.
  EXPECT_EQ(Texts(engine()->errorMessage),
            (std::vector<std::string>{"!=itemType", "!=itemType", "!=itemType",
                                      "EROR"}));
  EXPECT_EQ(link->GetCacheManager(), nullptr);
  EXPECT_EQ(link->GetIndex(), -1);
  EXPECT_EQ(link->GetMemberIndex(), -1);

  registry()->ResetCallCounts();
  // A failed attachment is not remembered: the link is detached again, so the same question makes
  // one more CreateCacheLink call.
  EXPECT_EQ(Ask(*link, kClassTypeVector, nullptr), nullptr);
  EXPECT_EQ(registry()->GetCallCount(InterfaceRegistry::kCreateCacheLink), 1);

  // The interface holds no pointer to the link: destroying the link first and
  // then the member and the interface touches nothing freed.
  link.reset();
  iface_->RemoveItem(0);
  RemoveTheInterface();
}

TEST_F(InterfaceCacheLinkTest, CopiesStartDetached) {
  InterfaceCacheLink attached;
  ASSERT_NE(Ask(attached, kClassTypeValue, nullptr), nullptr);

  InterfaceCacheLink copy(attached);
  // Attached first, so that the assignment has a place in the interface's list to give up.
  auto assigned = std::make_unique<InterfaceCacheLink>();
  ASSERT_NE(Ask(*assigned, kClassTypeValue, nullptr), nullptr);
  *assigned = attached;
  for (InterfaceCacheLink* link : {&copy, assigned.get()}) {
    EXPECT_EQ(link->GetCacheManager(), nullptr);
    EXPECT_EQ(link->GetIndex(), -1);
    EXPECT_EQ(link->GetMemberIndex(), -1);
  }
  EXPECT_EQ(attached.GetCacheManager(), member_->GetMemberCacheManager());

  // The assigned link left its place; the copy attaches to one of its own.
  assigned.reset();
  EXPECT_EQ(Ask(copy, kClassTypeValue, nullptr),
            member_->GetInternalInstance());
  EXPECT_NE(copy.GetIndex(), attached.GetIndex());
  iface_->RemoveItem(0);
  EXPECT_EQ(copy.GetCacheManager(), nullptr);
  EXPECT_EQ(attached.GetCacheManager(), nullptr);
}

TEST_F(InterfaceCacheLinkTest, DestroyedAttachedLinkLeavesTheInterfaceSafe) {
  auto destroyed = std::make_unique<InterfaceCacheLink>();
  InterfaceCacheLink survivor;
  ASSERT_NE(Ask(*destroyed, kClassTypeValue, nullptr), nullptr);
  ASSERT_NE(Ask(survivor, kClassTypeValue, nullptr), nullptr);

  // The destructor has to take the link out of the interface's list, because removing the member
  // detaches the links still listed and would write to the freed one.
  destroyed.reset();
  iface_->RemoveItem(0);
  EXPECT_EQ(survivor.GetCacheManager(), nullptr);
  RemoveTheInterface();
}

TEST_F(InterfaceCacheLinkTest, ReleasedInterfaceDetachesItsLinks) {
  auto link = std::make_unique<InterfaceCacheLink>();
  ASSERT_NE(Ask(*link, kClassTypeValue, &classInstance_), nullptr);
  // Release clears the link's manager while the link is alive, so its destructor has nothing left
  // to release.
  iface_->Release();
  EXPECT_EQ(link->GetCacheManager(), nullptr);
  link.reset();
  RemoveTheInterface();  // runs Release again
}

// A manager given directly, without attaching through the interface (index
// -1), is not the interface's to keep alive for the link: once its member is
// removed, nothing that ends or re-attaches the link may read it.
TEST_F(InterfaceCacheLinkTest,
       ManagerGivenDirectlyIsNotReadAfterItsMemberGoes) {
  const std::vector<void (*)(InterfaceCacheLink*, Interface*)> endings = {
      [](InterfaceCacheLink* link, Interface*) { delete link; },
      [](InterfaceCacheLink* link, Interface*) {
        *link = InterfaceCacheLink();
        delete link;
      },
      [](InterfaceCacheLink* link, Interface* iface) {
        iface->CreateCacheLink(link, 1);
        EXPECT_EQ(link->GetCacheManager(),
                  iface->GetMember(1)->GetMemberCacheManager());
        iface->ReleaseCacheLink(link);
        delete link;
      },
  };
  // This becomes member 1, which the third ending attaches to. It is made outside the loop so that
  // it outlasts the member removed in each round.
  iface_->AddNewMember(kItemValuePerInstance);
  for (size_t i = 0; i < endings.size(); ++i) {
    SCOPED_TRACE(i);
    auto* link = new InterfaceCacheLink();
    InterfaceMember* member = iface_->AddNewMember(kItemValuePerInstance);
    // SetCacheManager stores the pointer alone and leaves the index at -1, which is what
    // ReleaseFromInterface tests before it reads the manager.
    link->SetCacheManager(member->GetMemberCacheManager());
    iface_->RemoveItem(member->GetMemberIndexNr());
    endings[i](link, iface_);
  }
}

}  // namespace
