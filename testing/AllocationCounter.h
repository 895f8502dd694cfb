// Counts every allocation of the test program that links this file: it
// replaces the global operator new and delete, so allocations made inside
// the host and module libraries count too. A test takes a Snapshot before
// and after what it measures, or makes one chosen allocation fail.
#ifndef BRINDLE_TESTING_ALLOCATIONCOUNTER_H_
#define BRINDLE_TESTING_ALLOCATIONCOUNTER_H_

#include <cstddef>

class AllocationCounter {
 public:
  struct Snapshot {
    size_t allocations = 0;  // calls of operator new since the start
    size_t bytes = 0;        // bytes asked for since the start
    size_t liveBytes = 0;    // bytes allocated and not yet freed
  };
  static Snapshot Now();
  // The most bytes alive at once since the last call (or the start).
  static size_t TakePeakLiveBytes();
  // Makes the n-th allocation from now fail as an exhausted memory does
  // (operator new throws std::bad_alloc, the nothrow form answers null);
  // 0 stops failing. Answers whether the planned failure has happened.
  static void FailAllocation(size_t n);
  static bool FailureHappened();
};

#endif  // BRINDLE_TESTING_ALLOCATIONCOUNTER_H_
