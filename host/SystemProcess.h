// Host-internal, for the per-platform sources of brindle/System.h: the steps
// of RunProcess that differ from one system to another. RunProcess itself is
// written once over them (host/SystemProcess.cpp); each of
// host/SystemPosix.cpp and host/SystemWindows.cpp defines them.
#ifndef BRINDLE_HOST_SYSTEMPROCESS_H_
#define BRINDLE_HOST_SYSTEMPROCESS_H_

#include <string>
#include <vector>

namespace brindle_system {
namespace process {

// The files a program is run with: its standard input, output and error.
struct ChildFiles {
  std::string input;
  std::string output;
  std::string errors;
};

// The path of the file `name` inside `folder`.
std::string InFolder(const std::string& folder, const char* name);

// Writes `bytes` as the whole of a new file; false with the system's reason
// in *reason.
bool WriteWholeFile(const std::string& path, const std::string& bytes,
                    std::string* reason);

// Everything in the file, which is then removed ("" when there is none).
std::string TakeFile(const std::string& path);

void RemoveFile(const std::string& path);
void RemoveFolder(const std::string& path);

// This process's environment, one "NAME=value" entry each, and whether the
// system takes names that differ only in ASCII case as the same.
std::vector<std::string> CurrentEnvironment();
bool EnvironmentNamesIgnoreCase();

// Starts the program arguments[0] (looked for on PATH when it names no
// folder) with the rest as its arguments, `environment` as its whole
// environment and the three files as its standard streams, and waits for
// it. *exitStatus is its exit status, -1 when it did not exit normally.
// False, with the system's reason in *reason, when it could not be started.
bool StartAndWait(const std::vector<std::string>& arguments,
                  const std::vector<std::string>& environment,
                  const ChildFiles& files, int* exitStatus,
                  std::string* reason);

}  // namespace process
}  // namespace brindle_system

#endif  // BRINDLE_HOST_SYSTEMPROCESS_H_
