#include "testing/AllocationCounter.h"

#include <cstdlib>
#include <cstring>

#include <malloc.h>

// Defined beside the replaced operators (AllocationHooks.cpp).
extern const bool kAllocationHooksLinked;

namespace {

// The size the allocator gave the block: counted when it is made and when it
// is freed, so that no header is needed and a block freed by another module
// of the process is accounted the same.
size_t UsableSize(void* block) {
#if defined(_WIN32)
  return _msize(block);
#else
  return malloc_usable_size(block);
#endif
}

AllocationCounter::Snapshot counts;
size_t peakLiveBytes = 0;
size_t failCountdown = 0;
bool failed = false;
unsigned char freshByte = 0;

}  // namespace

void* AllocationCounter::Allocate(size_t size) {
  if (failCountdown > 0 && --failCountdown == 0) {
    failed = true;
    return nullptr;
  }
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) return nullptr;
  if (freshByte != 0) std::memset(block, freshByte, size);
  ++counts.allocations;
  counts.bytes += size;
  counts.liveBytes += UsableSize(block);
  if (counts.liveBytes > peakLiveBytes) peakLiveBytes = counts.liveBytes;
  return block;
}

void AllocationCounter::Free(void* memory) {
  if (memory == nullptr) return;
  counts.liveBytes -= UsableSize(memory);
  std::free(memory);
}

AllocationCounter::Snapshot AllocationCounter::Now() {
  Snapshot now = counts;
  if (!kAllocationHooksLinked) now.allocations = 0;
  return now;
}

void AllocationCounter::FailAllocation(size_t n) {
  failCountdown = n;
  failed = false;
}

bool AllocationCounter::FailureHappened() { return failed; }

void AllocationCounter::FillFreshMemory(unsigned char byte) {
  freshByte = byte;
}

size_t AllocationCounter::TakePeakLiveBytes() {
  const size_t peak = peakLiveBytes;
  peakLiveBytes = counts.liveBytes;
  return peak;
}
