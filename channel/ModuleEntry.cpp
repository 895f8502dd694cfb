#include "interfacecreation/ModuleEntry.h"

#include <new>

#include "brindle/ChannelType.h"
#include "brindle/TextField.h"
#include "interfacecreation/InterfaceCreation.h"

namespace {

// The module's channel type descriptor. The host's constructor builds it at
// load; GetType fills the fields the module owns on every call.
ChannelType channelType;

constexpr char kTypeName[] = "InterfaceCreation";

}  // namespace

extern "C" {

ChannelType* GetType() {
  CopyTextField(channelType.typeName, kTypeName);
  channelType.typeGuid = kInterfaceCreationTypeGuid;
  channelType.typeGuid2 = kInterfaceCreationTypeGuid;
  channelType.userCreatable = 1;
  channelType.saveable = 1;
  channelType.deprecated = 0;
  return &channelType;
}

Zel_Channel* InitDLL() {
  // No exception may leave a plain C entry point: a channel that cannot be
  // made is answered with null.
  try {
    return new InterfaceCreation();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // extern "C"

#if defined(_WIN32)
// The module wants no per-thread attach and detach notifications.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(module);
  return TRUE;
}
#endif
