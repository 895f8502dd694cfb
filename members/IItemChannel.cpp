#include "interfacecreation/IItemChannel.h"

#include <cassert>
#include <climits>
#include <memory>

#include "brindle/EngineInterface.h"
#include "brindle/HostChannelTypes.h"
#include "brindle/PluginManager.h"
#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"
#include "brindle/ZelLoadState.h"
#include "brindle/Zel_Channel.h"
#include "brindle/Zel_ChannelGroup.h"
#include "brindle/Zel_SkipMarkerChannel.h"
#include "core/ModuleServices.h"
#include "members/MemberCosts.h"

void ScrambleChannelData(char* bytes, uint32_t size) {
  if (bytes == nullptr) return;
  for (uint32_t i = 0; i < size; ++i) {
    const uint32_t key = i + size + kChannelDataScrambleKey;
    bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) ^
                                 static_cast<unsigned char>(key & 0xFFu));
  }
}

namespace {

constexpr const char* kInUseRetype =
    "Channel member in use: its channel is not replaced while it loads, "
    "saves or is copied";
constexpr const char* kInUseLoad =
    "Channel member in use: nested channel data not loaded";
constexpr const char* kInUseSave =
    "Channel member in use: channel data saved as skipped";
constexpr const char* kInUseCopy =
    "Channel member in use: copied without its channel's contents";
constexpr const char* kNoChannelForData =
    "Channel member has no channel of its stored type: its stored channel "
    "data is passed over and lost";
constexpr const char* kNotMade =
    "Channel member's channel could not be made: its stored channel data is "
    "lost";

void ReportInUse(const char* text) { Report(Facility::kError, text); }

// Marks a member in use while its channel loads, saves or is copied. What
// that work runs may reach the member again (a channel nested in it can
// hold a combination of the interface that holds the member); the member
// then neither replaces, re-enters nor copies its channel.
class InUse {
 public:
  explicit InUse(int* count) : count_(count) { ++*count_; }
  InUse(const InUse&) = delete;
  InUse& operator=(const InUse&) = delete;
  ~InUse() { --*count_; }

 private:
  int* count_;
};

// Consumes the next block whatever its size.
void SkipBlock(ZelFileLoader* loader) {
  loader->CopyTagDataToPointer(nullptr, 0);
}

// Unscrambles a block in place for as long as it lives and scrambles it
// back, so that the loader's buffer is as it was afterwards.
class UnscrambledBlock {
 public:
  UnscrambledBlock(char* bytes, uint32_t size) : bytes_(bytes), size_(size) {
    ScrambleChannelData(bytes_, size_);
  }
  UnscrambledBlock(const UnscrambledBlock&) = delete;
  UnscrambledBlock& operator=(const UnscrambledBlock&) = delete;
  ~UnscrambledBlock() { ScrambleChannelData(bytes_, size_); }

 private:
  char* bytes_;
  uint32_t size_;
};

// The type's position in the plug-in manager's list, or -1.
int FindTypeIndex(const GUID& typeGuid) {
  if (globalEngine == nullptr) return -1;
  ChannelTypeList* types = globalEngine->pluginManager.GetTypeList();
  for (int i = 0; types != nullptr && i < types->GetTypeCount(); ++i) {
    ChannelTypeRecord* record = types->GetTypeRecord(i);
    if (record != nullptr && record->typeGuid == typeGuid) return i;
  }
  return -1;
}

// Passes over the "SAPR" block next, stored for a member that has no
// channel: the block tells its length. Answers whether it held data, which
// is then lost.
bool PassOverScrambledData(ZelFileLoader* loader) {
  uint32_t size = 0;
  uint64_t blockSize = 0;
  if (!loader->GetInfoIfTag(StreamTag("SAPR"))) return false;
  loader->ReadBlock(&size, sizeof(size));
  (void)loader->PeekBlockData(&blockSize);
  SkipBlock(loader);
  return size > 0 || blockSize > 0;
}

}  // namespace

