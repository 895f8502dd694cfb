#include "core/ModuleServices.h"

#include "brindle/EngineInterface.h"
#include "brindle/InterfaceRegistry.h"

InterfaceRegistry* FetchInterfaceRegistry() {
  if (globalEngine == nullptr) return nullptr;
  return static_cast<InterfaceRegistry*>(
      globalEngine->GetServiceByGuid(kInterfaceRegistryServiceGuid, nullptr));
}
