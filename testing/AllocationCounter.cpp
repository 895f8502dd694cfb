#include "testing/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

// Each block carries its size in front, so that frees can be counted too;
// the header keeps the block aligned as malloc's own blocks are.
constexpr size_t kHeader = alignof(std::max_align_t);

AllocationCounter::Snapshot counts;
size_t peakLiveBytes = 0;
size_t failCountdown = 0;
bool failed = false;

void* CountedAllocation(size_t size) {
  if (failCountdown > 0 && --failCountdown == 0) {
    failed = true;
    return nullptr;
  }
  void* block = std::malloc(size + kHeader);
  if (block == nullptr) return nullptr;
  *static_cast<size_t*>(block) = size;
  ++counts.allocations;
  counts.bytes += size;
  counts.liveBytes += size;
  if (counts.liveBytes > peakLiveBytes) peakLiveBytes = counts.liveBytes;
  return static_cast<char*>(block) + kHeader;
}

void CountedFree(void* memory) {
  if (memory == nullptr) return;
  void* block = static_cast<char*>(memory) - kHeader;
  counts.liveBytes -= *static_cast<size_t*>(block);
  std::free(block);
}

}  // namespace

AllocationCounter::Snapshot AllocationCounter::Now() { return counts; }

void AllocationCounter::FailAllocation(size_t n) {
  failCountdown = n;
  failed = false;
}

bool AllocationCounter::FailureHappened() { return failed; }

size_t AllocationCounter::TakePeakLiveBytes() {
  const size_t peak = peakLiveBytes;
  peakLiveBytes = counts.liveBytes;
  return peak;
}

void* operator new(size_t size) {
  if (void* memory = CountedAllocation(size)) return memory;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return CountedAllocation(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return CountedAllocation(size);
}
void operator delete(void* memory) noexcept { CountedFree(memory); }
void operator delete[](void* memory) noexcept { CountedFree(memory); }
void operator delete(void* memory, size_t) noexcept { CountedFree(memory); }
void operator delete[](void* memory, size_t) noexcept { CountedFree(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  CountedFree(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  CountedFree(memory);
}
