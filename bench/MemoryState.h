// The memory state in which both sides of a figure are measured, set once
// in the figure's process, before anything is built, so that a ratio of two
// times compares their work and not what each found in the allocator:
//
//   fresh  every sample takes fresh memory from the system: large blocks
//          are mapped anew, and the pages freed since the last sample are
//          given back before it (malloc_trim), so that the sample pays the
//          first touch of every page it writes, as a program that has just
//          started does, or one that saves into a buffer it has not had.
//   kept   the allocator keeps every page it has had (no block is mapped
//          on its own, nothing is given back), and a warm-up run of each
//          side before the samples has given it what they need, so that a
//          sample touches only pages the process already has, as a program
//          that has run for a while does.
//
// Both are settings of the GNU C library's allocator (mallopt), for the
// whole process.
#ifndef BRINDLE_BENCH_MEMORYSTATE_H_
#define BRINDLE_BENCH_MEMORYSTATE_H_

#include <string>

class MemoryState {
 public:
  enum Kind { kFresh, kKept };

  // "fresh" or "kept"; false for another name.
  static bool FromName(const std::string& name, Kind* kind);

  // Sets the allocator for the kind.
  explicit MemoryState(Kind kind);

  // Right before each timed section: gives back what the allocator holds
  // free (fresh); nothing (kept).
  void BeforeSample() const;

  // "fresh" or "kept", as figures are named by it; "fresh pages" or
  // "memory kept", as their lines name it.
  const char* Name() const;
  const char* Label() const;

 private:
  Kind kind_;
};

#endif  // BRINDLE_BENCH_MEMORYSTATE_H_
