#include "brindle/Invariant.h"

#include <gtest/gtest.h>

namespace {

// A belief that holds lets the code go its way; the condition is evaluated
// once, in either build.
TEST(InvariantTest, AHeldBeliefAnswersItsConditionOnce) {
  int evaluated = 0;
  auto counted = [&](bool value) {
    ++evaluated;
    return value;
  };
  EXPECT_TRUE(BRINDLE_ALWAYS(counted(true)));
  EXPECT_FALSE(BRINDLE_NEVER(counted(false)));
  BRINDLE_INDEX_CHECK(counted(true));
#ifdef NDEBUG
  EXPECT_EQ(evaluated, 2);
#else
  EXPECT_EQ(evaluated, 3);
#endif
}

// A wrong belief stops a debug build; a release build takes the guard's
// safe way out.
TEST(InvariantTest, AWrongBeliefStopsADebugBuildAndTakesTheGuardInRelease) {
  bool guarded = false;
  EXPECT_DEBUG_DEATH(
      {
        if (!BRINDLE_ALWAYS(1 + 1 == 3)) guarded = true;
      },
      "believed always: \" \"1 \\+ 1 == 3");
  EXPECT_DEBUG_DEATH(
      {
        if (BRINDLE_NEVER(1 + 1 == 2)) guarded = true;
      },
      "believed never: \" \"1 \\+ 1 == 2");
  EXPECT_DEBUG_DEATH(BRINDLE_INDEX_CHECK(1 + 1 == 3), "an index disagrees");
#ifdef NDEBUG
  EXPECT_TRUE(guarded);
#else
  EXPECT_FALSE(guarded);
#endif
}

}  // namespace
