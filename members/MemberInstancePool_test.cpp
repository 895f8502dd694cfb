#include "members/MemberInstancePool.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

#include "interfacecreation/IItemFunction.h"
#include "interfacecreation/IItemText.h"
#include "interfacecreation/IItemValue.h"
#include "testing/ModuleTest.h"

namespace {

class MemberInstancePoolTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    if (!MemberInstancePool::Pooling()) {
      GTEST_SKIP() << "objects come from the general allocator here";
    }
  }

  // A value object made for the pool.
  std::unique_ptr<MemberInstance> MakeIn(MemberInstancePool* pool) {
    MemberInstancePool::ForNextObject inPool(pool);
    return std::unique_ptr<MemberInstance>(new IItemValue());
  }
};

TEST_F(MemberInstancePoolTest, ObjectsGoBackToThePoolTheyCameFrom) {
  MemberInstancePool pool;
  std::unique_ptr<MemberInstance> first = MakeIn(&pool);
  std::unique_ptr<MemberInstance> second = MakeIn(&pool);
  static_cast<IItemValue*>(second.get())->SetValue(2.0f);
  EXPECT_EQ(pool.LiveObjects(), 2u);
  EXPECT_EQ(static_cast<IItemValue*>(first.get())->GetValue(), 0.0f);

  MemberInstance* freed = first.get();
  first.reset();  // through the virtual destructor
  EXPECT_EQ(pool.LiveObjects(), 1u);
  std::unique_ptr<MemberInstance> third = MakeIn(&pool);
  EXPECT_EQ(third.get(), freed);  // its room again
  EXPECT_EQ(static_cast<IItemValue*>(second.get())->GetValue(), 2.0f);
  third.reset();
  second.reset();
  EXPECT_EQ(pool.LiveObjects(), 0u);
}

// Only the object named goes into the pool: not a second one, not what a
// copy makes besides itself, not an object too large for the pool.
TEST_F(MemberInstancePoolTest, OnlyTheNextObjectComesFromThePool) {
  MemberInstancePool pool;
  {
    MemberInstancePool::ForNextObject inPool(&pool);
    std::unique_ptr<MemberInstance> named(new IItemValue());
    std::unique_ptr<MemberInstance> next(new IItemValue());
    EXPECT_EQ(pool.LiveObjects(), 1u);
  }
  IItemText text;
  text.SetText("some text");
  {
    MemberInstancePool::ForNextObject inPool(&pool);
    std::unique_ptr<MemberInstance> copy(text.Clone());
    EXPECT_EQ(pool.LiveObjects(), 1u);
    EXPECT_STREQ(static_cast<IItemText*>(copy.get())->GetText(), "some text");
  }
  {
    MemberInstancePool::ForNextObject inPool(&pool);
    std::unique_ptr<MemberInstance> large(new IItemFunction());
    EXPECT_EQ(pool.LiveObjects(), 0u);
  }
  std::unique_ptr<MemberInstance> outside(new IItemValue());
  EXPECT_EQ(pool.LiveObjects(), 0u);
}

// Code built against a header without the class's operator new makes its
// objects with the plain one; deleting such an object through the virtual
// destructor must give its room back to the general allocator.
TEST_F(MemberInstancePoolTest, AnObjectMadeWithThePlainOperatorNewIsDeleted) {
  MemberInstancePool pool;
  std::unique_ptr<MemberInstance> pooled = MakeIn(&pool);
  for (int i = 0; i < 100; ++i) {
    void* room = ::operator new(sizeof(IItemValue));
    MemberInstance* plain = ::new (room) IItemValue();
    delete plain;
  }
  EXPECT_EQ(pool.LiveObjects(), 1u);
}

// The interfaces of one channel share a pool; it lives while any of them
// holds it, so that an object freed after the interface that made it has
// gone still finds its pool; once none holds it, the owner gets a new one.
TEST_F(MemberInstancePoolTest, OneOwnersPoolLivesWhileAnyHolderKeepsIt) {
  const int channel = 0;
  const int otherChannel = 0;
  std::shared_ptr<MemberInstancePool> first =
      MemberInstancePool::SharedBy(&channel);
  std::shared_ptr<MemberInstancePool> second =
      MemberInstancePool::SharedBy(&channel);
  EXPECT_EQ(first, second);
  EXPECT_NE(MemberInstancePool::SharedBy(&otherChannel), first);

  std::unique_ptr<MemberInstance> made = MakeIn(first.get());
  first.reset();
  EXPECT_EQ(second->LiveObjects(), 1u);
  made.reset();
  EXPECT_EQ(second->LiveObjects(), 0u);

  second.reset();
  std::shared_ptr<MemberInstancePool> renewed =
      MemberInstancePool::SharedBy(&channel);
  std::unique_ptr<MemberInstance> again = MakeIn(renewed.get());
  EXPECT_EQ(renewed->LiveObjects(), 1u);
}

}  // namespace
