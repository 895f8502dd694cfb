#include "brindle/Zel_ChannelGroup.h"

#include <cerrno>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "brindle/ChannelType.h"
#include "brindle/EngineInterface.h"
#include "brindle/TextField.h"
#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"
#include "brindle/ZelLoadState.h"
#include "brindle/Zel_Channel.h"

namespace {

// Version of the channel-group file layout (docs/channel-group-format.md).
constexpr int32_t kGroupFileVersion = 1;

// What a channel made for a load costs, charged to the load beside the
// bytes of its block (what a host channel keeps of them): its object, of a
// module's type, whose size the host cannot know.
constexpr uint64_t kChannelCost = 512;

void ReportError(const char* text) {
  if (globalEngine != nullptr) {
    globalEngine->errorMessage(text);
  }
}

void ReportError(const char* text, const char* second) {
  if (globalEngine != nullptr) {
    globalEngine->errorMessage(text, second != nullptr ? second : "");
  }
}

// The file name and why its saver failed ("Is a directory").
void ReportSaveFailure(const char* fileName, const ZelFileSaver& saver) {
  const int reason = errno;
  const std::string what = std::string(fileName != nullptr ? fileName : "") +
                           ": " + saver.GetFileError();
  ReportError("Cannot write channel group file", what.c_str());
  errno = reason;
}

// Writes one channel as its type GUID and the block its SaveChannel wrote.
// A saver in memory takes the block in place, its size set after it; else
// the channel writes into memory first, through a memory saver that carries
// the file name of the outer saver, so the channel knows it is part of a
// named file.
bool SaveChannelEntry(Zel_Channel* channel, ZelFileSaver& saver) {
  saver.SaveTaggedGuid(StreamTag("CGCH"), channel->GetChannelType().typeGuid);
  bool saved = false;
  const int64_t block = saver.BeginTaggedBlock(StreamTag("CGCD"));
  if (block >= 0) {
    saved = channel->SaveChannel(saver) && !saver.HasError();
    saver.EndTaggedBlock(block);
  } else {
    ZelFileSaver memory;
    memory.SetSaveingFileName(saver.GetSaveingFileName());
    memory.OpenMemory();
    saved = channel->SaveChannel(memory) && !memory.HasError();
    saver.SaveTaggedBlock(StreamTag("CGCD"), memory.GetBuffer(),
                          static_cast<uint64_t>(memory.GetBufferSize()));
    memory.CloseMemory();
  }
  if (!saved) {
    ReportError("Channel failed to save", channel->GetChannelName());
  }
  return saved;
}

}  // namespace

Zel_ChannelGroup::Zel_ChannelGroup() {
  uniqueGroupGuid_ = GUID{};
  CoCreateGuid(&uniqueGroupGuid_);
}

Zel_ChannelGroup::~Zel_ChannelGroup() {
  // Out of the engine first, so that nothing finds the group while its
  // channels are being destroyed.
  if (groupIndex_ >= 0 && globalEngine != nullptr) {
    globalEngine->RemoveChannelGroup(this);
  }
  for (int i = 0; i < channels_.GetItemCount(); ++i) {
    Zel_Channel* channel = GetChannel(i);
    channels_.SetItem(nullptr, i);
    delete channel;
  }
  channels_.ReleaseItems();
}

int Zel_ChannelGroup::AddChannel(Zel_Channel* channel) {
  if (channel == nullptr) {
    return -1;
  }
  // Owned from the call on: a list that cannot grow destroys it.
  std::unique_ptr<Zel_Channel> owned(channel);
  const int index = channels_.AddItemOrNULL(channel);
  owned.release();
  channel->SetChannelGroup(this);
  channel->SetChannelIDIndexNr(index);
  return index;
}

void Zel_ChannelGroup::RemoveChannel(int index) {
  Zel_Channel* channel = GetChannel(index);
  if (channel == nullptr) {
    return;
  }
  channels_.SetItem(nullptr, index);
  delete channel;
}

void Zel_ChannelGroup::ForgetChannel(Zel_Channel* channel) {
  if (channel == nullptr) {
    return;
  }
  const int index = channel->GetChannelIDIndexNr();
  if (index >= 0 && channels_.GetItem(index) == channel) {
    channels_.SetItem(nullptr, index);
  }
}

Zel_Channel* Zel_ChannelGroup::GetChannel(int index) const {
  return static_cast<Zel_Channel*>(channels_.GetItem(index));
}

const char* Zel_ChannelGroup::GetChannelGroupFileName() const {
  return hasFileName_ ? fileName_.c_str() : nullptr;
}

void Zel_ChannelGroup::SetChannelGroupFileName(const char* fileName) {
  hasFileName_ = fileName != nullptr;
  fileName_ = hasFileName_ ? fileName : "";
}

void Zel_ChannelGroup::SetPoolName(const char* name) {
  CopyTextField(poolName_, name);
}

bool Zel_ChannelGroup::Save(ZelFileSaver& saver) {
  saver.SaveTaggedInt32(StreamTag("ZCGF"), kGroupFileVersion);
  saver.SaveTaggedGuid(StreamTag("CGGU"), uniqueGroupGuid_);
  saver.SaveTaggedInt32(StreamTag("CGPN"), poolNr_);
  saver.SaveTaggedBlock(StreamTag("CGPL"), poolName_, sizeof(poolName_));
  const int count = channels_.GetItemCount();
  saver.SaveTaggedInt32(StreamTag("CGCC"), count);
  bool allSaved = true;
  for (int i = 0; i < count; ++i) {
    Zel_Channel* channel = GetChannel(i);
    if (channel == nullptr) {
      saver.SaveTag(StreamTag("CGNO"));
    } else if (!SaveChannelEntry(channel, saver)) {
      allSaved = false;
    }
  }
  return allSaved && !saver.HasError();
}

