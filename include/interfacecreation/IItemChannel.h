// Channel member (class type 5): holds a whole host channel of a chosen
// type and owns it. Its own data and signature store only the channel type
// GUID; the channel's contents are its channel data, written in a later pass
// (SaveChannelData) in one of these forms:
//   nothing          no channel
//   "SKDA"           a channel of the skip-data type; nothing else
//   "SAPR" n data    saving into a named file: block of 4 (n, unsigned), then
//                    a block of n bytes, the channel's own data scrambled
//   plain            otherwise: the channel's own data, as it writes it
// The reader also takes "SKIC" before the data: a skip-marker channel is told
// of it and reads nothing more; a channel of another type reads on after it.
// The plain form has no length of its own: when the channel does not load
// from it (or a member in use cannot read it), nothing after it can be read
// in step, and the running load stops. What goes wrong inside a "SAPR"
// block stays inside it.
// Data form: the overloaded block, then the 16 raw bytes of the type GUID
// (the reader also takes "IIIT" with a 16-byte block). Signature form: the
// overloaded block, then "IIIT" with a 16-byte block.
//
// Clones get a new channel of the same type, filled through an in-memory
// copy of the held channel that is refreshed at most once per engine update
// count.
//
// While its channel loads, saves or is copied, the member is in use: what
// that work runs may reach the member again (a channel nested in it can hold
// a combination of the interface that holds the member). Then SetChannelType
// keeps the channel, channel data is not loaded again (a "SAPR" block or a
// marker is passed over), a nested save writes "SKDA", and a copy gets a new
// empty channel of the type; each says so in the engine's error messages.
// The "SAPR" block is unscrambled in place in the loader's buffer and
// scrambled back after the channel has read it.
#ifndef INTERFACECREATION_IITEMCHANNEL_H_
#define INTERFACECREATION_IITEMCHANNEL_H_

#include <stdint.h>

#include "brindle/Platform.h"
#include "interfacecreation/MemberInstance.h"

class Zel_Channel;

// The scrambling of the "SAPR" form: byte i of n is XORed with the low eight
// bits of the 32-bit sum i + n + kChannelDataScrambleKey. Applying it twice
// gives the bytes back.
constexpr uint32_t kChannelDataScrambleKey = 0x5A3C96E1u;
INTERFACECREATION_API void ScrambleChannelData(char* bytes, uint32_t size);

class INTERFACECREATION_API IItemChannel : public MemberInstance {
 public:
  // The group is kept, not owned; every channel the member makes gets it.
  explicit IItemChannel(Zel_ChannelGroup* group);
  ~IItemChannel() override;  // tells the engine, then destroys the channel
  MemberInstance* Clone() override;                                        // 1
  void SaveData(ZelFileSaver* saver) override;                             // 2
  void LoadData(ZelFileLoader* loader, Zel_ChannelGroup* group) override;  // 3
  void LoadSignature(ZelFileLoader* loader,
                     Zel_ChannelGroup* group) override;  // 4
  void SaveSignature(ZelFileSaver* saver) override;      // 5
  // Also false for a member of another kind.
  bool IsSameType(MemberInstance* other) override;  // 8

  virtual void SaveChannelData(ZelFileSaver* saver);   // 9
  virtual void LoadChannelData(ZelFileLoader* loader,  // 10
                               Zel_ChannelGroup* group);
  // Replaces the channel by a new, empty one of the type; typeIndex is the
  // type's position in the plug-in manager's list when known, else -1.
  virtual void SetChannelType(GUID typeGuid, int typeIndex);  // 11
  virtual Zel_Channel* GetChannel();                          // 12
  virtual GUID GetChannelTypeGuid();                          // 13

  Zel_ChannelGroup* GetChannelGroup() const { return channelGroup_; }

 private:
  Zel_Channel* channel_;
  GUID channelTypeGuid_;
  Zel_ChannelGroup* channelGroup_;
  int typeIndex_;
  int copyUpdateCount_;
  ZelFileSaver* copySaver_;
  // Nonzero while the channel loads, saves or is copied (IItemChannel.cpp).
  int inUse_ = 0;
};

#endif  // INTERFACECREATION_IITEMCHANNEL_H_
