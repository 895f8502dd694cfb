// The engine's dependency service.
#ifndef BRINDLE_CHANNELINTERNAL_H_
#define BRINDLE_CHANNELINTERNAL_H_

#include "brindle/BrindleExport.h"

class Zel_Channel;
class Zel_List;

class BRINDLE_API ChannelInternal {
 public:
  // Adds the channel and the channels it depends on (Zel_Channel's
  // AddDependency), each once, to the host's dependency list. Null channel
  // or list: nothing.
  void GetChannelDepenency(Zel_Channel* channel, Zel_List* list);
};

#endif  // BRINDLE_CHANNELINTERNAL_H_
