// One parameter of a function member: a name and a type GUID.
#ifndef INTERFACECREATION_MEMBERS_FUNCTIONPARAMETER_H_
#define INTERFACECREATION_MEMBERS_FUNCTIONPARAMETER_H_

#include "host/Platform.h"

struct FunctionParameter {
  char name[80] = {};
  GUID typeGuid = {};
};

#endif  // INTERFACECREATION_MEMBERS_FUNCTIONPARAMETER_H_
