// The goals the module's speed is held to: the figures `make bench` ends
// with, in the order of its table. A figure is a ratio of two times taken
// in one process and one memory state (MemoryState.h), or a time; each is
// at most its goal. docs/benchmarks.md says what each one measures.
#ifndef BRINDLE_BENCH_FIGUREGOALS_H_
#define BRINDLE_BENCH_FIGUREGOALS_H_

#include <string>
#include <vector>

struct FigureGoal {
  const char* key;    // as the benchmark programs record it
  const char* label;  // as the table shows it
  double most;        // the goal: the figure is at most this
  const char* unit;   // "" for a ratio, else the unit of a time ("ns")
};

// Every goal, in the table's order.
const std::vector<FigureGoal>& FigureGoals();

// The goal of that key, or null.
const FigureGoal* FindFigureGoal(const std::string& key);

// "2.89" for a ratio, "25.3 ns" for a time.
std::string FigureValueText(const FigureGoal& goal, double value);

#endif  // BRINDLE_BENCH_FIGUREGOALS_H_
