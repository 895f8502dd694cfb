#include "tools/Host.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "brindle/EngineInterface.h"
#include "brindle/Zel_ChannelGroup.h"

namespace {

std::string ExecutableDirectory() {
  std::vector<char> path(4096);
  ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return ".";
  std::string text(path.data(), static_cast<size_t>(length));
  size_t slash = text.rfind('/');
  return slash == std::string::npos ? "." : text.substr(0, slash);
}

}  // namespace

std::string DefaultModulePath() {
  const char* fromEnvironment = std::getenv("BRINDLE_MODULE");
  if (fromEnvironment != nullptr && fromEnvironment[0] != '\0') {
    return fromEnvironment;
  }
  // Beside this program, as in the build tree; else in the library folder
  // of an installed tree.
  const std::string directory = ExecutableDirectory();
  const std::string beside = directory + "/" BRINDLE_MODULE_FILE_NAME;
  if (access(beside.c_str(), F_OK) == 0) return beside;
  return directory + "/" BRINDLE_LIBRARY_DIR_FROM_PROGRAM
                     "/" BRINDLE_MODULE_FILE_NAME;
}

bool StartHost(const std::string& modulePath, std::string* error) {
  EngineInterface::StartGlobalEngine();
  std::string reason;
  if (!globalEngine->pluginManager.LoadModule(modulePath.c_str(), &reason)) {
    *error = "cannot load module " + modulePath + ": " + reason;
    EngineInterface::StopGlobalEngine();
    return false;
  }
  return true;
}

void StopHost() {
  if (globalEngine == nullptr) return;
  // Later groups may hold combinations of interfaces from earlier ones, so
  // they go first; a destroyed group leaves the engine by itself.
  for (int i = globalEngine->GetChannelGroupCount() - 1; i >= 0; --i) {
    delete globalEngine->GetChannelGroupAt(i);
  }
  EngineInterface::StopGlobalEngine();
}
