// `brindle check`: loads channel-group files into a fresh engine, each into
// its own group in the order given, and reports on standard output per file
// whether it loaded, its channels, the damage the decoder found and every
// message the load sent, then a summary that names what a failed load
// lacked. A file of saved class instances is loaded through the module into
// class instances of the combination it belongs to. The groups of --groups
// load first and are reported only when they cannot be used. Standard
// error carries only brindle's own errors: a file that cannot be read, a
// module that cannot be loaded. With json the report is one JSON document
// (docs/check.schema.json).
#ifndef BRINDLE_TOOLS_CHECK_H_
#define BRINDLE_TOOLS_CHECK_H_

#include <ostream>
#include <string>
#include <vector>

// Answers the process exit code: 0 when every file loaded and none is
// damaged, 1 otherwise or when the module could not be loaded.
int RunCheck(const std::string& modulePath,
             const std::vector<std::string>& groupFiles,
             const std::vector<std::string>& fileNames, bool json,
             std::ostream& out, std::ostream& err);

#endif  // BRINDLE_TOOLS_CHECK_H_
