// brindle: the command-line host of the InterfaceCreation module. It loads
// the module's library the way the host does and runs one command.
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "brindle/System.h"
#include "tools/DescriptorOutput.h"
#include "tools/Program.h"

int main(int argc, char** argv) {
#ifdef SIGXFSZ
  // A write past the file-size limit then fails with EFBIG like any failed
  // write, instead of the signal ending the program halfway. (The host's
  // saver never writes past the limit; standard output would.)
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  const bool outputOpen = brindle_system::PrepareStandardStreams();
  try {
    DescriptorOutput output(STDOUT_FILENO);
    return RunProgram(std::vector<std::string>(argv + 1, argv + argc),
                      outputOpen, output, std::cerr);
  } catch (const std::bad_alloc&) {
    // Before a command could start (RunProgram answers the rest itself).
    std::cerr << "brindle: out of memory\n";
    return 1;
  }
}