IItemChannel::IItemChannel(Zel_ChannelGroup* group)
    : channel_(nullptr),
      channelTypeGuid_(),
      channelGroup_(group),
      typeIndex_(-1),
      copyUpdateCount_(-1),
      copySaver_(nullptr) {}

IItemChannel::~IItemChannel() {
  // Nothing that a channel's load, save or copy runs destroys the member
  // holding it.
  assert(inUse_ == 0);
  if (copySaver_ != nullptr) {
    copySaver_->CloseMemory();
    delete copySaver_;
    copySaver_ = nullptr;
  }
  if (channel_ != nullptr) {
    if (globalEngine != nullptr) globalEngine->AboutToReleaseChannel(channel_);
    delete channel_;
  }
  channel_ = nullptr;
}

MemberInstance* IItemChannel::Clone() {
  // A copy made for a load is charged to it: the member with its record,
  // its channel as it is made, its bytes (what the host's channels keep of
  // them) and every object the load of its contents makes, as that load
  // makes it.
  auto copy = std::make_unique<IItemChannel>(channelGroup_);

  // The type's list position is looked up once and kept for later clones.
  if (typeIndex_ == -1) typeIndex_ = FindTypeIndex(channelTypeGuid_);
  copy->SetChannelType(channelTypeGuid_, typeIndex_);
  Zel_Channel* target = copy->GetChannel();
  if (target == nullptr || channel_ == nullptr || globalEngine == nullptr) {
    return copy.release();
  }
  if (inUse_ > 0) {
    ReportInUse(kInUseCopy);
    return copy.release();
  }
  InUse inUse(&inUse_);

  // The held channel is serialised at most once per engine update count.
  if (copySaver_ == nullptr) copySaver_ = new ZelFileSaver();
  const int updateCount = globalEngine->GetUpdateCount();
  if (copyUpdateCount_ != updateCount) {
    copySaver_->CloseMemory();
    copySaver_->OpenMemory();
    copyUpdateCount_ = updateCount;
    channel_->SaveChannel(*copySaver_);
    // The kept bytes, in a buffer at most twice their size.
    (void)ZelLoadState::ChargeRunning(
        2 * static_cast<uint64_t>(copySaver_->GetBufferSize()));
  }
  // A load that cannot afford the copy's bytes gets the copy without
  // contents.
  const int size = copySaver_->GetBufferSize();
  if (!ZelLoadState::ChargeRunning(static_cast<uint64_t>(size))) {
    return copy.release();
  }

  // The copy is loaded for the running load, or as a load of its own.
  ZelFileLoader loader;
  if (const ZelFileLoader* reader = ZelLoadState::RunningReader()) {
    loader.SetPartBuffer(copySaver_->GetBuffer(), size, *reader);
  } else {
    loader.SetBuffer(copySaver_->GetBuffer(), size, false);
  }
  std::unique_ptr<Zel_ChannelGroup> temporaryGroup;
  Zel_ChannelGroup* group = channelGroup_;
  if (group == nullptr) {
    temporaryGroup = std::make_unique<Zel_ChannelGroup>();
    group = temporaryGroup.get();
  }
  {
    // A copy cut short is still a copy; the stored values replace it.
    const ZelLoadState::Enclosed copyBytes(&loader.GetLoadState(), false);
    target->LoadChannel(loader, group);
  }
  // The temporary group dies here; the channel must not keep pointing at it.
  if (temporaryGroup != nullptr && target->GetChannelGroup() == group) {
    target->SetChannelGroup(channelGroup_);
  }
  return copy.release();
}

void IItemChannel::SaveData(ZelFileSaver* saver) {
  MemberInstance::SaveData(saver);
  if (saver == nullptr) return;
  saver->SaveRawDataOrTaggedBlock(StreamTag("IIIT"), &channelTypeGuid_,
                                  sizeof(channelTypeGuid_));
}

