// Prints the table of the goals from the figures file the benchmark
// programs wrote (FigureTable.h): bench/run.sh runs it after the last.
//
//   figure_table FILE
#include <cstdio>

#include "bench/FigureTable.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FIGURES_FILE\n", argv[0]);
    return 2;
  }
  FigureTable::Print(FigureTable::ReadFile(argv[1]), false);
  return 0;
}
