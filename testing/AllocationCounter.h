// Counts every allocation made through operator new in the test program:
// the program's replaced operator new and delete (AllocationHooks.cpp) call
// Allocate and Free here. On Linux the program's replacement also serves the
// host and module libraries. On Windows every module binds its own operator
// new, so a test build links the same hooks into the host and module DLLs,
// and this counter is a DLL of its own that they all share: allocations the
// DLLs make count too. A test takes a Snapshot before and after what it
// measures, or makes one chosen allocation fail.
#ifndef BRINDLE_TESTING_ALLOCATIONCOUNTER_H_
#define BRINDLE_TESTING_ALLOCATIONCOUNTER_H_

#include <cstddef>

#if defined(_WIN32)
#if defined(BRINDLE_ALLOCATION_COUNTER_BUILDING)
#define BRINDLE_ALLOCATION_COUNTER_API __declspec(dllexport)
#else
#define BRINDLE_ALLOCATION_COUNTER_API __declspec(dllimport)
#endif
#else
#define BRINDLE_ALLOCATION_COUNTER_API
#endif

class BRINDLE_ALLOCATION_COUNTER_API AllocationCounter {
 public:
  struct Snapshot {
    size_t allocations = 0;  // calls of operator new since the start
    size_t bytes = 0;        // bytes asked for since the start
    size_t liveBytes = 0;    // bytes allocated and not yet freed (as the
                             // allocator rounds them)
  };
  static Snapshot Now();
  // The most bytes alive at once since the last call (or the start).
  static size_t TakePeakLiveBytes();
  // Makes the n-th allocation from now fail as an exhausted memory does
  // (operator new throws std::bad_alloc, the nothrow form answers null);
  // 0 stops failing. Answers whether the planned failure has happened.
  static void FailAllocation(size_t n);
  static bool FailureHappened();
  // Fills every block allocated from now on with the byte, as a debugging
  // allocator does, so that memory read before it is written shows; 0 stops
  // (fresh memory from the system is mostly zero anyway).
  static void FillFreshMemory(unsigned char byte);

  // For the replaced operators: a block from malloc, counted, or null when
  // the planned failure comes or malloc fails; and its release.
  static void* Allocate(size_t size);
  static void Free(void* memory);
};

#endif  // BRINDLE_TESTING_ALLOCATIONCOUNTER_H_
