#include "brindle/EngineInterface.h"

#include <memory>

#include "brindle/HostChannelTypes.h"
#include "brindle/InterfaceRegistry.h"
#include "brindle/Zel_Channel.h"
#include "brindle/Zel_ChannelGroup.h"

// {060BCDDB-FC6B-4360-9E37-A7B42C6C4D23}
const GUID kInterfaceRegistryServiceGuid = {
    0x060BCDDB,
    0xFC6B,
    0x4360,
    {0x9E, 0x37, 0xA7, 0xB4, 0x2C, 0x6C, 0x4D, 0x23}};

EngineInterface* globalEngine = nullptr;

EngineInterface::EngineInterface()
    : traceMessage("trace"), errorMessage("error"), warningMessage("warning") {
  RegisterHostChannelTypes(pluginManager);
  registry_ = new InterfaceRegistry();
}

EngineInterface::~EngineInterface() {
  // The groups go first: their channels may belong to modules, which give
  // up their registrations while the registry and the modules still exist.
  for (int i = 0; i < groups_.GetItemCount(); ++i) {
    Zel_ChannelGroup* group = GetChannelGroupAt(i);
    groups_.SetItem(nullptr, i);
    if (group != nullptr) {
      group->SetGroupIndex(-1);
      delete group;
    }
  }
  groups_.ReleaseItems();
  delete registry_;
  registry_ = nullptr;
  // The plug-in manager, destroyed with the members, unloads the modules.
}

EngineInterface* EngineInterface::StartGlobalEngine() {
  StopGlobalEngine();
  globalEngine = new EngineInterface();
  return globalEngine;
}

void EngineInterface::StopGlobalEngine() {
  // globalEngine stays set while the engine is destroyed: the channels it
  // destroys still reach their services through it.
  delete globalEngine;
  globalEngine = nullptr;
}

void* EngineInterface::GetServiceByGuid(const GUID& guid, const char*) {
  if (guid == kInterfaceRegistryServiceGuid) {
    return registry_;
  }
  return nullptr;
}

int EngineInterface::GetChannelGroupCount() const {
  return groups_.GetItemCount();
}

Zel_ChannelGroup* EngineInterface::GetChannelGroupAt(int index) const {
  return static_cast<Zel_ChannelGroup*>(groups_.GetItem(index));
}

Zel_Channel* EngineInterface::CreateChannelOfType(const GUID& typeGuid, int,
                                                  int) {
  ChannelTypeRecord* record = pluginManager.FindType(typeGuid);
  if (record == nullptr) {
    return nullptr;
  }
  return pluginManager.CreateChannel(record->creator);
}

void* EngineInterface::GetRenderCountSingleton() {
  return &renderCountSingleton_;
}

void EngineInterface::AboutToReleaseChannel(Zel_Channel*) {
  ++releasedChannelCount_;
}

int EngineInterface::AddChannelGroup(Zel_ChannelGroup* group) {
  if (group == nullptr) {
    return -1;
  }
  const int current = group->GetGroupIndex();
  if (current >= 0 && GetChannelGroupAt(current) == group) {
    return current;
  }
  // Owned from the call on: a list that cannot grow destroys it.
  std::unique_ptr<Zel_ChannelGroup> owned(group);
  const int index = groups_.AddItemOrNULL(group);
  owned.release();
  group->SetGroupIndex(index);
  return index;
}

void EngineInterface::RemoveChannelGroup(Zel_ChannelGroup* group) {
  if (group == nullptr) {
    return;
  }
  const int index = group->GetGroupIndex();
  if (index >= 0 && GetChannelGroupAt(index) == group) {
    groups_.SetItem(nullptr, index);
    group->SetGroupIndex(-1);
  }
}

void EngineInterface::SetVerbose(bool verbose) {
  traceMessage.SetVerbose(verbose);
  errorMessage.SetVerbose(verbose);
  warningMessage.SetVerbose(verbose);
}

void EngineInterface::ClearMessages() {
  traceMessage.Clear();
  errorMessage.Clear();
  warningMessage.Clear();
}
