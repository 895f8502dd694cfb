/*
 * Collects benchmark results as the library reports them and turns them into figures, descriptions
 * and ratios. RunBenchmarks passes the reporter to the library, which calls ReportRuns with groups
 * of runs; these are filed by name in one map for aggregates and one for single runs. Find chooses
 * between the maps, and Seconds, Describe and Ratio go through it, so they are of use only after
 * the runs.
 */
#include "bench/FigureReporter.h"

#include <algorithm>
#include <cstdio>

#include "bench/SampleClock.h"

namespace {

// Leaves out the other parts of the library's run name, such as the repetition count, so that
// callers can ask for plain "BM_Name/args".
std::string NameOf(const benchmark::BenchmarkReporter::Run& run) {
  return run.run_name.args.empty()
             ? run.run_name.function_name
             : run.run_name.function_name + "/" + run.run_name.args;
}

// A counter the benchmark did not set reads as 0.
double CounterOf(const benchmark::BenchmarkReporter::Run& run,
                 const char* name) {
  auto found = run.counters.find(name);
  return found != run.counters.end() ? found->second.value : 0;
}

// A time in the unit that suits it.
std::string TimeText(double seconds) {
  // Picks the unit by size and keeps two decimals below 100, one from there on: 0.0123 gives
  // "12.30 ms" and 0.25 gives "250.0 ms".
  const char* unit = "s";
  double value = seconds;
  if (seconds < 1e-6) {
    unit = "ns";
    value = seconds * 1e9;
  } else if (seconds < 1e-3) {
    unit = "us";
    value = seconds * 1e6;
  } else if (seconds < 1) {
    unit = "ms";
    value = seconds * 1e3;
  }
  char text[32];
  std::snprintf(text, sizeof(text), "%.*f %s", value < 100 ? 2 : 1, value,
                unit);
  return text;
}

}  // namespace

void FigureReporter::ReportRuns(const std::vector<Run>& runs) {
  // Of the aggregates, the ones the figures take: the median, the fastest
  // and the slowest (mean, deviation and variation are left out).
  std::vector<Run> shown;
  // Filters the printed lines only; the loop further down goes over the full list.
  for (const Run& run : runs) {
    if (run.run_type != Run::RT_Aggregate || run.aggregate_name == "median" ||
        run.aggregate_name == "min" || run.aggregate_name == "max") {
      shown.push_back(run);
    }
  }
  ConsoleReporter::ReportRuns(shown);
  for (const Run& run : runs) {
    if (run.error_occurred) continue;
    const std::string name = NameOf(run);
    // The adjusted time is per iteration in the run's own unit, and the multiplier is that unit's
    // count per second: 2500000 ns / 1e9 = 0.0025 s.
    const double seconds = run.GetAdjustedRealTime() /
                           benchmark::GetTimeUnitMultiplier(run.time_unit);
    if (run.run_type == Run::RT_Aggregate) {
      // Median, min and max arrive as separate runs of one name, and each fills in its own part of
      // the same entry.
      BenchFigure& figure = aggregated_[name];
      if (run.aggregate_name == "median") {
        figure.seconds = seconds;
        figure.minorFaults = CounterOf(run, SampleClock::kMinorFaults);
        figure.majorFaults = CounterOf(run, SampleClock::kMajorFaults);
      } else if (run.aggregate_name == "min") {
        figure.fastest = seconds;
      } else if (run.aggregate_name == "max") {
        figure.slowest = seconds;
      }
    } else if (run.iterations > 0) {
      // Each further repetition overwrites the entry, so the last one stays. With fastest equal to
      // slowest, Describe prints no range.
      BenchFigure& figure = single_[name];
      figure.seconds = figure.fastest = figure.slowest = seconds;
      figure.minorFaults = CounterOf(run, SampleClock::kMinorFaults);
      figure.majorFaults = CounterOf(run, SampleClock::kMajorFaults);
    }
  }
}

const BenchFigure* FigureReporter::Find(const std::string& name) const {
  auto aggregated = aggregated_.find(name);
  // An aggregate entry counts only once its median is in; otherwise the single run answers.
  if (aggregated != aggregated_.end() && aggregated->second.seconds > 0) {
    return &aggregated->second;
  }
  auto single = single_.find(name);
  return single != single_.end() ? &single->second : nullptr;
}

