/*
 * Carries figures from the benchmark processes to one final table. Record and RecordBeside print a
 * figure at once and append it as a line of key, value and detail, split by tabs, to the file the
 * environment names. ReadFile turns such lines back into figures, and Print sets them beside the
 * goals of FigureGoals.
 */
#include "bench/FigureTable.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

#include "bench/FigureGoals.h"

namespace {

// The detail on one line of the file: no tab, no line end.
std::string OneField(std::string text) {
  // Tabs and line ends separate fields and figures in the file, so one left in the text would
  // break ReadFile's split.
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// A figure beside a goal is kept under the goal's key, a space (no key has
// one) and its label.
constexpr char kBeside = ' ';

// Opens, appends and closes on each call, so that processes run one after another add to the same
// file. Without the variable the figure is only printed.
void AppendToFile(const std::string& key, double value,
                  const std::string& detail) {
  const char* path = std::getenv(FigureTable::kFileVariable);
  if (path == nullptr || path[0] == '\0') return;
  std::ofstream file(path, std::ios::app);
  char number[32];
  // Seventeen significant digits bring back exactly the same double when ReadFile parses them.
  std::snprintf(number, sizeof(number), "%.17g", value);
  file << OneField(key) << '\t' << number << '\t' << OneField(detail) << '\n';
}

}  // namespace

// A key without a goal is reported and not written to the file.
void FigureTable::Record(const std::string& key, double value,
                         const std::string& detail) {
  const FigureGoal* goal = FindFigureGoal(key);
  if (goal == nullptr) {
    std::printf("figure %s: no such goal\n", key.c_str());
    return;
  }
  std::printf("figure %s = %s (goal <= %s: %s)\n    %s\n", goal->label,
              FigureValueText(*goal, value).c_str(),
              FigureValueText(*goal, goal->most).c_str(),
              value <= goal->most ? "met" : "NOT met", detail.c_str());
  std::fflush(stdout);
  AppendToFile(key, value, detail);
}

// The value is shown in the goal's unit but not judged against the goal.
void FigureTable::RecordBeside(const std::string& goalKey,
                               const std::string& label, double value,
                               const std::string& detail) {
  const FigureGoal* goal = FindFigureGoal(goalKey);
  if (goal == nullptr) {
    std::printf("figure beside %s: no such goal\n", goalKey.c_str());
    return;
  }
  std::printf("beside %s: %s = %s\n    %s\n", goal->label, label.c_str(),
              FigureValueText(*goal, value).c_str(), detail.c_str());
  std::fflush(stdout);
  // The combined key reads like "long_way/1000 some label"; Print takes it apart again at the
  // first space, so the label may contain spaces itself.
  AppendToFile(goalKey + kBeside + label, value, detail);
}

// A file that cannot be opened gives an empty list, and malformed lines are skipped.
std::vector<MeasuredFigure> FigureTable::ReadFile(const std::string& path) {
  std::vector<MeasuredFigure> figures;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    const size_t first = line.find('\t');
    // Only the first two tabs split the line. In "k", tab, "1.5", tab, "abc" they stand at 1 and
    // 5, so the number is the 5 - 1 - 1 = 3 characters from 2 on.
    const size_t second =
        first == std::string::npos ? first : line.find('\t', first + 1);
    if (second == std::string::npos) continue;
    MeasuredFigure figure;
    figure.key = line.substr(0, first);
    const std::string number = line.substr(first + 1, second - first - 1);
    char* end = nullptr;
    figure.value = std::strtod(number.c_str(), &end);
    // Refuses a field that is empty or has anything left after the number.
    if (number.empty() || *end != '\0') continue;
    figure.detail = line.substr(second + 1);
    figures.push_back(std::move(figure));
  }
  return figures;
}

void FigureTable::Print(const std::vector<MeasuredFigure>& figures,
                        bool onlyMeasured) {
  // Both maps point into the caller's list, which stays unchanged during the call. A figure
  // recorded twice shows its last value.
  std::map<std::string, const MeasuredFigure*> byKey;
  // Per goal key, the figures beside it by label (the last of each).
  std::map<std::string, std::map<std::string, const MeasuredFigure*>> beside;
  for (const MeasuredFigure& figure : figures) {
    const size_t space = figure.key.find(kBeside);
    if (space == std::string::npos) {
      byKey[figure.key] = &figure;
    } else {
      beside[figure.key.substr(0, space)][figure.key.substr(space + 1)] =
          &figure;
    }
  }
  std::printf(
      "\n== goals: each figure the median of its samples; both sides of a "
      "ratio in one process and one memory state\n");
  std::printf("%-64s %10s %11s  %s\n", "figure", "measured", "goal", "");
  int goals = 0;
  int met = 0;
  for (const FigureGoal& goal : FigureGoals()) {
    auto found = byKey.find(goal.key);
    // Skipped before counting, so the closing line speaks only of goals that have a figure.
    if (found == byKey.end() && onlyMeasured) continue;
    ++goals;
    const std::string most = "<= " + FigureValueText(goal, goal.most);
    // Without onlyMeasured a missing figure counts among the goals but not as met, and figures
    // recorded beside it are not shown either.
    if (found == byKey.end()) {
      std::printf("%-64s %10s %11s  %s\n", goal.label, "-", most.c_str(),
                  "not measured");
      continue;
    }
    const MeasuredFigure& figure = *found->second;
    const bool isMet = figure.value <= goal.most;
    if (isMet) ++met;
    std::printf("%-64s %10s %11s  %s\n", goal.label,
                FigureValueText(goal, figure.value).c_str(), most.c_str(),
                isMet ? "met" : "NOT met");
    if (!figure.detail.empty()) std::printf("    %s\n", figure.detail.c_str());
    // A goal with nothing beside it gets an empty map here and prints no rows; otherwise the rows
    // come sorted by label.
    for (const auto& next : beside[goal.key]) {
      const std::string label = "  beside it: " + next.first;
      std::printf("%-64s %10s\n", label.c_str(),
                  FigureValueText(goal, next.second->value).c_str());
      if (!next.second->detail.empty()) {
        std::printf("    %s\n", next.second->detail.c_str());
      }
    }
  }
  std::printf("goals met: %d of %d\n", met, goals);
}
