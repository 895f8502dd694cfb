// brindle: the command-line host of the InterfaceCreation module. It loads
// the module's library the way the host does and runs one command.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "brindle/System.h"
#include "tools/Check.h"
#include "tools/CommandLine.h"
#include "tools/Compat.h"
#include "tools/Demo.h"
#include "tools/DescriptorOutput.h"
#include "tools/Diff.h"
#include "tools/Dump.h"
#include "tools/Graph.h"
#include "tools/Host.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int UsageError(const std::string& problem) {
  std::cerr << "brindle: " << problem << " (brindle --help shows the usage)\n";
  return kExitUsage;
}

int Run(const CommandLine& line, std::ostream& out) {
  if (line.WantsHelp()) {
    out << (line.GetCommand().empty()
                ? CommandLine::Usage()
                : CommandLine::CommandUsage(line.GetCommand()));
    return 0;
  }
  if (line.WantsVersion()) {
    out << "brindle " BRINDLE_VERSION "\n";
    return 0;
  }
  std::string modulePath = line.GetValue("--module");
  if (modulePath.empty()) modulePath = DefaultModulePath();
  const std::string& command = line.GetCommand();
  const std::vector<std::string>& operands = line.GetOperands();
  if (command == "demo") {
    return RunDemo(modulePath, line.GetValue("--out"), out, std::cerr);
  }
  if (command == "dump") {
    DumpOptions options;
    options.json = line.HasFlag("--json");
    options.fullHex = line.HasFlag("--hex");
    options.offsets = !line.HasFlag("--no-offsets");
    options.groups = line.GetValues("--groups");
    return RunDump(operands[0], options, out, std::cerr);
  }
  if (command == "check") {
    return RunCheck(modulePath, line.GetValues("--groups"), operands,
                    line.HasFlag("--json"), out, std::cerr);
  }
  if (command == "diff") {
    return RunDiff(operands, line.HasFlag("--git"), line.HasFlag("--json"), out,
                   std::cerr);
  }
  if (command == "compat") {
    return RunCompat(operands[0], operands[1], line.HasFlag("--json"), out,
                     std::cerr);
  }
  return RunGraph(modulePath, operands, line.HasFlag("--svg"), out, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef SIGXFSZ
  // A write past the file-size limit then fails with EFBIG like any failed
  // write, and the save says so and removes its temporary file, instead of
  // the signal ending the program halfway.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  CommandLine line;
  std::string problem;
  if (!line.Parse(std::vector<std::string>(argv + 1, argv + argc), &problem)) {
    return UsageError(problem);
  }
  const std::string who =
      line.GetCommand().empty() ? "brindle" : "brindle " + line.GetCommand();
  if (!brindle_system::PrepareStandardStreams()) {
    std::cerr << who << ": standard output: " << std::strerror(EBADF) << "\n";
    return kExitFailure;
  }
  DescriptorOutput output(STDOUT_FILENO);
  std::ostream out(&output);
  int status = Run(line, out);
  out.flush();
  if (output.GetError() != 0) {
    std::cerr << who
              << ": standard output: " << std::strerror(output.GetError())
              << "\n";
    return kExitFailure;
  }
  return status;
}
