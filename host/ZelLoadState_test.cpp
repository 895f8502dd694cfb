#include "brindle/ZelLoadState.h"

#include <gtest/gtest.h>

#include <string>

#include "brindle/ZelFileLoader.h"
#include "testing/HostTest.h"
#include "testing/StreamBuilder.h"

namespace {

constexpr const char* kStopped =
    "Load stopped: the data asks for more memory than its size allows";

using LoadStateTest = HostTest;

// A file of `size` bytes, 'a', 'b', 'c', ... over and over.
Bytes Letters(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
  return bytes;
}

// Loaders made for a part of a file's bytes, at any depth, and for a copy
// made while it is read, read for the file's one load; their positions are
// positions in the file, and every position in a copy is the one where its
// maker stood.
TEST_F(LoadStateTest, PartsAndCopiesReadForTheLoadOfTheFile) {
  Bytes file = Letters(100);
  BytesLoader whole(file);
  ZelFileLoader part;
  part.SetPartBuffer(whole->GetTagData() + 20, 50, *whole);
  ZelFileLoader inner;
  inner.SetPartBuffer(part.GetTagData() + 5, 10, part);
  ASSERT_TRUE(inner.AddBufferPos(3));
  Bytes copied = Letters(30);
  ASSERT_TRUE(whole->AddBufferPos(60));
  ZelFileLoader copy;
  copy.SetPartBuffer(copied.data(), 30, *whole);
  ZelFileLoader copyPart;
  copyPart.SetPartBuffer(copy.GetTagData() + 10, 10, copy);
  ASSERT_TRUE(copyPart.AddBufferPos(4));

  for (ZelFileLoader* loader : {&part, &inner, &copy, &copyPart}) {
    EXPECT_EQ(&loader->GetLoadState(), &whole->GetLoadState());
  }
  EXPECT_EQ(part.GetFileOffset(), 20u);
  EXPECT_EQ(inner.GetFileOffset(), 28u);
  EXPECT_EQ(copy.GetFileOffset(), 60u);
  EXPECT_EQ(copyPart.GetFileOffset(), 60u);

  // Given bytes of its own, a loader starts a load of its own.
  part.SetBuffer(file.data(), 10, false);
  EXPECT_NE(&part.GetLoadState(), &whole->GetLoadState());
  EXPECT_EQ(part.GetFileOffset(), 0u);
}

// Every reader of the file draws on its one allowance: 64 bytes per byte
// of the file and 64 KiB. A charge past it stops the load, once.
TEST_F(LoadStateTest, TheAllowanceHoldsForTheWholeFile) {
  Bytes file = Letters(1000);
  BytesLoader whole(file);
  ZelLoadState& load = whole->GetLoadState();
  EXPECT_EQ(load.GetAllowance(),
            ZelLoadState::kBytesPerFileByte * 1000 + ZelLoadState::kBaseBytes);
  ZelFileLoader part;
  part.SetPartBuffer(whole->GetTagData() + 100, 100, *whole);
  ASSERT_TRUE(part.GetLoadState().Charge(load.GetAllowance() - 10));
  {
    const ZelLoadState::Reading reading(&part);
    EXPECT_EQ(ZelLoadState::Running(), &load);
    EXPECT_EQ(ZelLoadState::RunningReader(), &part);
    EXPECT_TRUE(ZelLoadState::ChargeRunning(10));
    EXPECT_FALSE(ZelLoadState::RunningStopped());
    EXPECT_FALSE(ZelLoadState::ChargeRunning(1));
    EXPECT_TRUE(ZelLoadState::RunningStopped());
    EXPECT_FALSE(load.Charge(1));
  }
  EXPECT_TRUE(load.Stopped());
  EXPECT_EQ(Texts(engine()->errorMessage), std::vector<std::string>{kStopped});
  ASSERT_TRUE(load.HasDamage());
  EXPECT_EQ(load.GetFirstDamage().offset, 100u);

  // Outside any load nothing is charged.
  EXPECT_EQ(ZelLoadState::Running(), nullptr);
  EXPECT_TRUE(ZelLoadState::ChargeRunning(UINT64_MAX));
  EXPECT_FALSE(ZelLoadState::RunningStopped());
}

// The first damage is kept with where it lies in the file, what the reader
// expected and what it found; every damage sends the reader's own message.
TEST_F(LoadStateTest, TheFirstDamageIsKeptWithItsPlaceInTheFile) {
  Bytes file = StreamBuilder().Raw(Letters(40)).Tag("XYZW").Tag("ICIT").bytes();
  BytesLoader whole(file);
  ZelFileLoader part;
  part.SetPartBuffer(whole->GetTagData() + 30, 18, *whole);
  ASSERT_TRUE(part.AddBufferPos(10));
  ZelLoadState& load = whole->GetLoadState();
  EXPECT_FALSE(load.HasDamage());
  load.ReportDamage(part, "an interface entry", "ERROR LoadInterface", "at");
  ASSERT_TRUE(part.AddBufferPos(8));
  load.ReportDamage(part, "something else", "ERROR LoadInterfaceChannelData",
                    3);
  load.ReportDamage(part, "more", "ERROR LOADING SIG");

  ASSERT_TRUE(load.HasDamage());
  EXPECT_EQ(load.GetFirstDamage().offset, 40u);
  EXPECT_EQ(load.GetFirstDamage().expected, "an interface entry");
  EXPECT_EQ(load.GetFirstDamage().found, "'XYZWICIT'");
  EXPECT_EQ(Lines(engine()->errorMessage),
            (std::vector<std::string>{"ERROR LoadInterface at",
                                      "ERROR LoadInterfaceChannelData 3",
                                      "ERROR LOADING SIG"}));
  EXPECT_EQ(part.GetNextBytesText(), "the end of the data");

  // A new load forgets the old one's damage.
  whole->SetBuffer(file.data(), static_cast<int>(file.size()), false);
  EXPECT_FALSE(whole->GetLoadState().HasDamage());
}

// A stop for a stream out of step ends with the Enclosed read it happened
// in; stored data cut short so is a loss, which the readers around it answer
// as a failure, and a copy's bytes are not.
TEST_F(LoadStateTest, AStopOutOfStepEndsWithTheReadThatHasALength) {
  Bytes file = Letters(64);
  BytesLoader whole(file);
  ZelLoadState& load = whole->GetLoadState();
  const ZelLoadState::Outcome outer(&load);
  {
    const ZelLoadState::Enclosed copy(&load, false);
    load.StopOutOfStep(*whole);
    EXPECT_TRUE(load.Stopped());
  }
  EXPECT_FALSE(load.Stopped());
  EXPECT_FALSE(outer.Failed());
  {
    const ZelLoadState::Enclosed block(&load, true);
    const ZelLoadState::Outcome inner(&load);
    load.StopOutOfStep(*whole);
    load.StopOutOfStep(*whole);
    EXPECT_TRUE(inner.Failed());
  }
  EXPECT_FALSE(load.Stopped());
  EXPECT_TRUE(outer.Failed());
  EXPECT_EQ(load.GetLossCount(), 1u);
  // Said once per stop.
  EXPECT_EQ(Texts(engine()->errorMessage).size(), 2u);

  const ZelLoadState::Outcome later(&load);
  EXPECT_FALSE(later.Failed());
  load.NoteLoss("lost");
  EXPECT_TRUE(later.Failed());
}

// The running load is the innermost reader's; when it ends, the one that
// ran before runs again, with the reader it had.
TEST_F(LoadStateTest, ReadingNestsAndCountsLevels) {
  Bytes first = Letters(10);
  Bytes second = Letters(10);
  BytesLoader a(first);
  BytesLoader b(second);
  ZelFileLoader aPart;
  aPart.SetPartBuffer(a->GetTagData(), 5, *a);
  {
    const ZelLoadState::Reading outer(a.get());
    {
      const ZelLoadState::Reading part(&aPart);
      EXPECT_EQ(ZelLoadState::RunningReader(), &aPart);
      {
        const ZelLoadState::Reading other(b.get());
        EXPECT_EQ(ZelLoadState::Running(), &b->GetLoadState());
      }
      EXPECT_EQ(ZelLoadState::RunningReader(), &aPart);
    }
    EXPECT_EQ(ZelLoadState::Running(), &a->GetLoadState());
    EXPECT_EQ(ZelLoadState::RunningReader(), a.get());
    const ZelLoadState::Level one(&a->GetLoadState());
    {
      const ZelLoadState::Level two(&aPart.GetLoadState());
      EXPECT_EQ(a->GetLoadState().GetDepth(), 2);
    }
    EXPECT_EQ(a->GetLoadState().GetDepth(), 1);
  }
  EXPECT_EQ(ZelLoadState::Running(), nullptr);
  EXPECT_EQ(a->GetLoadState().GetDepth(), 0);
}

}  // namespace
