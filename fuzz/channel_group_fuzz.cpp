// Loads a channel group from arbitrary bytes into a fresh engine that knows
// the InterfaceCreation channel type, saves what was loaded again, and
// destroys everything. A damaged file must never crash, read or write out of
// bounds, leak or hang, whatever the loaders answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "channel/ModuleEntry.h"
#include "host/EngineInterface.h"
#include "host/ZelFileLoader.h"
#include "host/ZelFileSaver.h"
#include "host/Zel_ChannelGroup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > static_cast<size_t>(INT32_MAX)) return 0;
  EngineInterface::StartGlobalEngine();
  globalEngine->pluginManager.RegisterType(*GetType(), &InitDLL);

  std::vector<char> bytes(data, data + size);
  ZelFileLoader loader;
  loader.SetBuffer(bytes.data(), static_cast<int>(bytes.size()), false);
  auto* group = new Zel_ChannelGroup();
  globalEngine->AddChannelGroup(group);
  group->Load(loader);

  // Whatever was loaded, consistent or not, must save.
  ZelFileSaver saver;
  saver.OpenMemory();
  group->Save(saver);
  saver.CloseMemory();

  EngineInterface::StopGlobalEngine();
  return 0;
}
