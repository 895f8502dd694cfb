// What the benchmark programs print after their runs: each benchmark's time
// per iteration, the median of its repetitions where it has them (else its
// one run), and ratios of those times against their goals.
#ifndef BRINDLE_BENCH_BENCHFIGURES_H_
#define BRINDLE_BENCH_BENCHFIGURES_H_

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Prints as the console reporter does and keeps the times. Colour stays
// off: a coloured line ends with a reset code after its newline, which
// would open the first line printed after the runs.
class FigureReporter : public benchmark::ConsoleReporter {
 public:
  FigureReporter() : ConsoleReporter(OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = NameOf(run);
      const double seconds = run.GetAdjustedRealTime() /
                             benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") medians_[name] = seconds;
      } else if (run.iterations > 0) {
        single_[name] = seconds;
      }
    }
  }

  // Seconds per iteration of "BM_Name/args" (the median of its
  // repetitions, else its one run); 0 when it did not run.
  double Seconds(const std::string& name) const {
    auto median = medians_.find(name);
    if (median != medians_.end()) return median->second;
    auto single = single_.find(name);
    return single != single_.end() ? single->second : 0.0;
  }

 private:
  static std::string NameOf(const Run& run) {
    return run.run_name.args.empty()
               ? run.run_name.function_name
               : run.run_name.function_name + "/" + run.run_name.args;
  }

  std::map<std::string, double> medians_;
  std::map<std::string, double> single_;
};

// "ratio LABEL = VALUE (goal <= GOAL: met)", or a line saying which figure
// is missing. Answers whether the goal was met.
inline bool PrintRatio(const char* label, double numerator, double denominator,
                       double goal) {
  if (numerator <= 0 || denominator <= 0) {
    std::printf("ratio %s: not measured\n", label);
    return false;
  }
  const double ratio = numerator / denominator;
  const bool met = ratio <= goal;
  std::printf("ratio %s = %.2f (goal <= %g: %s)\n", label, ratio, goal,
              met ? "met" : "NOT met");
  return met;
}

#endif  // BRINDLE_BENCH_BENCHFIGURES_H_
