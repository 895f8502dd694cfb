// The figures of the goals (FigureGoals.h) as the benchmark programs
// measure them, and the table `make bench` ends with.
//
// A program records each figure it measures: the figure's line is printed
// at once and appended to the file that the environment variable
// BRINDLE_BENCH_FIGURES names, when it names one, one line a figure:
// KEY, VALUE and DETAIL separated by tabs. bench/run.sh gives all programs
// one such file and prints the table of it after the last (figure_table).
// A figure measured beside a goal's (a floor) is recorded under the goal's
// key and a label of its own, and printed under that goal's line; it is no
// goal itself.
#ifndef BRINDLE_BENCH_FIGURETABLE_H_
#define BRINDLE_BENCH_FIGURETABLE_H_

#include <string>
#include <vector>

struct MeasuredFigure {
  std::string key;  // a goal's key; for a figure beside it, then its label
  double value = 0;
  std::string detail;  // what it was measured from: both sides' times
};

class FigureTable {
 public:
  static constexpr const char* kFileVariable = "BRINDLE_BENCH_FIGURES";

  // Prints the figure's line and appends it to the figures file. A key
  // without a goal is a fault of the program: it is printed as one.
  static void Record(const std::string& key, double value,
                     const std::string& detail);

  // Prints the line of a figure measured beside the goal of that key, as
  // a ratio with the label, and appends it to the figures file.
  static void RecordBeside(const std::string& goalKey, const std::string& label,
                           double value, const std::string& detail);

  // The figures in the file; lines that do not parse are left out.
  static std::vector<MeasuredFigure> ReadFile(const std::string& path);

  // The table: each goal with its figure (the last recorded for its key),
  // measured value, goal and whether it is met, the detail below it, then
  // how many goals were met; the figures recorded beside a goal below its
  // line. A goal with no figure reads "not measured"; with onlyMeasured
  // those are left out.
  static void Print(const std::vector<MeasuredFigure>& figures,
                    bool onlyMeasured);
};

#endif  // BRINDLE_BENCH_FIGURETABLE_H_
