/*
 * Both functions look at globalEngine afresh on each call and store nothing, so an engine ended or
 * replaced between calls leaves no stale pointer here.
 */
#include "core/ModuleServices.h"

#include "brindle/EngineInterface.h"
#include "brindle/InterfaceRegistry.h"

InterfaceRegistry* FetchInterfaceRegistry() {
  if (globalEngine == nullptr) return nullptr;
  return static_cast<InterfaceRegistry*>(
      globalEngine->GetServiceByGuid(kInterfaceRegistryServiceGuid, nullptr));
}

ShowDebugMessage* EngineFacility(Facility facility) {
  if (globalEngine == nullptr) return nullptr;
  switch (facility) {
    case Facility::kTrace:
      return &globalEngine->traceMessage;
    case Facility::kError:
      return &globalEngine->errorMessage;
    case Facility::kWarning:
      return &globalEngine->warningMessage;
  }
  // Reached only by a value outside the three enumerators.
  return nullptr;
}
