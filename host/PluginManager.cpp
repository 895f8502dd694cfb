#include "brindle/PluginManager.h"

#include "brindle/GuidText.h"
#include "brindle/System.h"
#include "brindle/Zel_Channel.h"

namespace {

void SetError(std::string* error, const std::string& text) {
  if (error != nullptr) {
    *error = text;
  }
}

}  // namespace

ChannelTypeRecord* ChannelTypeList::GetTypeRecord(int index) {
  if (index < 0 || static_cast<size_t>(index) >= records_.size()) {
    return nullptr;
  }
  return records_[static_cast<size_t>(index)];
}

PluginManager::PluginManager() = default;

PluginManager::~PluginManager() {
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
  typeList_.records_.push_back(
      new ChannelTypeRecord{type.typeGuid, creator, type});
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
  std::string reason;
  void* handle = brindle_system::OpenLibrary(path, &reason);
  if (handle == nullptr) {
    SetError(error, std::string("cannot load module ") + path + ": " + reason);
    return false;
  }
  auto getType = reinterpret_cast<GetTypeFunction>(
      brindle_system::FindSymbol(handle, "GetType"));
  auto initDll = reinterpret_cast<InitDLLFunction>(
      brindle_system::FindSymbol(handle, "InitDLL"));
  if (getType == nullptr || initDll == nullptr) {
    SetError(error, std::string("module ") + path + " lacks " +
                        (getType == nullptr ? "GetType" : "InitDLL"));
    brindle_system::CloseLibrary(handle);
    return false;
  }
  ChannelType* type = getType();
  if (type == nullptr) {
    SetError(error, std::string("module ") + path + " gave no channel type");
    brindle_system::CloseLibrary(handle);
    return false;
  }
  if (!RegisterType(*type, initDll)) {
    SetError(error, std::string("module ") + path + ": channel type " +
                        GuidToString(type->typeGuid) +
                        " is already registered");
    brindle_system::CloseLibrary(handle);
    return false;
  }
  moduleHandles_.push_back(handle);
  return true;
}
