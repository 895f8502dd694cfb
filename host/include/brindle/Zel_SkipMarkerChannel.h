// A host channel type that is told, through OnSkipMarker (its eighth own
// virtual operation), when a stream holds a skip marker in place of its data.
// Own data after the base data: "ZSKP", a 4-byte block with its payload.
#ifndef BRINDLE_ZEL_SKIPMARKERCHANNEL_H_
#define BRINDLE_ZEL_SKIPMARKERCHANNEL_H_

#include "brindle/BrindleExport.h"
#include "brindle/Zel_Channel.h"

class BRINDLE_API Zel_SkipMarkerChannel final : public Zel_Channel {
 public:
  Zel_SkipMarkerChannel();
  ~Zel_SkipMarkerChannel() override;

  bool SaveChannel(ZelFileSaver& saver) override;
  bool LoadChannel(ZelFileLoader& loader, Zel_ChannelGroup* group) override;

  // Own operations, in this order.
  virtual int GetPayload();                  // 1
  virtual void SetPayload(int payload);      // 2
  virtual int GetSkipMarkerCount();          // 3
  virtual void* GetLastSkipContext();        // 4
  virtual void ResetSkipMarkers();           // 5
  virtual bool HasPayload();                 // 6
  virtual void ClearPayload();               // 7
  virtual void OnSkipMarker(void* context);  // 8

 private:
  int payload_ = 0;
  bool hasPayload_ = false;
  int skipMarkerCount_ = 0;
  void* lastSkipContext_ = nullptr;
};

#endif  // BRINDLE_ZEL_SKIPMARKERCHANNEL_H_
