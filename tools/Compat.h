// `brindle compat OLD NEW`: for data saved with OLD's definitions and loaded
// with NEW's, which stored values the module keeps, resets or drops, and why
// (CompatibilityCheck), as text or one JSON document
// (docs/compat.schema.json). OLD and NEW are each a file or a folder of
// files (the files of other formats in a folder are passed over).
#ifndef BRINDLE_TOOLS_COMPAT_H_
#define BRINDLE_TOOLS_COMPAT_H_

#include <ostream>
#include <string>

// Answers the process exit code: 0 when every stored value is kept, 1 when
// some value is lost, 2 for trouble (a file that cannot be read, one of
// another format named on its own, a damaged one).
int RunCompat(const std::string& oldPath, const std::string& newPath, bool json,
              std::ostream& out, std::ostream& err);

#endif  // BRINDLE_TOOLS_COMPAT_H_
