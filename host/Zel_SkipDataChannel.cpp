/*
 * Sets up a channel with its own type descriptor and interface type 0, adding no stored state
 * here.
 */
#include "brindle/Zel_SkipDataChannel.h"

#include "HostChannelTypeDescriptor.h"
#include "brindle/HostChannelTypes.h"

Zel_SkipDataChannel::Zel_SkipDataChannel() {
  SetChannelTypeDescriptor(
      MakeHostChannelType("SkipData", kSkipDataChannelTypeGuid));
  SetChannelInterfaceType(0);
}

Zel_SkipDataChannel::~Zel_SkipDataChannel() = default;
