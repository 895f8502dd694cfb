// The program the tests of RunProcess run: it copies its standard input to
// its standard output, writes each argument after the exit status on a line
// of its own to standard error, then the value of the environment variable
// BRINDLE_PROCESS_CHILD ("unset" without it), and exits with the status
// given as its first argument.
//
//   brindle_process_child STATUS [ARGUMENT...]
#include <cstdio>
#include <cstdlib>

#include "brindle/System.h"

int main(int argc, char** argv) {
  // Bytes as they are on every system, with no line-end translation.
  brindle_system::PrepareStandardStreams();
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), stdin)) > 0) {
    std::fwrite(buffer, 1, got, stdout);
  }
  for (int i = 2; i < argc; ++i) std::fprintf(stderr, "[%s]\n", argv[i]);
  const char* value = std::getenv("BRINDLE_PROCESS_CHILD");
  std::fprintf(stderr, "%s\n", value != nullptr ? value : "unset");
  return argc > 1 ? std::atoi(argv[1]) : 0;
}
