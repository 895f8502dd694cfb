// `brindle check`: loads channel-group files into a fresh engine, each into
// its own group in the order given, and prints every message the loads sent.
#ifndef BRINDLE_TOOLS_CHECK_H_
#define BRINDLE_TOOLS_CHECK_H_

#include <ostream>
#include <string>
#include <vector>

// Answers the process exit code: 0 when every file loaded, 1 when a load
// failed or the module could not be loaded.
int RunCheck(const std::string& modulePath,
             const std::vector<std::string>& fileNames, std::ostream& out,
             std::ostream& err);

#endif  // BRINDLE_TOOLS_CHECK_H_
