/*
 * Checks the list's positions: growth with nulls, reads outside the range, the two ways of adding,
 * copying and emptying. The entries are addresses of three file-level ints, so comparisons are by
 * identity. Tests whose expected indices depend on the adding mode create a ListReuseMode first;
 * the others expect results that hold in both modes.
 */
#include "brindle/Zel_List.h"

#include <gtest/gtest.h>

#include "testing/HostTest.h"

namespace {

int first = 1, second = 2, third = 3;

TEST(Zel_List, SetItemGrowsWithNullPositions) {
  Zel_List list;
  list.SetItem(&first, 3);
  ASSERT_EQ(list.GetItemCount(), 4);
  for (int index = 0; index < 3; ++index) {
    EXPECT_EQ(list.GetItem(index), nullptr) << index;
  }
  EXPECT_EQ(list.GetItem(3), &first);

  // Overwriting inside the list and clearing its last position must both leave the count at 4.
  list.SetItem(&second, 1);
  list.SetItem(nullptr, 3);
  EXPECT_EQ(list.GetItemCount(), 4);
  EXPECT_EQ(list.GetItem(1), &second);
  EXPECT_EQ(list.GetItem(3), nullptr);

  list.SetItem(&third, -1);
  EXPECT_EQ(list.GetItemCount(), 4);
}

TEST(Zel_List, GetItemIsNullOutsideTheList) {
  Zel_List list;
  EXPECT_EQ(list.GetItem(0), nullptr);
  list.AddItemOrNULL(&first);
  // Covers one below the range, the first index past the single entry, and a far larger one.
  for (int index : {-1, 1, 2, 1 << 30}) {
    EXPECT_EQ(list.GetItem(index), nullptr) << index;
  }
}

TEST(Zel_List, AddAlwaysAppendsSoNumbersAreNeverReused) {
  ListReuseMode appending(false);
  Zel_List list;
  EXPECT_EQ(list.AddItemOrNULL(&first), 0);
  EXPECT_EQ(list.AddItemOrNULL(&second), 1);
  list.SetItem(nullptr, 0);
  // Position 0 is null by now, yet the item goes to the end, so a caller still holding number 0
  // finds null and not a stranger's item.
  EXPECT_EQ(list.AddItemOrNULL(&third), 2);
  // A null item takes a number of its own as well.
  EXPECT_EQ(list.AddItemOrNULL(nullptr), 3);
  EXPECT_EQ(list.GetItemCount(), 4);
  EXPECT_EQ(list.GetItem(0), nullptr);
  EXPECT_EQ(list.GetItem(2), &third);
}

TEST(Zel_List, AHostMayFillTheFirstNullPositionInstead) {
  ListReuseMode reusing(true);
  Zel_List list;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list.AddItemOrNULL(&first), i);
  // Cleared from high to low, so the second call has to lower the search start from 3 to 1.
  list.SetItem(nullptr, 3);
  list.SetItem(nullptr, 1);
  EXPECT_EQ(list.AddItemOrNULL(&second), 1);
  EXPECT_EQ(list.AddItemOrNULL(&third), 3);
  // No null is left among positions 0 to 4, so the item is appended.
  EXPECT_EQ(list.AddItemOrNULL(&third), 5);
  list.SetItem(&first, 8);  // positions 6 and 7 are new and null
  EXPECT_EQ(list.AddItemOrNULL(&second), 6);
  EXPECT_EQ(list.GetItemCount(), 9);
  EXPECT_EQ(list.GetItem(1), &second);
  EXPECT_EQ(list.GetItem(3), &third);
}

TEST(Zel_List, CopiesHoldTheSamePointersIndependently) {
  Zel_List list;
  list.AddItemOrNULL(&first);
  // Skips position 1, so the copies must carry a null over as well.
  list.SetItem(&second, 2);

  Zel_List copy(list);
  Zel_List assigned;
  // Gives the target an entry of its own, which the assignment has to replace and not add to.
  assigned.AddItemOrNULL(&third);
  assigned = list;
  for (const Zel_List* other : {&copy, &assigned}) {
    ASSERT_EQ(other->GetItemCount(), 3);
    EXPECT_EQ(other->GetItem(0), &first);
    EXPECT_EQ(other->GetItem(1), nullptr);
    EXPECT_EQ(other->GetItem(2), &second);
  }

  copy.SetItem(&third, 0);
  // Fills position 1 or appends at 3, depending on the mode; the original must show neither.
  copy.AddItemOrNULL(&third);
  EXPECT_EQ(list.GetItem(0), &first);
  EXPECT_EQ(list.GetItemCount(), 3);
}

TEST(Zel_List, ReleaseItemsEmptiesWithoutTouchingTheItems) {
  Zel_List list;
  list.AddItemOrNULL(&first);
  list.AddItemOrNULL(&second);
  list.ReleaseItems();
  EXPECT_EQ(list.GetItemCount(), 0);
  EXPECT_EQ(list.GetItem(0), nullptr);
  EXPECT_EQ(first, 1);
  // Numbering starts again at 0 after a release, even where positions are not reused.
  EXPECT_EQ(list.AddItemOrNULL(&third), 0);
}

}  // namespace
