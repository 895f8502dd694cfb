/*
 * Base behaviour of a channel: a description (name, interface type, time stamp and type) that can
 * be copied, the description's saved form, and the channel's ties to a group, children and
 * dependencies. Saving writes a version, then tagged fields; loading demands that version and
 * takes the other fields as optional. Children belong to the channel and die with it, while
 * dependencies are only pointed to. The group holds the channel by position, so destruction ends
 * by telling the group to empty that position.
 */
#include "brindle/Zel_Channel.h"

#include <cstring>

#include "brindle/ContextRenderCount.h"
#include "brindle/EngineInterface.h"
#include "brindle/Platform.h"
#include "brindle/TextField.h"
#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"
#include "brindle/Zel_ChannelGroup.h"

namespace {

// Version of the base data SaveChannel writes.
constexpr int32_t kChannelBaseVersion = 1;

}  // namespace

Zel_Channel::Zel_Channel() = default;

Zel_Channel::Zel_Channel(const Zel_Channel& other) : DllInterface(other) {
  *this = other;
}

Zel_Channel& Zel_Channel::operator=(const Zel_Channel& other) {
  if (this != &other) {
    // Group, index number, children and dependencies belong to this object's
    // place in a project and stay as they are.
    std::memcpy(name_, other.name_, sizeof(name_));
    interfaceType_ = other.interfaceType_;
    timeStamp_ = other.timeStamp_;
    type_ = other.type_;
  }
  return *this;
}

// When the group itself deletes the channel it has already nulled the position, so ForgetChannel
// finds no match and changes nothing. On a direct delete that call keeps the group from deleting
// the channel a second time.
Zel_Channel::~Zel_Channel() {
  RemoveChildren();
  delete renderCount_;
  renderCount_ = nullptr;
  if (group_ != nullptr) {
    group_->ForgetChannel(this);
  }
}

void Zel_Channel::CallChannel() {}

void Zel_Channel::OneTimeInitialize() {}

void Zel_Channel::DoEvent(int, uint64_t) {}

ChannelType Zel_Channel::GetChannelType() { return type_; }

bool Zel_Channel::SaveChannel(ZelFileSaver& saver) {
  saver.SaveTaggedInt32(StreamTag("ZCHN"), kChannelBaseVersion);
  saver.SaveTaggedBlock(StreamTag("ZCNM"), name_, sizeof(name_));
  saver.SaveTaggedInt32(StreamTag("ZCIT"), interfaceType_);
  return !saver.HasError();
}

// Only a missing or different version fails the load. It is checked before any member changes, so
// a refused stream leaves the channel as it was.
bool Zel_Channel::LoadChannel(ZelFileLoader& loader, Zel_ChannelGroup*) {
  int32_t version = 0;
  if (!loader.ReadTaggedInt32(StreamTag("ZCHN"), &version) ||
      version != kChannelBaseVersion) {
    return false;
  }
  char name[sizeof(name_)] = {};
  if (loader.ReadTaggedText(StreamTag("ZCNM"), name, sizeof(name))) {
    SetChannelName(name);
  }
  // Starts from the current value and is stored only after a successful read, so a missing tag
  // keeps the old interface type.
  int32_t interfaceType = interfaceType_;
  if (loader.ReadTaggedInt32(StreamTag("ZCIT"), &interfaceType)) {
    interfaceType_ = interfaceType;
  }
  return true;
}

void Zel_Channel::SetChannelInterfaceType(int interfaceType) {
  interfaceType_ = interfaceType;
}

// The child is looked up in this object, not in the channel passed in. Index 0 gives the first
// child, -1 gives the channel back, and an index past the end gives null.
Zel_Channel* Zel_Channel::GetChannelFromChannel(Zel_Channel* channel,
                                                ChildInfo* info) {
  // A child named by the info stands for the channel; without one the
  // channel stands for itself.
  if (info != nullptr && info->childIndex >= 0) {
    return GetInternalChild(info->childIndex);
  }
  return channel;
}

uint32_t Zel_Channel::GetTimeStamp() { return timeStamp_; }

void Zel_Channel::SetTimeStamp() { timeStamp_ = GetTickCount(); }

void Zel_Channel::DoDependencyInit(Zel_List* dependencies) {
  if (globalEngine == nullptr || dependencies == nullptr) {
    return;
  }
  for (int i = 0; i < dependencies_.GetItemCount(); ++i) {
    globalEngine->channelInternal.GetChannelDepenency(
        static_cast<Zel_Channel*>(dependencies_.GetItem(i)), dependencies);
  }
}

void Zel_Channel::CheckIndexNrRemoval(int) {}

Zel_Channel* Zel_Channel::GetInternalChild(int index) {
  return static_cast<Zel_Channel*>(children_.GetItem(index));
}

void Zel_Channel::CheckPublicChannelInstanceRemoval(Zel_Channel*, int) {}

void Zel_Channel::AddMetaData(ZelFileSaver& saver) {
  saver.SaveDataToFile(&type_.typeGuid, sizeof(type_.typeGuid));
}

void Zel_Channel::SetChannelGroup(Zel_ChannelGroup* group) { group_ = group; }

ChannelFeedback* Zel_Channel::GetFeedbackClass() { return nullptr; }

// The counter is made once and renamed afterwards. The engine's singleton is attached only at that
// first call, so the engine should exist by then.
void Zel_Channel::SetContextRenderCountName(char* name) {
  if (renderCount_ == nullptr) {
    renderCount_ = new ContextRenderCount();
    if (globalEngine != nullptr) {
      renderCount_->SetCRCS(globalEngine->GetRenderCountSingleton());
    }
  }
  renderCount_->SetContextRenderCountName(name);
}

ContextRenderCount* Zel_Channel::GetContextRenderCountName() {
  return renderCount_;
}

void Zel_Channel::SetChannelName(const char* name) {
  CopyTextField(name_, name);
}

// Each position is nulled before its child is deleted, so the list does not hold a pointer to a
// child being destroyed. Deleting a child removes its own children in turn.
void Zel_Channel::RemoveChildren() {
  for (int i = 0; i < children_.GetItemCount(); ++i) {
    Zel_Channel* child = static_cast<Zel_Channel*>(children_.GetItem(i));
    children_.SetItem(nullptr, i);
    delete child;
  }
  children_.ReleaseItems();
}

void Zel_Channel::AddChild(Zel_Channel* child) {
  if (child != nullptr) {
    children_.AddItemOrNULL(child);
  }
}

// The channel does not own its dependencies: the destructor leaves them alone, so they must
// outlive their use here.
void Zel_Channel::AddDependency(Zel_Channel* channel) {
  if (channel != nullptr) {
    dependencies_.AddItemOrNULL(channel);
  }
}
