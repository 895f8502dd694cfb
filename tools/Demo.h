// `brindle demo`: builds a small example project with the module, shows what
// it holds, saves it as channel-group files, loads them into a fresh engine
// and shows that the values came back.
#ifndef BRINDLE_TOOLS_DEMO_H_
#define BRINDLE_TOOLS_DEMO_H_

#include <ostream>
#include <string>

// Writes the files into outDir (made when missing; a new temporary folder
// when empty). Answers the process exit code: 0, or 1 after a message on
// err when a step fails.
int RunDemo(const std::string& modulePath, const std::string& outDir,
            std::ostream& out, std::ostream& err);

#endif  // BRINDLE_TOOLS_DEMO_H_
