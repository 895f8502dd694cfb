// The host's growable list of untyped pointers. It owns nothing: removing or
// releasing entries never touches what they point to. Positions are numbers
// that callers keep: AddItemOrNULL always appends, so a number is never
// reused, and a cleared position stays in the list as null.
#ifndef BRINDLE_HOST_ZEL_LIST_H_
#define BRINDLE_HOST_ZEL_LIST_H_

#include <cstddef>
#include <vector>

#include "host/BrindleExport.h"

class BRINDLE_API Zel_List {
 public:
  Zel_List();
  Zel_List(const Zel_List& other);             // holds the same pointers
  Zel_List& operator=(const Zel_List& other);  // holds the same pointers
  ~Zel_List();

  // Number of positions, null positions included.
  int GetItemCount() const { return static_cast<int>(items_.size()); }

  // The entry at the index; null for a cleared position and for any index
  // outside the list.
  void* GetItem(int index) const {
    return (index >= 0 && static_cast<size_t>(index) < items_.size())
               ? items_[static_cast<size_t>(index)]
               : nullptr;
  }

  // Stores at the index, growing the list with null positions as needed.
  // A negative index changes nothing.
  void SetItem(void* item, int index);

  // Appends the item and answers the index where it now stands.
  int AddItemOrNULL(void* item);

  // Empties the list without touching what the pointers point to.
  void ReleaseItems();

 private:
  std::vector<void*> items_;
};

#endif  // BRINDLE_HOST_ZEL_LIST_H_
