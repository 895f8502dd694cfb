// brindle: the command-line host of the InterfaceCreation module. It loads
// the module's library the way the host does and runs one command.
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "tools/Check.h"
#include "tools/Demo.h"
#include "tools/Host.h"
#include "tools/StreamDump.h"

namespace {

const char kUsage[] =
    "usage: brindle [--module PATH] COMMAND [ARGS]\n"
    "       brindle --version\n"
    "\n"
    "The command-line host of the InterfaceCreation module.\n"
    "\n"
    "commands:\n"
    "  demo [--out DIR]   build an example project, save it as channel-group\n"
    "                     files (into DIR, else a new temporary folder), load\n"
    "                     them into a fresh engine and show what came back\n"
    "  dump FILE          print the tagged stream of a channel-group file (or\n"
    "                     of saved class instances) as an indented tree\n"
    "  check FILE...      load the files into a fresh engine, each into its\n"
    "                     own group, in order, and print every message sent\n"
    "  help               show this text\n"
    "\n"
    "options:\n"
    "  --module PATH      the module library to load; default: "
    "$BRINDLE_MODULE,\n"
    "                     else " BRINDLE_MODULE_FILE_NAME
    " beside this program or in\n"
    "                     " BRINDLE_LIBRARY_DIR_FROM_PROGRAM
    " from it (an installed tree)\n"
    "  --version          print the version and exit\n"
    "\n"
    "exit status: 0 on success, 1 when a command fails, 2 for bad usage\n";

int Usage(const std::string& problem) {
  std::cerr << "brindle: " << problem << "\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string modulePath;
  std::string outDir;
  std::string command;
  std::vector<std::string> operands;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h" || arg == "help") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--version") {
      std::cout << "brindle " BRINDLE_VERSION "\n";
      return 0;
    }
    if (arg == "--module" || arg == "--out") {
      if (i + 1 >= args.size()) return Usage(arg + " needs a value");
      (arg == "--module" ? modulePath : outDir) = args[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Usage("unknown option " + arg);
    } else if (command.empty()) {
      command = arg;
    } else {
      operands.push_back(arg);
    }
  }
  if (command.empty()) {
    std::cout << kUsage;
    return 0;
  }
  if (modulePath.empty()) modulePath = DefaultModulePath();

  if (command == "demo") {
    if (!operands.empty()) return Usage("demo takes no operands");
    return RunDemo(modulePath, outDir, std::cout, std::cerr);
  }
  if (!outDir.empty()) return Usage("--out belongs to demo");
  if (command == "dump") {
    if (operands.size() != 1) return Usage("dump takes one FILE");
    return RunDump(operands[0], std::cout, std::cerr);
  }
  if (command == "check") {
    if (operands.empty()) return Usage("check needs at least one FILE");
    return RunCheck(modulePath, operands, std::cout, std::cerr);
  }
  return Usage("unknown command " + command);
}
