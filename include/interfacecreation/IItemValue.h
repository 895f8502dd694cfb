// Value member (class type 2): one number.
// Data form: the overloaded block, then "IIVE" with a 4-byte block holding
// the float. Signature form: the overloaded block alone.
#ifndef INTERFACECREATION_IITEMVALUE_H_
#define INTERFACECREATION_IITEMVALUE_H_

#include "interfacecreation/MemberInstance.h"

class INTERFACECREATION_API IItemValue : public MemberInstance {
 public:
  IItemValue();
  ~IItemValue() override;                                                  // 0
  MemberInstance* Clone() override;                                        // 1
  void SaveData(ZelFileSaver* saver) override;                             // 2
  void LoadData(ZelFileLoader* loader, Zel_ChannelGroup* group) override;  // 3

  virtual float GetValue();            // 9
  virtual void SetValue(float value);  // 10

 private:
  float value_;
};

#endif  // INTERFACECREATION_IITEMVALUE_H_
