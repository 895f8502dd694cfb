// A host channel type whose data modules do not store; it has only the base
// data of a channel.
#ifndef BRINDLE_ZEL_SKIPDATACHANNEL_H_
#define BRINDLE_ZEL_SKIPDATACHANNEL_H_

#include "brindle/BrindleExport.h"
#include "brindle/Zel_Channel.h"

class BRINDLE_API Zel_SkipDataChannel final : public Zel_Channel {
 public:
  Zel_SkipDataChannel();
  ~Zel_SkipDataChannel() override;
};

#endif  // BRINDLE_ZEL_SKIPDATACHANNEL_H_
