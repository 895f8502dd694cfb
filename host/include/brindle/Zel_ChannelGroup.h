// A channel group: the channels of one part of a project, saved together in
// a channel-group file (docs/channel-group-format.md). The group owns its
// channels. A group added to the engine (EngineInterface::AddChannelGroup)
// has a group index and is found by the engine's group operations.
#ifndef BRINDLE_ZEL_CHANNELGROUP_H_
#define BRINDLE_ZEL_CHANNELGROUP_H_

#include <string>

#include "brindle/BrindleExport.h"
#include "brindle/Platform.h"
#include "brindle/Zel_List.h"

class Zel_Channel;
class ZelFileLoader;
class ZelFileSaver;

class BRINDLE_API Zel_ChannelGroup {
 public:
  // A new group has a fresh unique GUID, pool number 0, an empty pool name,
  // no file name and group index -1.
  Zel_ChannelGroup();
  Zel_ChannelGroup(const Zel_ChannelGroup&) = delete;
  Zel_ChannelGroup& operator=(const Zel_ChannelGroup&) = delete;
  // Destroys the channels and leaves the engine.
  ~Zel_ChannelGroup();

  // Takes ownership (a group that cannot grow destroys the channel and
  // throws std::bad_alloc), gives the channel this group and its ID index
  // number (its position) and answers that number; -1 for null.
  int AddChannel(Zel_Channel* channel);
  // Destroys the channel at the position and leaves it null.
  void RemoveChannel(int index);
  // Forgets a channel that is being destroyed elsewhere.
  void ForgetChannel(Zel_Channel* channel);

  int GetChannelCount() const { return channels_.GetItemCount(); }
  Zel_Channel* GetChannel(int index) const;

  const char* GetChannelGroupFileName() const;         // null when none
  void SetChannelGroupFileName(const char* fileName);  // null clears it
  GUID GetUniqueGroupGuid() const { return uniqueGroupGuid_; }
  void SetUniqueGroupGuid(const GUID& guid) { uniqueGroupGuid_ = guid; }
  int GetGroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int index) { groupIndex_ = index; }
  int GetPoolNr() const { return poolNr_; }
  void SetPoolNr(int poolNr) { poolNr_ = poolNr; }
  const char* GetPoolName() const { return poolName_; }
  void SetPoolName(const char* name);  // at most 79 characters

  // The group's fields, then every channel as its type GUID and the block
  // its SaveChannel writes. Answers false when a channel fails to save.
  bool Save(ZelFileSaver& saver);
  // Reads what Save wrote into this (empty) group: each channel is made
  // through the plug-in manager by its type GUID, added, then loaded with
  // this group. Answers false, after an error message, on a damaged stream,
  // an unknown type or a channel whose LoadChannel fails; what was loaded
  // before stays in the group.
  bool Load(ZelFileLoader& loader);

  // Save and Load through a named file; the group takes the file name.
  bool SaveToFile(const char* fileName);
  bool LoadFromFile(const char* fileName);

 private:
  Zel_List channels_;
  std::string fileName_;
  bool hasFileName_ = false;
  GUID uniqueGroupGuid_;
  int groupIndex_ = -1;
  int poolNr_ = 0;
  char poolName_[80] = {};
};

#endif  // BRINDLE_ZEL_CHANNELGROUP_H_
