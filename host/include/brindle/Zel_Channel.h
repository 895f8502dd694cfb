// The host's channel base class. A channel computes or holds something in a
// channel group and saves itself into the tagged stream. Modules derive their
// channel types from it; the order of the twenty virtual operations below is
// the interface the host and the modules share.
//
// Base data, as SaveChannel writes it (docs/channel-group-format.md):
//   "ZCHN" block of 4: version (1)
//   "ZCNM" block of 80: the channel name field
//   "ZCIT" block of 4: the channel interface type
// LoadChannel fails without the "ZCHN" block of a known version.
//
// A channel owns its runtime children (AddChild); RemoveChildren destroys
// them. Its dependencies (AddDependency) are not owned.
#ifndef BRINDLE_ZEL_CHANNEL_H_
#define BRINDLE_ZEL_CHANNEL_H_

#include <stdint.h>

#include "brindle/BrindleExport.h"
#include "brindle/ChannelFeedback.h"
#include "brindle/ChannelType.h"
#include "brindle/ChildInfo.h"
#include "brindle/DllInterface.h"
#include "brindle/Zel_List.h"

class ContextRenderCount;
class Zel_ChannelGroup;
class ZelFileLoader;
class ZelFileSaver;

class BRINDLE_API Zel_Channel : public DllInterface {
 public:
  Zel_Channel();
  // Copies the name, interface type, time stamp and type descriptor; the
  // copy has no group, no ID index number, no children and no dependencies.
  Zel_Channel(const Zel_Channel& other);
  Zel_Channel& operator=(const Zel_Channel& other);

  // Virtual operations, in this order.
  virtual ~Zel_Channel();            // destroys the children; leaves its group
  virtual void CallChannel();        // 1
  virtual void OneTimeInitialize();  // 2
  virtual void DoEvent(int event, uint64_t argument);  // 3
  virtual ChannelType GetChannelType();                // 4
  virtual bool SaveChannel(ZelFileSaver& saver);       // 5
  virtual bool LoadChannel(ZelFileLoader& loader,
                           Zel_ChannelGroup* group);                // 6
  virtual void SetChannelInterfaceType(int interfaceType);          // 7
  virtual Zel_Channel* GetChannelFromChannel(Zel_Channel* channel,  // 8
                                             ChildInfo* info);
  virtual uint32_t GetTimeStamp();                                      // 9
  virtual void SetTimeStamp();                                          // 10
  virtual void DoDependencyInit(Zel_List* dependencies);                // 11
  virtual void CheckIndexNrRemoval(int indexNr);                        // 12
  virtual Zel_Channel* GetInternalChild(int index);                     // 13
  virtual void CheckPublicChannelInstanceRemoval(Zel_Channel* channel,  // 14
                                                 int instance);
  virtual void AddMetaData(ZelFileSaver& saver);            // 15
  virtual void SetChannelGroup(Zel_ChannelGroup* group);    // 16
  virtual ChannelFeedback* GetFeedbackClass();              // 17
  virtual void SetContextRenderCountName(char* name);       // 18
  virtual ContextRenderCount* GetContextRenderCountName();  // 19

  // Plain operations.
  void SetChannelName(const char* name);  // at most 79 characters
  const char* GetChannelName() const { return name_; }
  Zel_ChannelGroup* GetChannelGroup() const { return group_; }
  int GetChannelInterfaceType() const { return interfaceType_; }
  int GetChannelIDIndexNr() const { return idIndexNr_; }
  void RemoveChildren();

  // Host-side operations.
  void SetChannelIDIndexNr(int indexNr) { idIndexNr_ = indexNr; }
  void SetChannelTypeDescriptor(const ChannelType& type) { type_ = type; }
  void AddChild(Zel_Channel* child);  // takes ownership
  int GetChildCount() const { return children_.GetItemCount(); }
  void AddDependency(Zel_Channel* channel);  // not owned
  const Zel_List& GetDependencies() const { return dependencies_; }

 private:
  char name_[80] = {};
  int interfaceType_ = 0;
  int idIndexNr_ = -1;
  uint32_t timeStamp_ = 0;
  Zel_ChannelGroup* group_ = nullptr;
  ChannelType type_;
  Zel_List children_;
  Zel_List dependencies_;
  ContextRenderCount* renderCount_ = nullptr;
};

#endif  // BRINDLE_ZEL_CHANNEL_H_
