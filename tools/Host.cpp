#include "tools/Host.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "brindle/EngineInterface.h"
#include "brindle/ShowDebugMessage.h"
#include "brindle/System.h"
#include "brindle/Zel_ChannelGroup.h"

namespace {

bool Exists(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

// The plug-in manager's reason names the module ("cannot load module PATH:
// ", "module PATH ") and the dynamic loader's text starts with "PATH: ";
// those prefixes go, so that the message names the module once.
std::string ModuleLoadReason(const std::string& path, std::string reason) {
  for (const std::string& prefix :
       {"cannot load module " + path + ": ", "module " + path + ": ",
        "module " + path + " ", path + ": "}) {
    if (reason.compare(0, prefix.size(), prefix) == 0) {
      reason.erase(0, prefix.size());
    }
  }
  return reason;
}

}  // namespace

std::string DefaultModulePath() {
  const char* fromEnvironment = std::getenv("BRINDLE_MODULE");
  if (fromEnvironment != nullptr && fromEnvironment[0] != '\0') {
    return fromEnvironment;
  }
  // Beside this program, as in the build tree; else in the library folder
  // of an installed tree.
  const std::string directory = brindle_system::ExecutableDirectory();
  const std::string beside = directory + "/" BRINDLE_MODULE_FILE_NAME;
  if (Exists(beside)) return beside;
  return directory + "/" BRINDLE_LIBRARY_DIR_FROM_PROGRAM
                     "/" BRINDLE_MODULE_FILE_NAME;
}

bool StartHost(const std::string& modulePath, std::string* error) {
  // The dynamic loader's text for a file it cannot open is its own; the
  // system's error text says why, as for any other file. A name without a
  // slash is looked up on the loader's search path, so only the loader can
  // tell.
  if (brindle_system::LastSeparator(modulePath) != std::string::npos) {
    std::FILE* file = std::fopen(modulePath.c_str(), "rb");
    if (file == nullptr) {
      *error = "cannot load module " + modulePath + ": " + std::strerror(errno);
      return false;
    }
    std::fclose(file);
  }
  EngineInterface::StartGlobalEngine();
  std::string reason;
  if (!globalEngine->pluginManager.LoadModule(modulePath.c_str(), &reason)) {
    *error = "cannot load module " + modulePath + ": " +
             ModuleLoadReason(modulePath, reason);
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

std::vector<std::string> TakeEngineMessages() {
  std::vector<std::string> lines;
  for (ShowDebugMessage* facility :
       {&globalEngine->traceMessage, &globalEngine->errorMessage,
        &globalEngine->warningMessage}) {
    for (const std::string& line : facility->GetLines()) {
      lines.push_back(std::string(facility->GetFacilityName()) + ": " + line);
    }
    if (facility->GetDroppedCount() > 0) {
      lines.push_back(std::string(facility->GetFacilityName()) + ": (" +
                      std::to_string(facility->GetDroppedCount()) +
                      " more messages not kept)");
    }
  }
  globalEngine->ClearMessages();
  return lines;
}
