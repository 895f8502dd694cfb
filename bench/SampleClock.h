// One sample of a benchmark: the wall time of a timed section and the page
// faults the process took in it, from getrusage. A minor fault is served
// from memory (the first touch of a page the process has not had, or has
// given back, is one); a major one waits for I/O. Printed beside each time,
// they tell a figure that pays for fresh memory from one that does not.
#ifndef BRINDLE_BENCH_SAMPLECLOCK_H_
#define BRINDLE_BENCH_SAMPLECLOCK_H_

#include <benchmark/benchmark.h>

#include <chrono>

struct Sample {
  double seconds = 0;
  double minorFaults = 0;
  double majorFaults = 0;
};

// Two timed sections taken as one.
inline Sample operator+(Sample a, const Sample& b) {
  a.seconds += b.seconds;
  a.minorFaults += b.minorFaults;
  a.majorFaults += b.majorFaults;
  return a;
}

// Started when made; Stop answers the sample since then.
class SampleClock {
 public:
  // The names of the benchmarks' page-fault counters.
  static constexpr const char* kMinorFaults = "minor_faults";
  static constexpr const char* kMajorFaults = "major_faults";

  SampleClock();

  Sample Stop() const;

  // The sample as the iteration's time (for a benchmark that uses manual
  // time) and its faults as the iteration's counters.
  static void Report(benchmark::State& state, const Sample& sample);

  // The faults of a sample taken over all of a benchmark's iterations, as
  // counters per iteration.
  static void ReportFaultsPerIteration(benchmark::State& state,
                                       const Sample& sample);

 private:
  std::chrono::steady_clock::time_point start_;
  long minorFaults_ = 0;
  long majorFaults_ = 0;
};

#endif  // BRINDLE_BENCH_SAMPLECLOCK_H_