double FigureReporter::Seconds(const std::string& name) const {
  const BenchFigure* figure = Find(name);
  return figure != nullptr ? figure->seconds : 0.0;
}

std::string FigureReporter::Describe(const std::string& label,
                                     const std::string& name) const {
  const BenchFigure* figure = Find(name);
  if (figure == nullptr) return label + " not measured";
  std::string text = label + " " + TimeText(figure->seconds);
  if (figure->slowest > figure->fastest) {
    text += " [" + TimeText(figure->fastest) + " - " +
            TimeText(figure->slowest) + "]";
  }
  char faults[96];
  std::snprintf(faults, sizeof(faults), ", page faults %.0f minor / %.0f major",
                figure->minorFaults, figure->majorFaults);
  return text + faults;
}

bool RunBenchmarks(int argc, char** argv, int repetitions,
                   FigureReporter* reporter) {
  // The library takes the arguments as char**, hence writable arrays instead of string literals.
  static char interleaved[] = "--benchmark_enable_random_interleaving=true";
  std::string repeated =
      "--benchmark_repetitions=" + std::to_string(repetitions);
  // Before the given arguments, which come later and so win.
  std::vector<char*> arguments = {argv[0], interleaved, &repeated[0]};
  arguments.insert(arguments.end(), argv + 1, argv + argc);
  // Counted before the closing null is added, which is not an argument.
  int count = static_cast<int>(arguments.size());
  arguments.push_back(nullptr);
  benchmark::Initialize(&count, arguments.data());
  // Initialize has taken out the flags it knows and lowered count, so what remains after the
  // program name is unknown.
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
    return false;
  }
  benchmark::RunSpecifiedBenchmarks(reporter);
  return true;
}

// Returns median over median. When it answers 0, *detail is left as it was.
double FigureReporter::Ratio(const std::string& numeratorLabel,
                             const std::string& numerator,
                             const std::string& denominatorLabel,
                             const std::string& denominator,
                             std::string* detail) const {
  const BenchFigure* top = Find(numerator);
  const BenchFigure* bottom = Find(denominator);
  if (top == nullptr || bottom == nullptr || top->seconds <= 0 ||
      bottom->seconds <= 0) {
    return 0;
  }
  char fastest[64];
  std::snprintf(fastest, sizeof(fastest), "; fastest against fastest %.2f",
                top->fastest / bottom->fastest);
  *detail = Describe(numeratorLabel, numerator) + "; " +
            Describe(denominatorLabel, denominator) + fastest;
  return top->seconds / bottom->seconds;
}

// The names "min" and "max" must match those ReportRuns looks for. Without these statistics an
// aggregate's fastest and slowest stay 0.
void AddSpreadStatistics(benchmark::internal::Benchmark* bench) {
  bench
      ->ComputeStatistics("min",
                          [](const std::vector<double>& values) {
                            return *std::min_element(values.begin(),
                                                     values.end());
                          })
      ->ComputeStatistics("max", [](const std::vector<double>& values) {
        return *std::max_element(values.begin(), values.end());
      });
}

// Zero stands for a benchmark that did not run, as Seconds answers it.
void PrintRatio(const char* label, double numerator, double denominator) {
  if (numerator <= 0 || denominator <= 0) {
    std::printf("ratio %s: not measured\n", label);
    return;
  }
  std::printf("ratio %s = %.2f\n", label, numerator / denominator);
}

bool PrintRatio(const char* label, double numerator, double denominator,
                double goal) {
  if (numerator <= 0 || denominator <= 0) {
    std::printf("ratio %s: not measured\n", label);
    return false;
  }
  const double ratio = numerator / denominator;
  // Judges the unrounded ratio, so 1.104 against a goal of 1.1 prints as 1.10 and is still not
  // met. A missing figure also counts as not met.
  const bool met = ratio <= goal;
  std::printf("ratio %s = %.2f (goal <= %g: %s)\n", label, ratio, goal,
              met ? "met" : "NOT met");
  return met;
}
