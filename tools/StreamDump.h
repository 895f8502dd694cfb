// `brindle dump`: prints a tagged stream as an indented tree, one line per
// tag with what it stands for and its value. It decodes channel-group files
// (the group, its channels, the InterfaceCreation channel's definitions and
// channel data) and streams of class instances as a holding module saves
// them. Reads are bounded; unknown or damaged parts are shown as raw items
// and decoding stops cleanly at the end of the data.
#ifndef BRINDLE_TOOLS_STREAMDUMP_H_
#define BRINDLE_TOOLS_STREAMDUMP_H_

#include <ostream>
#include <string>
#include <vector>

// Decodes the bytes; answers false when something did not match the
// layouts (damage is marked with "!" lines).
bool DumpStream(std::vector<char> bytes, std::ostream& out);

// Reads and decodes a file. Answers the process exit code: 0 for a stream
// that decoded whole, 1 for a damaged one or a file that cannot be read.
int RunDump(const std::string& fileName, std::ostream& out, std::ostream& err);

#endif  // BRINDLE_TOOLS_STREAMDUMP_H_
