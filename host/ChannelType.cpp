#include "brindle/ChannelType.h"

#include <cstring>

ChannelType::ChannelType() {
  // The whole object, padding included, so that a saved descriptor never
  // carries uninitialised bytes.
  std::memset(static_cast<void*>(this), 0, sizeof(ChannelType));
}
