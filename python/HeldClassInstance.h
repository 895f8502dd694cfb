// A class instance as the extension holds it for a script: the number the
// registry gave it and where it stands in its combination. The session owns
// it; it outlives its registration, as the module requires.
#ifndef BRINDLE_PYTHON_HELDCLASSINSTANCE_H_
#define BRINDLE_PYTHON_HELDCLASSINSTANCE_H_

#include "brindle/ClassInstance.h"

class InterfaceCombination;

class HeldClassInstance final : public ClassInstance {
 public:
  explicit HeldClassInstance(InterfaceCombination* combination)
      : combination_(combination) {}
  HeldClassInstance(const HeldClassInstance&) = delete;
  HeldClassInstance& operator=(const HeldClassInstance&) = delete;
  ~HeldClassInstance() = default;

  int GetInstanceNr(int) override { return instanceNr_; }

  InterfaceCombination* GetCombination() const { return combination_; }
  int GetNumber() const { return instanceNr_; }
  // Its index in the combination, which the combination's own operations
  // take; fixed for its life.
  int GetIndex() const { return index_; }
  void Register(int instanceNr, int index) {
    instanceNr_ = instanceNr;
    index_ = index;
  }

 private:
  InterfaceCombination* combination_;
  int instanceNr_ = -1;
  int index_ = -1;
};

#endif  // BRINDLE_PYTHON_HELDCLASSINSTANCE_H_
