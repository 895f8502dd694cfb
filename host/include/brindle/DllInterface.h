// Base of every object the host hands to or gets from a module.
#ifndef BRINDLE_DLLINTERFACE_H_
#define BRINDLE_DLLINTERFACE_H_

#include "brindle/BrindleExport.h"

class BRINDLE_API DllInterface {
 protected:
  DllInterface() = default;
  DllInterface(const DllInterface&) = default;
  DllInterface& operator=(const DllInterface&) = default;
  ~DllInterface() = default;
};

#endif  // BRINDLE_DLLINTERFACE_H_
