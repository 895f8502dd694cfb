/*
 * Holds the table of speed goals, finds a goal by its key and formats a value in that goal's unit.
 * FigureTable looks up each figure it records here, and prints its table by walking the goals in
 * this order.
 */
#include "bench/FigureGoals.h"

#include <cstdio>

// Built on the first call and kept until the program ends, so pointers and references into it can
// be held.
const std::vector<FigureGoal>& FigureGoals() {
  // Keys must not contain a space, because FigureTable splits a key from a label at the first one.
  // In the 8N / N rows exactly linear growth would give 8, so a goal of 9 leaves an eighth on top.
  static const std::vector<FigureGoal> goals = {
      {"load_parse/fresh",
       "load with class-instance creation / peer parse, fresh pages", 1, ""},
      {"load_parse/kept",
       "load with class-instance creation / peer parse, memory kept", 1, ""},
      {"save_serialize/fresh", "save / peer serialize, fresh pages", 1, ""},
      {"save_serialize/kept", "save / peer serialize, memory kept", 1, ""},
      {"creation_floor/fresh",
       "class-instance creation (10 x 20) / its floor, fresh pages", 1.5, ""},
      {"creation_floor/kept",
       "class-instance creation (10 x 20) / its floor, memory kept", 1.5, ""},
      {"scale/save", "save 8N / N, N = 1000, fresh processes", 9, ""},
      {"scale/load", "load 8N / N, N = 1000, fresh processes", 9, ""},
      {"scale/teardown", "teardown 8N / N, N = 1000, fresh processes", 9, ""},
      {"cached_read/1000/in_order",
       "cached read / hand-written reader, 10^3 in order", 1.1, ""},
      {"cached_read/100000/in_order",
       "cached read / hand-written reader, 10^5 in order", 1.1, ""},
      {"cached_read/1000000/in_order",
       "cached read / hand-written reader, 10^6 in order", 1.1, ""},
      {"cached_read/1000/random",
       "cached read / hand-written reader, 10^3 random", 1.1, ""},
      {"cached_read/100000/random",
       "cached read / hand-written reader, 10^5 random", 1.1, ""},
      {"cached_read/1000000/random",
       "cached read / hand-written reader, 10^6 random", 1.1, ""},
      {"long_way/1000", "long-way read, in order, 10^3 class instances", 25,
       "ns"},
      {"long_way/100000", "long-way read, in order, 10^5 class instances", 25,
       "ns"},
      {"long_way/1000000", "long-way read, in order, 10^6 class instances", 25,
       "ns"},
  };
  return goals;
}

// Compares the whole text of the key, case included.
const FigureGoal* FindFigureGoal(const std::string& key) {
  for (const FigureGoal& goal : FigureGoals()) {
    if (key == goal.key) return &goal;
  }
  return nullptr;
}

// Rounds for display only: 1.104 reads "1.10", while the check against the goal uses the unrounded
// value.
std::string FigureValueText(const FigureGoal& goal, double value) {
  char text[32];
  if (goal.unit[0] == '\0') {
    std::snprintf(text, sizeof(text), "%.2f", value);
  } else {
    std::snprintf(text, sizeof(text), "%.1f %s", value, goal.unit);
  }
  return text;
}
