/*
 * Runs one brindle command and turns the way it ends into an exit status. RunProgram parses the
 * arguments, wraps the descriptor output in a stream and hands both to Run, which answers help and
 * version first and then picks the command by name. Once the command returns, the stream is
 * flushed and the output's error is looked at, so a command that succeeded can still fail on its
 * writing. An allocation failure in any of these steps ends in the one handler at the bottom.
 */
#include "tools/Program.h"

#include <cerrno>
#include <cstring>
#include <new>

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
// diff and compat answer trouble of any kind with 2, as diff(1) does.
constexpr int kExitTrouble = 2;

int UsageError(const std::string& problem, std::ostream& err) {
  err << "brindle: " << problem << " (brindle --help shows the usage)\n";
  return kExitUsage;
}

// Operands are indexed here without a look at their count, so this relies on Parse to accept only
// lines that have as many as the command takes.
int Run(const CommandLine& line, std::ostream& out, std::ostream& err) {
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
  // An absent and an empty --module both lead to the default path. The dump, diff and compat
  // commands are not given the path.
  std::string modulePath = line.GetValue("--module");
  if (modulePath.empty()) modulePath = DefaultModulePath();
  const std::string& command = line.GetCommand();
  const std::vector<std::string>& operands = line.GetOperands();
  if (command == "demo") {
    return RunDemo(modulePath, line.GetValue("--out"), out, err);
  }
  if (command == "dump") {
    DumpOptions options;
    options.json = line.HasFlag("--json");
    options.fullHex = line.HasFlag("--hex");
    options.offsets = !line.HasFlag("--no-offsets");
    options.groups = line.GetValues("--groups");
    return RunDump(operands[0], options, out, err);
  }
  if (command == "check") {
    return RunCheck(modulePath, line.GetValues("--groups"), operands,
                    line.HasFlag("--json"), out, err);
  }
  if (command == "diff") {
    return RunDiff(operands, line.HasFlag("--git"), line.HasFlag("--json"), out,
                   err);
  }
  if (command == "compat") {
    return RunCompat(operands[0], operands[1], line.HasFlag("--json"), out,
                     err);
  }
  // Whatever no branch above has taken runs as graph, so a new command needs its branch before
  // this line.
  return RunGraph(modulePath, operands, line.HasFlag("--svg"), out, err);
}

}  // namespace

int RunProgram(const std::vector<std::string>& arguments, bool outputOpen,
               DescriptorOutput& output, std::ostream& err) {
  // Declared outside the try block because the handler names the command from it.
  CommandLine line;
  try {
    std::string problem;
    if (!line.Parse(arguments, &problem)) return UsageError(problem, err);
    const std::string who =
        line.GetCommand().empty() ? "brindle" : "brindle " + line.GetCommand();
    if (!outputOpen) {
      err << who << ": standard output: " << std::strerror(EBADF) << "\n";
      return kExitFailure;
    }
    std::ostream out(&output);
    const int status = Run(line, out, err);
    // Text may still sit in the buffer until now, so the error is complete only after the flush.
    out.flush();
    if (output.GetError() != 0) {
      err << who << ": standard output: " << std::strerror(output.GetError())
          << "\n";
      return kExitFailure;
    }
    return status;
  } catch (const std::bad_alloc&) {
    // Whatever was made is given up; the files being written were discarded
    // on the way here. Nothing below allocates.
    StopHost();
    // Taken by reference and written piece by piece, so that no string is built. For demo this
    // gives "brindle demo: out of memory", and without a command "brindle: out of memory".
    const std::string& command = line.GetCommand();
    err << "brindle" << (command.empty() ? "" : " ") << command
        << ": out of memory\n";
    return command == "diff" || command == "compat" ? kExitTrouble
                                                    : kExitFailure;
  }
}
