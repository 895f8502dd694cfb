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
#include "tools/Demo.h"
#include "tools/DescriptorOutput.h"
#include "tools/Dump.h"
#include "tools/Graph.h"
#include "tools/Host.h"

namespace {

const char kUsage[] =
    "usage: brindle [--module PATH] COMMAND [OPTIONS] [FILE...]\n"
    "       brindle --version\n"
    "\n"
    "The command-line host of the InterfaceCreation module.\n"
    "\n"
    "commands:\n"
    "  demo [--out DIR]     build an example project, save it as "
    "channel-group\n"
    "                       files (into DIR, else a new folder under "
    "$TMPDIR),\n"
    "                       load them into a fresh engine and show what came "
    "back\n"
    "  dump FILE            print the tagged stream of a channel-group file "
    "(or\n"
    "                       of saved class instances) as an indented tree\n"
    "    --json             the same tree as JSON\n"
    "    --hex              unknown and damaged blocks in full\n"
    "    --no-offsets       without the offset column, for diffs\n"
    "  check FILE...        load the files into a fresh engine, in order, "
    "each\n"
    "                       into its own group; report what loaded, damage,\n"
    "                       every message, and a summary\n"
    "  graph FILE...        load the files as check does and print their\n"
    "                       interfaces and combinations as a Graphviz diagram\n"
    "    --svg              rendered by Graphviz's dot\n"
    "  help                 show this text\n"
    "\n"
    "options:\n"
    "  --module PATH        the module library to load; default: "
    "$BRINDLE_MODULE,\n"
    "                       else " BRINDLE_MODULE_FILE_NAME
    " beside this program or\n"
    "                       in " BRINDLE_LIBRARY_DIR_FROM_PROGRAM
    " from it (an installed tree)\n"
    "  --help, -h           show this text\n"
    "  --version            print the version and exit\n"
    "\n"
    "A FILE of - is standard input. Options may also be written "
    "--option=VALUE;\n"
    "-- ends the options.\n"
    "\n"
    "exit status: 0 success; 1 a file could not be read, failed to load or is\n"
    "damaged, or output could not be written; 2 bad usage\n";

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int UsageError(const std::string& problem) {
  std::cerr << "brindle: " << problem << " (brindle --help shows the usage)\n";
  return kExitUsage;
}

int Run(const CommandLine& line, std::ostream& out) {
  if (line.WantsHelp()) {
    out << kUsage;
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
    return RunDump(operands[0], options, out, std::cerr);
  }
  if (command == "check") {
    return RunCheck(modulePath, operands, out, std::cerr);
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
      line.WantsHelp() ? "brindle" : "brindle " + line.GetCommand();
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
