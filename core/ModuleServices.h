// What the module's objects fetch from the engine.
#ifndef INTERFACECREATION_CORE_MODULESERVICES_H_
#define INTERFACECREATION_CORE_MODULESERVICES_H_

class InterfaceRegistry;

// The interface registry ({060BCDDB-FC6B-4360-9E37-A7B42C6C4D23}), asked of
// globalEngine with a null name; null when there is no engine.
InterfaceRegistry* FetchInterfaceRegistry();

#endif  // INTERFACECREATION_CORE_MODULESERVICES_H_
