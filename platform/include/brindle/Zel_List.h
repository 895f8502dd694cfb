// The host's growable list of untyped pointers. It owns nothing: removing or
// releasing entries never touches what they point to. Positions are numbers
// that callers keep; a cleared position stays in the list as null.
//
// AddItemOrNULL answers the index where the item now stands. By default it
// appends, so a number is never reused; a host may instead fill the first
// null position, as the list's contract allows, and callers rely only on
// the index it answers. The stand-in does that when the environment
// variable BRINDLE_LIST_REUSES_POSITIONS is 1 when the first list adds an
// item, or after SetReusesPositions(true).
//
// The list holds its entries in one array of its own (no standard library
// type), so that its layout is the same for every compiler that includes
// it; records other modules see hold lists by value.
#ifndef BRINDLE_ZEL_LIST_H_
#define BRINDLE_ZEL_LIST_H_

#include "brindle/BrindleExport.h"

class BRINDLE_API Zel_List {
 public:
  Zel_List();
  Zel_List(const Zel_List& other);             // holds the same pointers
  Zel_List& operator=(const Zel_List& other);  // holds the same pointers
  ~Zel_List();

  // Number of positions, null positions included.
  int GetItemCount() const { return count_; }

  // The entry at the index; null for a cleared position and for any index
  // outside the list.
  void* GetItem(int index) const {
    return static_cast<unsigned>(index) < static_cast<unsigned>(count_)
               ? items_[index]
               : nullptr;
  }

  // Stores at the index, growing the list with null positions as needed.
  // A negative index changes nothing.
  void SetItem(void* item, int index);

  // Adds the item and answers the index where it now stands (see above).
  int AddItemOrNULL(void* item);

  // Empties the list without touching what the pointers point to.
  void ReleaseItems();

  // Makes room for `count` positions at once (exactly that many when the
  // list has less), so that filling them one by one allocates no more. The
  // positions themselves are not added.
  void ReserveItems(int count);

  // Host-side: whether AddItemOrNULL fills the first null position.
  static bool ReusesPositions();
  static void SetReusesPositions(bool reuse);

 private:
  void Reserve(int count);

  void** items_ = nullptr;
  int count_ = 0;
  int capacity_ = 0;
  // No position below this one is null (while positions are reused).
  int firstMaybeFree_ = 0;
};

#endif  // BRINDLE_ZEL_LIST_H_
