// The replaced global operator new and delete of a test program (and, on
// Windows, of the host and module DLLs of a test build): every allocation
// goes through AllocationCounter.
#include <cstddef>
#include <new>

#include "testing/AllocationCounter.h"

// Read by AllocationCounter::Now, so that a program that uses the counter
// links these definitions too, also when a library it links (a sanitizer's
// run time) defines the operators first.
extern const bool kAllocationHooksLinked = true;

void* operator new(size_t size) {
  if (void* memory = AllocationCounter::Allocate(size)) return memory;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return AllocationCounter::Allocate(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return AllocationCounter::Allocate(size);
}
void operator delete(void* memory) noexcept { AllocationCounter::Free(memory); }
void operator delete[](void* memory) noexcept {
  AllocationCounter::Free(memory);
}
void operator delete(void* memory, size_t) noexcept {
  AllocationCounter::Free(memory);
}
void operator delete[](void* memory, size_t) noexcept {
  AllocationCounter::Free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  AllocationCounter::Free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  AllocationCounter::Free(memory);
}
