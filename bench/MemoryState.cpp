#include "bench/MemoryState.h"

#include <malloc.h>

namespace {

// The allocator's own defaults for both; setting them fixes them, where
// the allocator would otherwise raise its mapping threshold as it frees.
constexpr int kMapAbove = 128 * 1024;
constexpr int kGiveBackAbove = 128 * 1024;

}  // namespace

bool MemoryState::FromName(const std::string& name, Kind* kind) {
  if (name == "fresh") {
    *kind = kFresh;
  } else if (name == "kept") {
    *kind = kKept;
  } else {
    return false;
  }
  return true;
}

MemoryState::MemoryState(Kind kind) : kind_(kind) {
  if (kind == kFresh) {
    mallopt(M_MMAP_THRESHOLD, kMapAbove);
    mallopt(M_TRIM_THRESHOLD, kGiveBackAbove);
  } else {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, -1);
  }
}

void MemoryState::BeforeSample() const {
  if (kind_ == kFresh) malloc_trim(0);
}

const char* MemoryState::Name() const {
  return kind_ == kFresh ? "fresh" : "kept";
}

const char* MemoryState::Label() const {
  return kind_ == kFresh ? "fresh pages" : "memory kept";
}
