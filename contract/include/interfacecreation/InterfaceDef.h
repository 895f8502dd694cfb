// The record that names an interface: the GUID of the InterfaceCreation
// channel that owns it, then the interface's own GUID. Passed by value; in
// files it is its 32 bytes in this order. Where only the interface GUID is
// known, the channel GUID is zero.
#ifndef INTERFACECREATION_INTERFACEDEF_H_
#define INTERFACECREATION_INTERFACEDEF_H_

#include "brindle/Platform.h"

struct InterfaceDef {
  GUID interfaceCreationGuid = {};
  GUID interfaceGuid = {};
};

static_assert(sizeof(InterfaceDef) == 32, "InterfaceDef is 32 bytes");

#endif  // INTERFACECREATION_INTERFACEDEF_H_
