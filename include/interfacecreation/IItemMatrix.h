// Matrix member (class type 4): sixteen numbers, the identity at first.
// Data form: the overloaded block, then "IIMA" with a 64-byte block.
// Signature form: the overloaded block alone.
#ifndef INTERFACECREATION_IITEMMATRIX_H_
#define INTERFACECREATION_IITEMMATRIX_H_

#include "interfacecreation/MatrixValue.h"
#include "interfacecreation/MemberInstance.h"

class INTERFACECREATION_API IItemMatrix : public MemberInstance {
 public:
  IItemMatrix();
  ~IItemMatrix() override;                                                 // 0
  MemberInstance* Clone() override;                                        // 1
  void SaveData(ZelFileSaver* saver) override;                             // 2
  void LoadData(ZelFileLoader* loader, Zel_ChannelGroup* group) override;  // 3

  virtual MatrixValue GetMatrix();             // 9
  virtual void SetMatrix(MatrixValue matrix);  // 10

 private:
  MatrixValue matrix_;
};

#endif  // INTERFACECREATION_IITEMMATRIX_H_
