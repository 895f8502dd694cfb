// An ordinary host data channel: a list of numbers, saved with the channel.
// It counts its saves and loads, so that tests can see how often a module
// serialises it.
// Own data after the base data: "ZDNC", a 4-byte count n; "ZDNV", a block of
// n 4-byte floats.
#ifndef BRINDLE_ZEL_DATACHANNEL_H_
#define BRINDLE_ZEL_DATACHANNEL_H_

#include <vector>

#include "brindle/BrindleExport.h"
#include "brindle/Zel_Channel.h"

class BRINDLE_API Zel_DataChannel final : public Zel_Channel {
 public:
  Zel_DataChannel();
  ~Zel_DataChannel() override;

  bool SaveChannel(ZelFileSaver& saver) override;
  bool LoadChannel(ZelFileLoader& loader, Zel_ChannelGroup* group) override;

  // Own operations, in this order.
  virtual int GetNumberCount();          // 1
  virtual float GetNumber(int index);    // 2: 0 outside the list
  virtual void AddNumber(float number);  // 3
  virtual void ClearNumbers();           // 4
  virtual int GetSaveCount();            // 5
  virtual int GetLoadCount();            // 6

 private:
  std::vector<float> numbers_;
  int saveCount_ = 0;
  int loadCount_ = 0;
};

#endif  // BRINDLE_ZEL_DATACHANNEL_H_
