// RunProcess of brindle/System.h, the same on every system: the program's
// input, output and errors go through files in a folder of its own, which
// are read once it has ended, so that no pipe can fill up while nobody
// reads it. What differs per system are the steps of SystemProcess.h.
#include "SystemProcess.h"

#include "SystemEnvironment.h"
#include "brindle/System.h"

namespace brindle_system {

bool RunProcess(const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment,
                const std::string& input, ProcessResult* result,
                std::string* error) {
  if (arguments.empty() || result == nullptr) {
    if (error != nullptr) *error = "no program given";
    return false;
  }
  std::string folderError;
  const std::string folder =
      MakeUniqueDirectory(TemporaryDirectory(), "brindle-run-", &folderError);
  if (folder.empty()) {
    if (error != nullptr) *error = "no folder for the output: " + folderError;
    return false;
  }
  process::ChildFiles files;
  files.input = process::InFolder(folder, "input");
  files.output = process::InFolder(folder, "output");
  files.errors = process::InFolder(folder, "errors");
  std::string reason;
  if (!process::WriteWholeFile(files.input, input, &reason)) {
    if (error != nullptr) *error = "cannot write its input: " + reason;
    process::RemoveFile(files.input);
    process::RemoveFolder(folder);
    return false;
  }

  const std::vector<std::string> entries =
      WithEntries(process::CurrentEnvironment(), environment,
                  process::EnvironmentNamesIgnoreCase());
  int exitStatus = -1;
  const bool started =
      process::StartAndWait(arguments, entries, files, &exitStatus, &reason);
  result->output = process::TakeFile(files.output);
  result->errors = process::TakeFile(files.errors);
  process::RemoveFile(files.input);
  process::RemoveFolder(folder);
  if (!started) {
    if (error != nullptr) *error = reason;
    return false;
  }
  result->exitStatus = exitStatus;
  return true;
}

}  // namespace brindle_system
