// The engine's registry of channel types. Each type is a record of its type
// GUID and the creator that makes a channel of it. Modules are loaded from
// shared libraries that export GetType and InitDLL, the way the host loads
// them; the host's own channel types are registered when the engine starts.
#ifndef BRINDLE_PLUGINMANAGER_H_
#define BRINDLE_PLUGINMANAGER_H_

#include <string>
#include <vector>

#include "brindle/BrindleExport.h"
#include "brindle/ChannelType.h"
#include "brindle/Platform.h"

class Zel_Channel;

// Makes a new channel of one type, owned by the caller; null on failure.
using ChannelCreator = Zel_Channel* (*)();

// A module's entry points.
using GetTypeFunction = ChannelType* (*)();
using InitDLLFunction = Zel_Channel* (*)();

struct ChannelTypeRecord {
  GUID typeGuid;
  ChannelCreator creator;
  ChannelType type;
};

class BRINDLE_API ChannelTypeList {
 public:
  int GetTypeCount() const { return static_cast<int>(records_.size()); }
  // The record at the index, or null outside the list.
  ChannelTypeRecord* GetTypeRecord(int index);

 private:
  friend class PluginManager;
  std::vector<ChannelTypeRecord*> records_;
};

class BRINDLE_API PluginManager {
 public:
  PluginManager();
  PluginManager(const PluginManager&) = delete;
  PluginManager& operator=(const PluginManager&) = delete;
  ~PluginManager();  // frees the records and unloads the modules

  // The list of loaded channel types; null when none is registered.
  ChannelTypeList* GetTypeList();
  // A new channel from a record's creator, given the type descriptor of
  // that record; null for a null creator or when the creator fails.
  Zel_Channel* CreateChannel(ChannelCreator creator);

  // Registers a type; a type GUID already registered is refused (false).
  bool RegisterType(const ChannelType& type, ChannelCreator creator);
  // The record for a type GUID, or null.
  ChannelTypeRecord* FindType(const GUID& typeGuid);

  // Loads a module's shared library, looks up GetType and InitDLL and
  // registers its channel type. Answers false, with the reason in *error,
  // when the library or an entry point is missing or the type is taken.
  bool LoadModule(const char* path, std::string* error);

 private:
  ChannelTypeList typeList_;
  std::vector<void*> moduleHandles_;
};

#endif  // BRINDLE_PLUGINMANAGER_H_
