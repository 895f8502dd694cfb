// What the benchmark programs print after their runs: each benchmark's time
// per iteration, the median of its repetitions where it has them (else its
// one run) with the fastest and slowest of them, the page faults beside it
// (the counters of SampleClock.h), and ratios of those times against their
// goals.
#ifndef BRINDLE_BENCH_FIGUREREPORTER_H_
#define BRINDLE_BENCH_FIGUREREPORTER_H_

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// One benchmark's figures, in seconds per iteration and faults per
// iteration (medians where there are repetitions).
struct BenchFigure {
  double seconds = 0;
  double fastest = 0;  // of the repetitions (the one run without them)
  double slowest = 0;
  double minorFaults = 0;
  double majorFaults = 0;
};

// Prints as the console reporter does and keeps the figures. Colour stays
// off: a coloured line ends with a reset code after its newline, which
// would open the first line printed after the runs.
class FigureReporter : public benchmark::ConsoleReporter {
 public:
  FigureReporter() : ConsoleReporter(OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override;

  // The figures of "BM_Name/args" (the median of its repetitions, else its
  // one run); null when it did not run.
  const BenchFigure* Find(const std::string& name) const;

  // Its seconds per iteration; 0 when it did not run.
  double Seconds(const std::string& name) const;

  // "LABEL 12.3 ms [11.9 ms - 13.0 ms], page faults 3012 minor / 0 major"
  // (the median, the fastest and slowest, the faults per iteration), in
  // the unit that suits the time; "LABEL not measured" when it did not run.
  std::string Describe(const std::string& label, const std::string& name) const;

  // The ratio of two benchmarks' medians; 0 when either did not run. The
  // detail describes both, then gives the ratio of their fastest samples,
  // which the machine's noise moves less.
  double Ratio(const std::string& numeratorLabel, const std::string& numerator,
               const std::string& denominatorLabel,
               const std::string& denominator, std::string* detail) const;

 private:
  std::map<std::string, BenchFigure> aggregated_;
  std::map<std::string, BenchFigure> single_;
};

// Runs the registered benchmarks into the reporter, each `repetitions`
// times, the repetitions interleaved in a random order, so that the two
// sides of a ratio share the machine's noise. The arguments may say
// otherwise (--benchmark_repetitions=N,
// --benchmark_enable_random_interleaving=false). False for an argument it
// does not know.
bool RunBenchmarks(int argc, char** argv, int repetitions,
                   FigureReporter* reporter);

// Adds the fastest and slowest repetition to the statistics a benchmark
// reports (as "min" and "max"), for FigureReporter's spread.
void AddSpreadStatistics(benchmark::internal::Benchmark* bench);

// "ratio LABEL = VALUE (goal <= GOAL: met)", or a line saying which figure
// is missing. Answers whether the goal was met.
bool PrintRatio(const char* label, double numerator, double denominator,
                double goal);

// The same for a ratio without a goal: "ratio LABEL = VALUE".
void PrintRatio(const char* label, double numerator, double denominator);

#endif  // BRINDLE_BENCH_FIGUREREPORTER_H_
