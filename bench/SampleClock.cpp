/*
 * Measures a section as the difference between two readings of the steady clock and of the
 * process's page-fault totals. The two reports hand a sample to the benchmark library, either as
 * one iteration's or as one spread over all iterations.
 */
#include "bench/SampleClock.h"

#include <sys/resource.h>

namespace {

void FaultsSoFar(long* minor, long* major) {
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  *minor = usage.ru_minflt;
  *major = usage.ru_majflt;
}

}  // namespace

SampleClock::SampleClock() {
  FaultsSoFar(&minorFaults_, &majorFaults_);
  // Read last here and first in Stop, so that the getrusage calls stay out of the time.
  start_ = std::chrono::steady_clock::now();
}

Sample SampleClock::Stop() const {
  const auto end = std::chrono::steady_clock::now();
  long minor = 0;
  long major = 0;
  FaultsSoFar(&minor, &major);
  Sample sample;
  sample.seconds = std::chrono::duration<double>(end - start_).count();
  sample.minorFaults = static_cast<double>(minor - minorFaults_);
  sample.majorFaults = static_cast<double>(major - majorFaults_);
  return sample;
}

void SampleClock::Report(benchmark::State& state, const Sample& sample) {
  state.SetIterationTime(sample.seconds);
  state.counters[kMinorFaults] = sample.minorFaults;
  state.counters[kMajorFaults] = sample.majorFaults;
}

void SampleClock::ReportFaultsPerIteration(benchmark::State& state,
                                           const Sample& sample) {
  // The library divides by the iterations: 500 faults over 100 iterations show as 5.
  state.counters[kMinorFaults] = benchmark::Counter(
      sample.minorFaults, benchmark::Counter::kAvgIterations);
  state.counters[kMajorFaults] = benchmark::Counter(
      sample.majorFaults, benchmark::Counter::kAvgIterations);
}
