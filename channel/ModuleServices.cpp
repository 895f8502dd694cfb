/*
 * Looks the interface registry up in the global engine by guid, or gives null without an engine.
 */
#include "channel/ModuleServices.h"

#include "host/EngineInterface.h"
#include "host/InterfaceRegistry.h"

InterfaceRegistry* FetchInterfaceRegistry() {
  if (globalEngine == nullptr) return nullptr;
  return static_cast<InterfaceRegistry*>(
      globalEngine->GetServiceByGuid(kInterfaceRegistryServiceGuid, nullptr));
}
