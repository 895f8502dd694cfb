// The floor of tearing the benchmark project down: reading, once, every
// object the teardown destroys, in the order it destroys them. Per
// combination, position by position, the combination's own instance and
// then each class instance's instance of that interface, and in each of
// them every value object the record holds (its first word, as a virtual
// call reads it; a text member's text and characters too). Nothing is
// destroyed and nothing freed: what is left is the memory traffic the
// teardown cannot avoid, as the project's size grows.
#ifndef BRINDLE_BENCH_TEARDOWNFLOOR_H_
#define BRINDLE_BENCH_TEARDOWNFLOOR_H_

#include "bench/SampleClock.h"

class BenchProject;

// Reads the project's objects as the teardown reaches them, timed.
Sample VisitWhatTeardownDestroys(const BenchProject& project);

#endif  // BRINDLE_BENCH_TEARDOWNFLOOR_H_
