// The descriptor of a channel type, as a module's GetType fills it and the
// plug-in manager keeps it. Callers compare typeGuid.
#ifndef BRINDLE_CHANNELTYPE_H_
#define BRINDLE_CHANNELTYPE_H_

#include <stddef.h>
#include <stdint.h>

#include "brindle/BrindleExport.h"
#include "brindle/Platform.h"

struct BRINDLE_API ChannelType {
  // Zeroes every field.
  ChannelType();

  char typeName[80];
  GUID typeGuid;
  GUID typeGuid2;
  uint64_t hostData;      // the host's own; modules leave it as constructed
  int32_t userCreatable;  // first flag
  int32_t saveable;       // second flag
  int32_t deprecated;     // third flag
};

// Modules fill the descriptor field by field, so its layout is fixed.
static_assert(offsetof(ChannelType, typeGuid) == 80, "ChannelType layout");
static_assert(offsetof(ChannelType, typeGuid2) == 96, "ChannelType layout");
static_assert(offsetof(ChannelType, hostData) == 112, "ChannelType layout");
static_assert(offsetof(ChannelType, userCreatable) == 120,
              "ChannelType layout");
static_assert(offsetof(ChannelType, saveable) == 124, "ChannelType layout");
static_assert(offsetof(ChannelType, deprecated) == 128, "ChannelType layout");

#endif  // BRINDLE_CHANNELTYPE_H_
