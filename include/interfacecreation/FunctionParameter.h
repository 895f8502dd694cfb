// One parameter of a function member: a name and a type GUID.
#ifndef INTERFACECREATION_FUNCTIONPARAMETER_H_
#define INTERFACECREATION_FUNCTIONPARAMETER_H_

#include "brindle/Platform.h"

struct FunctionParameter {
  char name[80] = {};
  GUID typeGuid = {};
};
static_assert(sizeof(FunctionParameter) == 96, "FunctionParameter is 96 bytes");

#endif  // INTERFACECREATION_FUNCTIONPARAMETER_H_