void IItemChannel::LoadData(ZelFileLoader* loader, Zel_ChannelGroup* group) {
  MemberInstance::LoadData(loader, group);
  if (loader == nullptr) return;
  // The channel it makes is charged to the load.
  const ZelLoadState::Reading reading(loader);
  GUID typeGuid = {};
  // The stored form is 16 raw bytes; a tagged 16-byte block is also taken.
  // Only the tag with a 16-byte block counts as the tagged form, so that a
  // raw GUID whose first bytes spell the tag still reads as a GUID (one that
  // spells the tag and that size is saved in the tagged form). A cut type
  // GUID leaves the channel as it is.
  if (loader->IsTaggedBlockNext(StreamTag("IIIT"), sizeof(typeGuid))) {
    loader->ReadTaggedGuid(StreamTag("IIIT"), &typeGuid);
  } else if (!loader->ReadRawData(&typeGuid, sizeof(typeGuid))) {
    return;
  }
  SetChannelType(typeGuid, -1);
}

void IItemChannel::LoadSignature(ZelFileLoader* loader,
                                 Zel_ChannelGroup* group) {
  MemberInstance::LoadSignature(loader, group);
  if (loader == nullptr) return;
  const ZelLoadState::Reading reading(loader);
  GUID typeGuid = {};
  if (loader->ReadTaggedGuid(StreamTag("IIIT"), &typeGuid))
    SetChannelType(typeGuid, -1);
}

void IItemChannel::SaveSignature(ZelFileSaver* saver) {
  MemberInstance::SaveSignature(saver);
  if (saver == nullptr) return;
  saver->SaveTaggedGuid(StreamTag("IIIT"), channelTypeGuid_);
}

bool IItemChannel::IsSameType(MemberInstance* other) {
  if (!IsSameKind(other) || !MemberInstance::IsSameType(other)) return false;
  return static_cast<IItemChannel*>(other)->GetChannelTypeGuid() ==
         GetChannelTypeGuid();
}

void IItemChannel::SaveChannelData(ZelFileSaver* saver) {
  if (channel_ == nullptr || saver == nullptr) return;
  if (inUse_ > 0) {
    // Saving the channel inside its own save would never end; the marker
    // keeps the stream readable.
    ReportInUse(kInUseSave);
    saver->SaveTag(StreamTag("SKDA"));
    return;
  }
  InUse inUse(&inUse_);
  channel_->RemoveChildren();
  if (channel_->GetChannelType().typeGuid == kSkipDataChannelTypeGuid) {
    saver->SaveTag(StreamTag("SKDA"));
    return;
  }
  const char* fileName = saver->GetSaveingFileName();
  if (fileName == nullptr || fileName[0] == '\0') {
    channel_->SaveChannel(*saver);
    return;
  }
  // Into a named file the channel's data goes scrambled, with its length.
  ZelFileSaver memory;
  memory.OpenMemory();
  channel_->SaveChannel(memory);
  const int written = memory.GetBufferSize();
  const uint32_t size = written > 0 ? static_cast<uint32_t>(written) : 0u;
  char* bytes = memory.GetBuffer();
  ScrambleChannelData(bytes, size);
  saver->SaveTag(StreamTag("SAPR"));
  saver->SaveBlockSize(sizeof(size));
  saver->SaveDataToFile(&size, sizeof(size));
  saver->SaveBlockSize(size);
  saver->SaveDataToFile(bytes, size);
  memory.CloseMemory();
}

