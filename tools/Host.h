// Starting and stopping the engine the way the host does, with the module
// loaded from its shared library.
#ifndef BRINDLE_TOOLS_HOST_H_
#define BRINDLE_TOOLS_HOST_H_

#include <string>
#include <vector>

// The module library to load when no path is given: $BRINDLE_MODULE, else
// libInterfaceCreation.so beside the running executable.
std::string DefaultModulePath();

// Starts a fresh global engine and loads the module into its plug-in
// manager. On failure the engine is stopped again and *error says why.
bool StartHost(const std::string& modulePath, std::string* error);

// Destroys the engine's groups, the last added first, then stops the global
// engine (its services and modules go with it).
void StopHost();

// What the engine's three message facilities recorded, one line each
// ("trace: ...", "error: ...", "warning: ...", by facility, each in the
// order sent), then forgotten.
std::vector<std::string> TakeEngineMessages();

#endif  // BRINDLE_TOOLS_HOST_H_
