// The descriptor the host's own channel types share (HostChannelTypes.h
// names them): private to the host library, which alone makes those types.
#ifndef BRINDLE_HOST_HOSTCHANNELTYPEDESCRIPTOR_H_
#define BRINDLE_HOST_HOSTCHANNELTYPEDESCRIPTOR_H_

#include "brindle/ChannelType.h"
#include "brindle/Platform.h"

// The name, the GUID in both GUID fields and the flags 1, 1, 0.
ChannelType MakeHostChannelType(const char* typeName, const GUID& typeGuid);

#endif  // BRINDLE_HOST_HOSTCHANNELTYPEDESCRIPTOR_H_
