#include "host/Zel_List.h"

Zel_List::Zel_List() = default;

Zel_List::Zel_List(const Zel_List& other) = default;

Zel_List& Zel_List::operator=(const Zel_List& other) = default;

Zel_List::~Zel_List() = default;

void Zel_List::SetItem(void* item, int index) {
  if (index < 0) return;
  size_t position = static_cast<size_t>(index);
  if (position >= items_.size()) items_.resize(position + 1, nullptr);
  items_[position] = item;
}

int Zel_List::AddItemOrNULL(void* item) {
  items_.push_back(item);
  return static_cast<int>(items_.size() - 1);
}

void Zel_List::ReleaseItems() { items_.clear(); }
