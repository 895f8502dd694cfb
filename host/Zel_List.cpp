/*
 * Keeps untyped pointers in one heap array, with a count of positions in use and a capacity that
 * grows on demand. Adding either appends or fills the lowest null position, depending on a
 * process-wide mode that is read from the environment once or set directly. The firstMaybeFree_
 * hint makes that search short: no position below it is null, so whatever clears a position must
 * lower it.
 */
#include "brindle/Zel_List.h"

#include <cstdlib>
#include <cstring>

namespace {

// -1 until the environment has been read.
int reusePositions = -1;

}  // namespace

Zel_List::Zel_List() = default;

Zel_List::Zel_List(const Zel_List& other) { *this = other; }

Zel_List& Zel_List::operator=(const Zel_List& other) {
  // Without this test, self-assignment would drop the count to 0 and lose the entries.
  if (this == &other) return *this;
  // Zeroing the count first keeps Reserve from copying old pointers that are about to be
  // overwritten.
  ReleaseItems();
  Reserve(other.count_);
  if (other.count_ > 0) {
    std::memcpy(items_, other.items_, sizeof(void*) * other.count_);
  }
  count_ = other.count_;
  firstMaybeFree_ = other.firstMaybeFree_;
  return *this;
}

Zel_List::~Zel_List() { delete[] items_; }

void Zel_List::Reserve(int count) {
  if (count <= capacity_) return;
  int capacity = capacity_ > 0 ? capacity_ : 4;
  while (capacity < count) {
    // Doubles from 4, so a need of 9 gives 4, 8, 16. Above 2^29 it takes the exact count, since
    // doubling 2^30 would overflow int.
    capacity = capacity > (1 << 29) ? count : capacity * 2;
  }
  void** items = new void*[capacity];
  if (count_ > 0) std::memcpy(items, items_, sizeof(void*) * count_);
  delete[] items_;
  items_ = items;
  capacity_ = capacity;
}

// Unlike Reserve, allocates exactly the count asked for, for callers that know the final size.
void Zel_List::ReserveItems(int count) {
  if (count <= capacity_) return;
  void** items = new void*[count];
  if (count_ > 0) std::memcpy(items, items_, sizeof(void*) * count_);
  delete[] items_;
  items_ = items;
  capacity_ = count;
}

void Zel_List::SetItem(void* item, int index) {
  if (index < 0) return;
  if (index >= count_) {
    Reserve(index + 1);
    // New array slots are uninitialised, so the gap must be nulled before the count covers it.
    for (int i = count_; i < index; ++i) items_[i] = nullptr;
    count_ = index + 1;
  }
  items_[index] = item;
  if (item == nullptr && index < firstMaybeFree_) firstMaybeFree_ = index;
}

int Zel_List::AddItemOrNULL(void* item) {
  if (ReusesPositions()) {
    while (firstMaybeFree_ < count_ && items_[firstMaybeFree_] != nullptr) {
      ++firstMaybeFree_;
    }
    if (firstMaybeFree_ < count_) {
      items_[firstMaybeFree_] = item;
      return firstMaybeFree_;
    }
  }
  Reserve(count_ + 1);
  items_[count_] = item;
  return count_++;
}

// Keeps the array and its capacity, so refilling the list needs no new allocation up to that size.
void Zel_List::ReleaseItems() {
  count_ = 0;
  firstMaybeFree_ = 0;
}

bool Zel_List::ReusesPositions() {
  if (reusePositions < 0) {
    const char* setting = std::getenv("BRINDLE_LIST_REUSES_POSITIONS");
    reusePositions = setting != nullptr && std::strcmp(setting, "1") == 0;
  }
  return reusePositions == 1;
}

// Overrides the environment for all lists; called before the first lookup, it means the variable
// is not read.
void Zel_List::SetReusesPositions(bool reuse) { reusePositions = reuse; }
