/*
 * Loads plugin modules and keeps a catalogue of the channel types they offer, from which channels
 * are made. LoadModule opens a library, looks up its two entry points and passes the type it
 * reports to RegisterType, which stores it with its creator under a GUID. CreateChannel later
 * finds the record by creator to label the new channel. The records and the module handles belong
 * to the manager and live until its destructor runs.
 */
#include "brindle/PluginManager.h"

#include <memory>

#include "brindle/GuidText.h"
#include "brindle/System.h"
#include "brindle/Zel_Channel.h"

namespace {

void SetError(std::string* error, const std::string& text) {
  if (error != nullptr) {
    *error = text;
  }
}

struct LibraryCloser {
  void operator()(void* library) const {
    brindle_system::CloseLibrary(library);
  }
};

}  // namespace

// An index out of range gives null. The record stays owned by the PluginManager, so callers must
// not delete it or use it after the manager is gone.
ChannelTypeRecord* ChannelTypeList::GetTypeRecord(int index) {
  if (index < 0 || static_cast<size_t>(index) >= records_.size()) {
    return nullptr;
  }
  return records_[static_cast<size_t>(index)];
}

PluginManager::PluginManager() = default;

PluginManager::~PluginManager() {
  // Records go before the libraries, while the code their creators point into is still loaded.
  for (ChannelTypeRecord* record : typeList_.records_) {
    delete record;
  }
  typeList_.records_.clear();
  // Unloaded last to first, so a module never outlives one loaded before it.
  for (auto handle = moduleHandles_.rbegin(); handle != moduleHandles_.rend();
       ++handle) {
    brindle_system::CloseLibrary(*handle);
  }
  moduleHandles_.clear();
}

// Null stands for an empty list, so callers must test the result before asking it for records.
ChannelTypeList* PluginManager::GetTypeList() {
  return typeList_.records_.empty() ? nullptr : &typeList_;
}

Zel_Channel* PluginManager::CreateChannel(ChannelCreator creator) {
  if (creator == nullptr) {
    return nullptr;
  }
  Zel_Channel* channel = creator();
  if (channel == nullptr) {
    return nullptr;
  }
  // The first record with this creator decides the descriptor. An unregistered creator still
  // yields its channel, only without a descriptor set here.
  for (ChannelTypeRecord* record : typeList_.records_) {
    if (record->creator == creator) {
      channel->SetChannelTypeDescriptor(record->type);
      break;
    }
  }
  return channel;
}

bool PluginManager::RegisterType(const ChannelType& type,
                                 ChannelCreator creator) {
  if (creator == nullptr || FindType(type.typeGuid) != nullptr) {
    return false;
  }
  // Owned until the list holds it: a list that cannot grow frees it.
  auto record = std::make_unique<ChannelTypeRecord>(
      ChannelTypeRecord{type.typeGuid, creator, type});
  typeList_.records_.push_back(record.get());
  record.release();
  return true;
}

ChannelTypeRecord* PluginManager::FindType(const GUID& typeGuid) {
  for (ChannelTypeRecord* record : typeList_.records_) {
    if (record->typeGuid == typeGuid) {
      return record;
    }
  }
  return nullptr;
}

bool PluginManager::LoadModule(const char* path, std::string* error) {
  if (path == nullptr) {
    SetError(error, "no module path given");
    return false;
  }
  // Room for the handle first: once the type is registered, nothing may
  // fail before the handle is kept.
  moduleHandles_.reserve(moduleHandles_.size() + 1);
  std::string reason;
  // Closed again on every way out but the one that keeps it.
  std::unique_ptr<void, LibraryCloser> library(
      brindle_system::OpenLibrary(path, &reason));
  if (library == nullptr) {
    SetError(error, std::string("cannot load module ") + path + ": " + reason);
    return false;
  }
  auto getType = reinterpret_cast<GetTypeFunction>(
      brindle_system::FindSymbol(library.get(), "GetType"));
  auto initDll = reinterpret_cast<InitDLLFunction>(
      brindle_system::FindSymbol(library.get(), "InitDLL"));
  if (getType == nullptr || initDll == nullptr) {
    SetError(error, std::string("module ") + path + " lacks " +
                        (getType == nullptr ? "GetType" : "InitDLL"));
    return false;
  }
  ChannelType* type = getType();
  if (type == nullptr) {
    SetError(error, std::string("module ") + path + " gave no channel type");
    return false;
  }
  // The creator was checked above, so a refusal here can only mean a duplicate GUID. The message
  // reads the type while the library is still open.
  if (!RegisterType(*type, initDll)) {
    SetError(error, std::string("module ") + path + ": channel type " +
                        GuidToString(type->typeGuid) +
                        " is already registered");
    return false;
  }
  moduleHandles_.push_back(library.get());  // the room is reserved
  library.release();
  return true;
}
