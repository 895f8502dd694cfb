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
  ~Zel_SkipMarkerChannel() override;  // 0

  bool SaveChannel(ZelFileSaver& saver) override;  // 5
  bool LoadChannel(ZelFileLoader& loader,
                   Zel_ChannelGroup* group) override;  // 6

  // Own operations, in this order.
  virtual int GetPayload();                  // 20
  virtual void SetPayload(int payload);      // 21
  virtual int GetSkipMarkerCount();          // 22
  virtual void* GetLastSkipContext();        // 23
  virtual void ResetSkipMarkers();           // 24
  virtual bool HasPayload();                 // 25
  virtual void ClearPayload();               // 26
  virtual void OnSkipMarker(void* context);  // 27

 private:
  int payload_ = 0;
  bool hasPayload_ = false;
  int skipMarkerCount_ = 0;
  void* lastSkipContext_ = nullptr;
};

#endif  // BRINDLE_ZEL_SKIPMARKERCHANNEL_H_
