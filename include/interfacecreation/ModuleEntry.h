// The module's entry points, looked up by name by the host.
#ifndef INTERFACECREATION_MODULEENTRY_H_
#define INTERFACECREATION_MODULEENTRY_H_

#include "interfacecreation/InterfaceCreationExport.h"

class Zel_Channel;
struct ChannelType;

extern "C" {
// Fills the module's static channel type descriptor and answers it: name
// "InterfaceCreation", type GUID {7E93C628-1E42-44C7-B242-3565000C61D5}.
INTERFACECREATION_API ChannelType* GetType();
// A new InterfaceCreation channel owned by the caller, or null.
INTERFACECREATION_API Zel_Channel* InitDLL();
}

#endif  // INTERFACECREATION_MODULEENTRY_H_
