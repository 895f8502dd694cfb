// Runs each figure of a benchmark program in a process of its own, so that
// no figure inherits the memory, caches or allocator state another one left
// behind: the program runs itself again with --figure=NAME for each of its
// figures in turn (brindle_system::RunProcess) and passes their output on.
// Their figures go to one figures file (FigureTable.h); a program run on
// its own, without bench/run.sh's file, prints the table of its figures
// at the end.
//
// A figure may take each of its samples in a fresh process too: RunSample
// runs the program with the sample's arguments and reads the one line the
// sample prints (PrintSample).
#ifndef BRINDLE_BENCH_FIGUREPROCESSES_H_
#define BRINDLE_BENCH_FIGUREPROCESSES_H_

#include <string>
#include <vector>

#include "bench/SampleClock.h"

class FigureProcesses {
 public:
  // Takes "--NAME=VALUE" out of the arguments and answers VALUE; "" when
  // it is not there.
  static std::string TakeOption(const char* name, int* argc, char** argv);

  // Runs `program` once per figure, with --figure=FIGURE and the other
  // arguments (argv[1] on), one after another. Answers main's exit status:
  // 1 when a figure's process failed.
  static int RunEach(const std::string& program,
                     const std::vector<std::string>& figures, int argc,
                     char** argv);

  // Runs the arguments (the program first) and reads their sample. False,
  // with the reason in *error, when it did not run, failed or printed none.
  static bool RunSample(const std::vector<std::string>& arguments,
                        Sample* sample, std::string* error);

  // The sample's line, for RunSample in the process that started this one.
  static void PrintSample(const Sample& sample);
};

#endif  // BRINDLE_BENCH_FIGUREPROCESSES_H_
