// The host's text channel type: one text, saved with the channel.
// Own data after the base data: "ZTXT", a block holding the text's bytes.
// Its own virtual operations follow the twenty of Zel_Channel (slots 20 to
// 28); text members forward to GetTextLength, GetLine, CountOccurrences,
// GetText and SetText.
#ifndef BRINDLE_ZEL_TEXTCHANNEL_H_
#define BRINDLE_ZEL_TEXTCHANNEL_H_

#include <string>

#include "brindle/BrindleExport.h"
#include "brindle/Zel_Channel.h"

class BRINDLE_API Zel_TextChannel final : public Zel_Channel {
 public:
  Zel_TextChannel();
  ~Zel_TextChannel() override;  // 0

  bool SaveChannel(ZelFileSaver& saver) override;  // 5
  bool LoadChannel(ZelFileLoader& loader,
                   Zel_ChannelGroup* group) override;  // 6

  // Own operations, in this order.
  virtual int GetTextLength();                         // 20
  virtual int GetLine(int line, char* out, int room);  // 21: its length
  virtual void AppendText(const char* text);           // 22
  virtual int GetLineCount();                          // 23
  virtual bool IsReadOnly();                           // 24
  virtual int CountOccurrences(const char* needle);    // 25
  virtual void SetReadOnly(bool readOnly);             // 26
  virtual const char* GetText();                       // 27
  virtual void SetText(const char* text);              // 28: null clears

 private:
  std::string text_;
  bool readOnly_ = false;
};

#endif  // BRINDLE_ZEL_TEXTCHANNEL_H_
