// Running a helper program (Graphviz's dot) without a shell: the program
// is found on PATH and given an argument vector, so no file name or other
// text can be read as shell syntax. Its standard input is fed from memory
// and its standard output and error are collected.
#ifndef BRINDLE_TOOLS_SUBPROCESS_H_
#define BRINDLE_TOOLS_SUBPROCESS_H_

#include <string>
#include <vector>

struct ProgramRun {
  int exitStatus = -1;  // -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs argv[0] with the arguments, writes `input` to its standard input and
// waits for it. Answers false, with the system's reason in *error, when the
// program cannot be started or its pipes fail.
bool RunProgram(const std::vector<std::string>& argv, const std::string& input,
                ProgramRun* run, std::string* error);

#endif  // BRINDLE_TOOLS_SUBPROCESS_H_
