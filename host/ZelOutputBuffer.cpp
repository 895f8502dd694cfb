#include "brindle/ZelOutputBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The least block taken, so that a stream of a few small writes grows once.
constexpr uint64_t kLeastCapacity = 256;

}  // namespace

ZelOutputBuffer::~ZelOutputBuffer() { std::free(data_); }

bool ZelOutputBuffer::Append(const void* data, uint64_t size) {
  if (size > kMaxBytes - size_) return false;
  if (size > capacity_ - size_) {
    // Doubling keeps the number of moves logarithmic; a remapped block
    // costs no copy, a block inside the heap a copy of what was written.
    uint64_t capacity = capacity_ < kLeastCapacity ? kLeastCapacity : capacity_;
    while (capacity < size_ + size) capacity *= 2;
    Resize(capacity < kMaxBytes ? capacity : kMaxBytes);
  }
  if (size > 0) std::memcpy(data_ + size_, data, static_cast<size_t>(size));
  size_ += size;
  return true;
}

void ZelOutputBuffer::Patch(uint64_t offset, const void* data, uint64_t size) {
  assert(offset <= size_ && size <= size_ - offset &&
         "patched bytes that were not written");
  if (size > 0) std::memcpy(data_ + offset, data, static_cast<size_t>(size));
}

void ZelOutputBuffer::Reserve(uint64_t capacity) {
  if (capacity > kMaxBytes) capacity = kMaxBytes;
  if (capacity > capacity_) Resize(capacity);
}

void ZelOutputBuffer::Free() {
  std::free(data_);
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}

void ZelOutputBuffer::Resize(uint64_t capacity) {
  void* grown = std::realloc(data_, static_cast<size_t>(capacity));
  if (grown == nullptr) throw std::bad_alloc();
  data_ = static_cast<char*>(grown);
  capacity_ = capacity;
}
