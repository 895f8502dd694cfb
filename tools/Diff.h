// `brindle diff`: what changed between two channel-group files (or two
// files of saved class instances) as a user sees it (DefinitionDiff), as
// text or one JSON document (docs/diff.schema.json). With git, the operands
// are what git gives an external diff driver.
#ifndef BRINDLE_TOOLS_DIFF_H_
#define BRINDLE_TOOLS_DIFF_H_

#include <ostream>
#include <string>
#include <vector>

// Answers the process exit code: 0 when the files are equal, 1 when they
// differ, 2 for trouble (a file that cannot be read, is of another format
// or is damaged). For git a difference answers 0, as git expects of a
// driver.
int RunDiff(const std::vector<std::string>& operands, bool git, bool json,
            std::ostream& out, std::ostream& err);

#endif  // BRINDLE_TOOLS_DIFF_H_
