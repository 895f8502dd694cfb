// The operating-system services the host stand-in, its command-line host and
// the tests need beyond the C++ standard library: loading a module, the
// running program's folder, folders for temporary files, and running a
// program with its output captured. One source per platform
// (host/SystemPosix.cpp, host/SystemWindows.cpp); callers have no branches.
#ifndef BRINDLE_SYSTEM_H_
#define BRINDLE_SYSTEM_H_

#include <string>
#include <vector>

#include "brindle/BrindleExport.h"

namespace brindle_system {

// A loaded library, or null with the system's reason in *error. The caller
// closes it with CloseLibrary.
BRINDLE_API void* OpenLibrary(const std::string& path, std::string* error);
// The address of an exported symbol, or null.
BRINDLE_API void* FindSymbol(void* library, const char* name);
BRINDLE_API void CloseLibrary(void* library);

// The folder of the running program ("." when the system cannot tell).
BRINDLE_API std::string ExecutableDirectory();

// The folder for temporary files: $TMPDIR when set, else the system's
// (/tmp; on Windows what GetTempPath answers), without a trailing separator.
BRINDLE_API std::string TemporaryDirectory();

// Makes a new folder, readable by its owner only, named PREFIX followed by
// random characters, inside PARENT. Answers its path, or an empty string
// with the system's reason in *error.
BRINDLE_API std::string MakeUniqueDirectory(const std::string& parent,
                                            const std::string& prefix,
                                            std::string* error);

// Makes the folder (its parent must exist); true when it exists afterwards.
BRINDLE_API bool MakeDirectory(const std::string& path, std::string* error);

// The last path separator ('/', and on Windows also '\\'), or npos.
BRINDLE_API size_t LastSeparator(const std::string& path);

// What a finished program left: its exit status (-1 when it did not exit
// normally) and everything it wrote to standard output and standard error.
struct ProcessResult {
  int exitStatus = -1;
  std::string output;
  std::string errors;
};

// Runs the program arguments[0] (a name without a folder is looked for on
// PATH) with the rest as its arguments, no shell in between, `input` on its
// standard input, and waits for it. Environment entries "NAME=value" are
// added to (or replace those of) this process's. False, with the reason in
// *error, when it could not be started.
BRINDLE_API bool RunProcess(const std::vector<std::string>& arguments,
                            const std::vector<std::string>& environment,
                            const std::string& input, ProcessResult* result,
                            std::string* error);

// Opens a file for reading its bytes as they are (binary mode on Windows):
// a descriptor for read(), or -1 with errno set.
BRINDLE_API int OpenForReading(const std::string& path);

// Gets the standard streams ready for a command-line program: a closed
// standard input or error is given the null device (else the next file
// opened would take its place and output meant for it would land in that
// file); on Windows all three write and read bytes as they are, with no
// line-end translation. Answers whether standard output is open.
BRINDLE_API bool PrepareStandardStreams();

}  // namespace brindle_system

#endif  // BRINDLE_SYSTEM_H_
