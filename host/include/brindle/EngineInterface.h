// The engine object of the host, reached through globalEngine. It holds the
// loaded channel groups, the plug-in manager, the debug-message facilities,
// the dependency service and the services found by GUID, among them the
// interface registry.
//
// The host (or a test) starts one engine with StartGlobalEngine and ends it
// with StopGlobalEngine; the engine owns the groups added to it and destroys
// them, then its services, then unloads the modules.
#ifndef BRINDLE_ENGINEINTERFACE_H_
#define BRINDLE_ENGINEINTERFACE_H_

#include "brindle/BrindleExport.h"
#include "brindle/ChannelInternal.h"
#include "brindle/Platform.h"
#include "brindle/PluginManager.h"
#include "brindle/ShowDebugMessage.h"
#include "brindle/Zel_List.h"

class InterfaceRegistry;
class Zel_Channel;
class Zel_ChannelGroup;

// The GUID under which GetServiceByGuid gives the interface registry.
BRINDLE_API extern const GUID kInterfaceRegistryServiceGuid;

class BRINDLE_API EngineInterface {
 public:
  EngineInterface();
  EngineInterface(const EngineInterface&) = delete;
  EngineInterface& operator=(const EngineInterface&) = delete;
  ~EngineInterface();

  // Makes a new engine the global one (ending the previous one first).
  static EngineInterface* StartGlobalEngine();
  // Ends the global engine, if any; globalEngine is null afterwards.
  static void StopGlobalEngine();

  // The service registered under the GUID (the name is not compared), or
  // null.
  void* GetServiceByGuid(const GUID& guid, const char* name);

  int GetChannelGroupCount() const;
  Zel_ChannelGroup* GetChannelGroupAt(int index) const;  // null if none

  // A new channel of the type, owned by the caller, or null.
  Zel_Channel* CreateChannelOfType(const GUID& typeGuid, int reserved1,
                                   int reserved2);

  // Changes whenever the project changes; the host raises it.
  int GetUpdateCount() const { return updateCount_; }
  void IncreaseUpdateCount() { ++updateCount_; }

  // The value ContextRenderCount::SetCRCS takes.
  void* GetRenderCountSingleton();

  // Told before a channel held by a module is destroyed.
  void AboutToReleaseChannel(Zel_Channel* channel);
  int GetReleasedChannelCount() const { return releasedChannelCount_; }

  // Host-side: adds a group (taking ownership: when the engine cannot grow
  // it destroys the group and throws std::bad_alloc) and gives it its index,
  // or takes one out again (the caller owns it then). A group that is
  // destroyed leaves the engine by itself.
  int AddChannelGroup(Zel_ChannelGroup* group);
  void RemoveChannelGroup(Zel_ChannelGroup* group);

  InterfaceRegistry* GetInterfaceRegistry() { return registry_; }

  // Prints every debug message to standard error as it is sent.
  void SetVerbose(bool verbose);
  // Forgets the messages recorded so far by all three facilities.
  void ClearMessages();

  PluginManager pluginManager;
  ShowDebugMessage traceMessage;
  ShowDebugMessage errorMessage;
  ShowDebugMessage warningMessage;
  ChannelInternal channelInternal;

 private:
  Zel_List groups_;
  InterfaceRegistry* registry_ = nullptr;
  int updateCount_ = 0;
  int releasedChannelCount_ = 0;
  int renderCountSingleton_ = 0;
};

BRINDLE_API extern EngineInterface* globalEngine;

#endif  // BRINDLE_ENGINEINTERFACE_H_
