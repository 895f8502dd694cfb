// What the module's objects ask of the engine, and the module's one policy
// for a missing engine.
//
// The engine (globalEngine) is the host's: the module never makes one, and
// its objects may live where there is none (made outside a host, or kept
// after the host ended its engine). So:
// - Every debug message the module sends goes through Report, the one place
//   that looks for the engine. Without one the message is dropped: a
//   message only reports, and no operation waits on one.
// - Every engine service is asked only after a look for the engine in the
//   same function, and without one the module answers as when the service
//   has nothing to give: no registry (FetchInterfaceRegistry answers null),
//   no channel made, no group found, no dependency added.
#ifndef INTERFACECREATION_CORE_MODULESERVICES_H_
#define INTERFACECREATION_CORE_MODULESERVICES_H_

#include "brindle/ShowDebugMessage.h"

class InterfaceRegistry;

// The interface registry ({060BCDDB-FC6B-4360-9E37-A7B42C6C4D23}), asked of
// globalEngine with a null name; null when there is no engine.
InterfaceRegistry* FetchInterfaceRegistry();

// The engine's three debug-message facilities.
enum class Facility { kTrace, kError, kWarning };

// The engine's facility, or null when there is no engine.
ShowDebugMessage* EngineFacility(Facility facility);

// Sends a message, in any of the facilities' call forms (a text; two texts;
// a text and an integer; a text and a float; a GUID), to the engine's
// facility; without an engine it is dropped.
template <typename... Message>
void Report(Facility facility, const Message&... message) {
  ShowDebugMessage* sink = EngineFacility(facility);
  if (sink != nullptr) (*sink)(message...);
}

#endif  // INTERFACECREATION_CORE_MODULESERVICES_H_
