// The record that names a combination: the GUID of the InterfaceCreation
// channel that owns it, then the combination's own GUID. Passed by value.
// Where only the class GUID is known, the channel GUID is zero.
#ifndef INTERFACECREATION_CLASSDEF_H_
#define INTERFACECREATION_CLASSDEF_H_

#include "brindle/Platform.h"

struct ClassDef {
  GUID interfaceCreationGuid = {};
  GUID classGuid = {};
};

static_assert(sizeof(ClassDef) == 32, "ClassDef is 32 bytes");

#endif  // INTERFACECREATION_CLASSDEF_H_
