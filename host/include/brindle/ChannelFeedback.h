// Feedback a channel gives to the host's editor; the stand-in keeps none.
#ifndef BRINDLE_CHANNELFEEDBACK_H_
#define BRINDLE_CHANNELFEEDBACK_H_

class ChannelFeedback {
 public:
  virtual ~ChannelFeedback() = default;
};

#endif  // BRINDLE_CHANNELFEEDBACK_H_
