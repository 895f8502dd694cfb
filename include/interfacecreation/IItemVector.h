// Vector member (class type 3): three numbers.
// Data form: the overloaded block, then the 12 bytes of x, y, z raw (no tag,
// no size). The reader also takes "IIVE" with a 12-byte block in their place.
// Signature form: the overloaded block alone.
#ifndef INTERFACECREATION_IITEMVECTOR_H_
#define INTERFACECREATION_IITEMVECTOR_H_

#include "interfacecreation/MemberInstance.h"
#include "interfacecreation/VectorValue.h"

class INTERFACECREATION_API IItemVector : public MemberInstance {
 public:
  IItemVector();
  ~IItemVector() override;                                                 // 0
  MemberInstance* Clone() override;                                        // 1
  void SaveData(ZelFileSaver* saver) override;                             // 2
  void LoadData(ZelFileLoader* loader, Zel_ChannelGroup* group) override;  // 3

  virtual VectorValue GetVector();             // 9
  virtual void SetVector(VectorValue vector);  // 10

 private:
  VectorValue vector_;
};

#endif  // INTERFACECREATION_IITEMVECTOR_H_
