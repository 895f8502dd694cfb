// The brindle program apart from its process: parses a command line, runs
// its command and answers the exit status. What the command produces goes to
// `output` (the program's standard output), error lines to err; a failed
// write of the output fails the command ("brindle COMMAND: standard output:
// REASON"). Memory that runs out at any point ends the command with one
// line, "brindle COMMAND: out of memory", and the status of a failure (that
// of trouble for diff and compat), after what it had made is given up: the
// engine with its groups, and every file it was writing, whose target keeps
// its previous content. main (brindle.cpp) runs it on the process's
// streams; the tests run it in their own process.
#ifndef BRINDLE_TOOLS_PROGRAM_H_
#define BRINDLE_TOOLS_PROGRAM_H_

#include <ostream>
#include <string>
#include <vector>

class DescriptorOutput;

// `arguments` are those after the program's name; `outputOpen` tells
// whether standard output is open at all (when it is not, the command fails
// before it starts, since the next file it opened would take its place).
int RunProgram(const std::vector<std::string>& arguments, bool outputOpen,
               DescriptorOutput& output, std::ostream& err);

#endif  // BRINDLE_TOOLS_PROGRAM_H_
