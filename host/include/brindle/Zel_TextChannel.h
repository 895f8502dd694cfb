// The host's text channel type: one text, saved with the channel.
// Own data after the base data: "ZTXT", a block holding the text's bytes.
// Its own virtual operations follow the twenty of Zel_Channel in this order;
// text members of the interface system forward to operations 1, 2, 6, 8, 9.
#ifndef BRINDLE_ZEL_TEXTCHANNEL_H_
#define BRINDLE_ZEL_TEXTCHANNEL_H_

#include <string>

#include "brindle/BrindleExport.h"
#include "brindle/Zel_Channel.h"

class BRINDLE_API Zel_TextChannel final : public Zel_Channel {
 public:
  Zel_TextChannel();
  ~Zel_TextChannel() override;

  bool SaveChannel(ZelFileSaver& saver) override;
  bool LoadChannel(ZelFileLoader& loader, Zel_ChannelGroup* group) override;

  // Own operations, in this order.
  virtual int GetTextLength();                         // 1
  virtual int GetLine(int line, char* out, int room);  // 2: line length
  virtual void AppendText(const char* text);           // 3
  virtual int GetLineCount();                          // 4
  virtual bool IsReadOnly();                           // 5
  virtual int CountOccurrences(const char* needle);    // 6
  virtual void SetReadOnly(bool readOnly);             // 7
  virtual const char* GetText();                       // 8
  virtual void SetText(const char* text);              // 9: null clears

 private:
  std::string text_;
  bool readOnly_ = false;
};

#endif  // BRINDLE_ZEL_TEXTCHANNEL_H_
