// Text member (class type 1): its text lives in a host text channel
// ({6E6FB247-4627-4FBE-8973-48344F23881E}) that the member makes with the
// engine and owns. Slots 9 to 13 pass their arguments unchanged to the text
// channel's GetTextLength, GetLine, GetText, SetText and CountOccurrences
// (its slots 20, 21, 27, 28 and 25). When the engine made no
// text channel, they do nothing and answer zero, and the member writes and
// reads no channel data.
// Data form: the overloaded block, then what the text channel's SaveChannel
// writes. Signature form: the overloaded block alone.
#ifndef INTERFACECREATION_IITEMTEXT_H_
#define INTERFACECREATION_IITEMTEXT_H_

#include "interfacecreation/MemberInstance.h"

class Zel_Channel;

class INTERFACECREATION_API IItemText : public MemberInstance {
 public:
  IItemText();
  ~IItemText() override;                        // destroys the text channel
  MemberInstance* Clone() override;             // 1
  void SaveData(ZelFileSaver* saver) override;  // 2
  void LoadData(ZelFileLoader* loader, Zel_ChannelGroup* group) override;  // 3

  virtual int TextCall1();                               // 9: length
  virtual int TextCall2(int line, char* out, int room);  // 10: a line
  virtual const char* GetText();                         // 11
  virtual void SetText(const char* text);                // 12
  virtual int TextCall6(const char* needle);             // 13: count

 private:
  Zel_Channel* textChannel_;
};

#endif  // INTERFACECREATION_IITEMTEXT_H_