bool Zel_ChannelGroup::Load(ZelFileLoader& loader) {
  ZelLoadState& load = loader.GetLoadState();
  int32_t version = 0;
  if (!loader.ReadTaggedInt32(StreamTag("ZCGF"), &version) ||
      version != kGroupFileVersion) {
    load.ReportDamage(loader, "a channel group stream (ZCGF, version 1)",
                      "Not a channel group stream");
    return false;
  }
  GUID groupGuid = uniqueGroupGuid_;
  if (loader.ReadTaggedGuid(StreamTag("CGGU"), &groupGuid)) {
    uniqueGroupGuid_ = groupGuid;
  }
  int32_t poolNr = poolNr_;
  if (loader.ReadTaggedInt32(StreamTag("CGPN"), &poolNr)) {
    poolNr_ = poolNr;
  }
  char poolName[sizeof(poolName_)] = {};
  if (loader.ReadTaggedText(StreamTag("CGPL"), poolName, sizeof(poolName))) {
    SetPoolName(poolName);
  }

  bool ok = true;
  // The count is the one field a group stream cannot do without: a stream
  // cut before it would otherwise read as an empty group.
  int32_t count = 0;
  const ZelFileLoader::CountRead read =
      loader.ReadTaggedCount(StreamTag("CGCC"), &count);
  if (read == ZelFileLoader::CountRead::kAbsent) {
    load.ReportDamage(loader, "the channel count (CGCC)",
                      "Stream damaged: channel count missing");
    return false;
  }
  if (read == ZelFileLoader::CountRead::kDamaged) {
    load.ReportDamage(loader,
                      "as many channel entries as the count before them",
                      "Stream damaged: count larger than the data");
    ok = false;
  }

  // Positions follow whatever the group already holds.
  const int first = channels_.GetItemCount();
  for (int i = 0; i < count; ++i) {
    // A load that stops (it used up its allowance) reads no further.
    if (load.Stopped()) return false;
    const int position = first + i;
    if (loader.GetInfoIfTag(StreamTag("CGNO"))) {
      channels_.SetItem(nullptr, position);
      continue;
    }
    GUID typeGuid = {};
    if (!loader.ReadTaggedGuid(StreamTag("CGCH"), &typeGuid) ||
        !loader.GetInfoIfTag(StreamTag("CGCD"))) {
      load.ReportDamage(loader, "a channel entry (CGNO, or CGCH and CGCD)",
                        "Stream damaged: channel entry expected at",
                        loader.GetBuffer());
      return false;
    }
    // The channel reads its block where it lies, for this load. The block
    // must lie whole in the stream; the channel's own loader takes the size
    // as an int.
    uint64_t size = 0;
    char* data = loader.PeekBlockData(&size);
    if (data == nullptr ||
        size > static_cast<uint64_t>(std::numeric_limits<int>::max())) {
      load.ReportDamage(loader, "a whole channel data block",
                        "Stream damaged: channel data cut short");
      return false;
    }
    loader.CopyTagDataToPointer(nullptr, 0);
    channels_.SetItem(nullptr, position);
    if (!load.Charge(kChannelCost + size)) return false;
    Zel_Channel* channel =
        globalEngine != nullptr
            ? globalEngine->CreateChannelOfType(typeGuid, 0, 0)
            : nullptr;
    if (channel == nullptr) {
      // A registered type's creator answers null only when it cannot
      // allocate the channel (a module's InitDLL, which may not throw).
      const bool registered =
          globalEngine != nullptr &&
          globalEngine->pluginManager.FindType(typeGuid) != nullptr;
      ReportError(registered ? "Channel could not be made (out of memory)"
                             : "Channel type not registered");
      if (globalEngine != nullptr) {
        globalEngine->errorMessage(typeGuid);
      }
      ok = false;
      continue;
    }
    channels_.SetItem(channel, position);
    channel->SetChannelGroup(this);
    channel->SetChannelIDIndexNr(position);
    ZelFileLoader channelLoader;
    channelLoader.SetPartBuffer(data, static_cast<int>(size), loader);
    bool loaded = false;
    {
      // The block has a length: what goes out of step inside it ends with
      // it, and the next channel is read in step.
      const ZelLoadState::Enclosed block(&load, true);
      loaded = channel->LoadChannel(channelLoader, this);
    }
    if (!loaded) {
      ReportError("Channel failed to load", channel->GetChannelName());
      ok = false;
    }
  }
  return ok;
}

bool Zel_ChannelGroup::SaveToFile(const char* fileName) {
  ZelFileSaver saver;
  if (fileName == nullptr || !saver.OpenFile(fileName)) {
    ReportSaveFailure(fileName, saver);
    return false;
  }
  SetChannelGroupFileName(fileName);
  // A group that did not save whole is not committed either: the file keeps
  // its last complete content rather than one with a channel missing. An
  // exception (memory ran out) says so to the caller itself.
  bool saved = false;
  try {
    saved = Save(saver);
  } catch (...) {
    saver.DiscardFile();
    throw;
  }
  if (!saved) {
    saver.DiscardFile();
    ReportError("Channel group file not saved", fileName);
    return false;
  }
  if (!saver.CloseFile()) {
    ReportSaveFailure(fileName, saver);
    return false;
  }
  return true;
}

bool Zel_ChannelGroup::LoadFromFile(const char* fileName) {
  ZelFileLoader loader;
  if (fileName == nullptr || !loader.LoadFile(fileName)) {
    ReportError("Cannot read channel group file", fileName);
    return false;
  }
  // Modules read the file name through the group while they load.
  SetChannelGroupFileName(fileName);
  return Load(loader);
}
