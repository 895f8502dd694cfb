/*
 * Counts skip markers, remembers the context of the latest one, and holds an optional integer
 * payload. Only the payload goes through the stream, after the base channel's part; the marker
 * count and context are left alone by saving and loading. The payload and its flag change
 * together, in SetPayload and ClearPayload, and loading goes through these two as well.
 */
#include "brindle/Zel_SkipMarkerChannel.h"

#include "HostChannelTypeDescriptor.h"
#include "brindle/HostChannelTypes.h"
#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"

Zel_SkipMarkerChannel::Zel_SkipMarkerChannel() {
  SetChannelTypeDescriptor(
      MakeHostChannelType("SkipMarker", kSkipMarkerChannelTypeGuid));
  SetChannelInterfaceType(0);
}

Zel_SkipMarkerChannel::~Zel_SkipMarkerChannel() = default;

bool Zel_SkipMarkerChannel::SaveChannel(ZelFileSaver& saver) {
  if (!Zel_Channel::SaveChannel(saver)) {
    return false;
  }
  // The tag's presence carries the flag: a payload of 0 is written and comes back as set, while no
  // payload writes nothing.
  if (hasPayload_) {
    saver.SaveTaggedInt32(StreamTag("ZSKP"), payload_);
  }
  return !saver.HasError();
}

bool Zel_SkipMarkerChannel::LoadChannel(ZelFileLoader& loader,
                                        Zel_ChannelGroup* group) {
  if (!Zel_Channel::LoadChannel(loader, group)) {
    return false;
  }
  // The stream holds the whole state: without a payload there is none.
  int32_t payload = 0;
  if (loader.ReadTaggedInt32(StreamTag("ZSKP"), &payload)) {
    SetPayload(payload);
  } else {
    ClearPayload();
  }
  return true;
}

int Zel_SkipMarkerChannel::GetPayload() { return payload_; }

void Zel_SkipMarkerChannel::SetPayload(int payload) {
  payload_ = payload;
  hasPayload_ = true;
}

int Zel_SkipMarkerChannel::GetSkipMarkerCount() { return skipMarkerCount_; }

// The pointer is kept as OnSkipMarker received it and is not dereferenced here.
void* Zel_SkipMarkerChannel::GetLastSkipContext() { return lastSkipContext_; }

void Zel_SkipMarkerChannel::ResetSkipMarkers() {
  skipMarkerCount_ = 0;
  lastSkipContext_ = nullptr;
}

bool Zel_SkipMarkerChannel::HasPayload() { return hasPayload_; }

// Also zeroes the value, so GetPayload answers 0 both for no payload and for a payload of 0;
// HasPayload tells which.
void Zel_SkipMarkerChannel::ClearPayload() {
  payload_ = 0;
  hasPayload_ = false;
}

void Zel_SkipMarkerChannel::OnSkipMarker(void* context) {
  ++skipMarkerCount_;
  lastSkipContext_ = context;
}
