// `brindle dump`: prints the tagged stream of a channel-group file, or of
// saved class instances, as an indented tree or as JSON (layouts in
// docs/brindle.md). A file of another format is named in one line on
// standard error instead of being printed.
#ifndef BRINDLE_TOOLS_DUMP_H_
#define BRINDLE_TOOLS_DUMP_H_

#include <ostream>
#include <string>
#include <vector>

#include "tools/StreamDecoder.h"

struct DumpOptions {
  bool json = false;     // JSON instead of the indented text
  bool fullHex = false;  // unknown and damaged blocks in full
  bool offsets = true;   // false for diffs
  // Channel-group files whose definitions class instances saved without
  // signatures are read by.
  std::vector<std::string> groups;
};

// The JSON document `brindle dump --json` prints for the bytes (a stream of
// a known kind), for other callers too; `groups` may be null. Answers what
// the decoder found.
DecodeResult WriteDumpJson(std::vector<char>& bytes, const DumpOptions& options,
                           const StoredDefinitions* groups, std::ostream& out);

// What is wrong with a damaged stream, in one line: how many places the
// decoder marked and the first of them ("damaged in 2 places, the first at
// 0000012C: ...").
std::string DescribeDamage(const DecodeResult& result);

// Answers the process exit code: 0 for a stream that decoded whole, 1 for
// a damaged one, one of another format or a file that cannot be read.
int RunDump(const std::string& fileName, const DumpOptions& options,
            std::ostream& out, std::ostream& err);

#endif  // BRINDLE_TOOLS_DUMP_H_
