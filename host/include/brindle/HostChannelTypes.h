// The channel types the host stand-in provides, registered with the plug-in
// manager when the engine starts.
#ifndef BRINDLE_HOSTCHANNELTYPES_H_
#define BRINDLE_HOSTCHANNELTYPES_H_

#include "brindle/BrindleExport.h"
#include "brindle/ChannelType.h"
#include "brindle/Platform.h"

class PluginManager;

// {6E6FB247-4627-4FBE-8973-48344F23881E}: Zel_TextChannel.
BRINDLE_API extern const GUID kTextChannelTypeGuid;
// {D4670450-ED18-4E4D-9A41-40FF34B30FFE}: Zel_SkipDataChannel.
BRINDLE_API extern const GUID kSkipDataChannelTypeGuid;
// {AAD679F4-E753-4392-8E38-AD3AFAD910E6}: Zel_SkipMarkerChannel.
BRINDLE_API extern const GUID kSkipMarkerChannelTypeGuid;
// {3C5D2A1E-7B4F-4E8A-9C61-0D2E5F8A7B14}: Zel_DataChannel.
BRINDLE_API extern const GUID kDataChannelTypeGuid;

BRINDLE_API void RegisterHostChannelTypes(PluginManager& manager);

#endif  // BRINDLE_HOSTCHANNELTYPES_H_