void IItemChannel::LoadChannelData(ZelFileLoader* loader,
                                   Zel_ChannelGroup* group) {
  if (loader == nullptr) return;
  const ZelLoadState::Reading reading(loader);
  ZelLoadState& load = loader->GetLoadState();
  if (channel_ == nullptr) {
    // A member without a channel reads nothing. Data stored for it in a
    // "SAPR" block is passed over by its length and lost; plain data,
    // which only a channel of its type could read, leaves the stream out of
    // step (a type the engine knows writes some; one it does not, none).
    // A type the engine knows that made no channel was noted as a loss
    // when the channel was asked for.
    const bool known = FindTypeIndex(channelTypeGuid_) >= 0;
    if (loader->IsTaggedBlockNext(StreamTag("SAPR"), sizeof(uint32_t))) {
      if (PassOverScrambledData(loader) && !known) {
        load.NoteLoss(kNoChannelForData);
      }
    } else if (known) {
      load.StopOutOfStep(*loader);
    }
    return;
  }
  const bool inUse = inUse_ > 0;
  if (inUse) ReportInUse(kInUseLoad);
  // A member in use, or a load that stops, only passes over what tells its
  // own length.
  const bool passOver = inUse || load.Stopped();
  if (loader->GetInfoIfTag(StreamTag("SKDA"))) return;
  InUse mark(&inUse_);
  if (loader->GetInfoIfTag(StreamTag("SKIC")) && !passOver &&
      channel_->GetChannelType().typeGuid == kSkipMarkerChannelTypeGuid) {
    static_cast<Zel_SkipMarkerChannel*>(channel_)->OnSkipMarker(nullptr);
    return;
  }
  if (!loader->GetInfoIfTag(StreamTag("SAPR"))) {
    // The plain form's length is known only to the channel: data it did not
    // read whole (or that is not read at all) cannot be passed over, and
    // nothing after it can be read in step.
    if (passOver || !channel_->LoadChannel(*loader, group)) {
      load.StopOutOfStep(*loader);
    }
    return;
  }
  uint32_t size = 0;
  loader->ReadBlock(&size, sizeof(size));
  if (size == 0) {
    SkipBlock(loader);
    return;
  }
  // The length is checked against the stream first; a block that disagrees
  // with it is passed over and nothing is loaded.
  uint64_t blockSize = 0;
  char* bytes = loader->PeekBlockData(&blockSize);
  if (passOver || bytes == nullptr || blockSize != size ||
      size > static_cast<uint32_t>(INT_MAX)) {
    SkipBlock(loader);
    return;
  }
  // Read in place: a copy per level of nested blocks would keep the rest
  // of the stream alive once per level.
  {
    UnscrambledBlock unscrambled(bytes, size);
    ZelFileLoader dataLoader;
    dataLoader.SetPartBuffer(bytes, static_cast<int>(size), *loader);
    // What goes wrong inside the block stays inside it: the stream goes on
    // in step after the block.
    const ZelLoadState::Enclosed block(&load, true);
    channel_->LoadChannel(dataLoader, group);
  }
  SkipBlock(loader);
}

void IItemChannel::SetChannelType(GUID typeGuid, int typeIndex) {
  if (inUse_ > 0) {
    ReportInUse(kInUseRetype);
    return;
  }
  delete channel_;
  channel_ = nullptr;
  channelTypeGuid_ = typeGuid;
  // The bytes and the type position kept for clones were the old type's;
  // a clone must never make a channel of the old type under the new GUID.
  copyUpdateCount_ = -1;
  typeIndex_ = -1;
  if (globalEngine == nullptr) return;
  // A channel made for a load is charged to it. One that has used up its
  // allowance still gets it: a member of a type that makes channels always
  // has one, so that what a stopped load leaves saves as data that loads
  // back as itself; the load's readers stop at their next entry.
  (void)ZelLoadState::ChargeRunning(kHostChannelCost);
  if (typeIndex != -1) {
    ChannelTypeList* types = globalEngine->pluginManager.GetTypeList();
    ChannelTypeRecord* record =
        types != nullptr ? types->GetTypeRecord(typeIndex) : nullptr;
    if (record != nullptr) {
      channel_ = globalEngine->pluginManager.CreateChannel(record->creator);
    }
  }
  if (channel_ == nullptr) {
    channel_ = globalEngine->CreateChannelOfType(typeGuid, 0, 0);
  }
  if (channel_ != nullptr) {
    channel_->SetChannelGroup(channelGroup_);
    return;
  }
  // A type the engine knows made no channel (it failed, or makes none): a
  // load loses what it stored for the channel.
  ZelLoadState* load = ZelLoadState::Running();
  if (load != nullptr && FindTypeIndex(typeGuid) >= 0) load->NoteLoss(kNotMade);
}

Zel_Channel* IItemChannel::GetChannel() { return channel_; }

GUID IItemChannel::GetChannelTypeGuid() { return channelTypeGuid_; }
