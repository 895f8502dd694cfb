// A class instance as a holding module keeps it: it remembers the number the
// registry gave it when its combination made it, and answers it. The tests,
// the fuzz targets and the generated projects hold their class instances as
// these.
#ifndef BRINDLE_TESTING_HELDCLASSINSTANCE_H_
#define BRINDLE_TESTING_HELDCLASSINSTANCE_H_

#include "brindle/ClassInstance.h"

class HeldClassInstance final : public ClassInstance {
 public:
  int GetInstanceNr(int) override { return instanceNr_; }
  void SetInstanceNr(int instanceNr) { instanceNr_ = instanceNr; }

 private:
  int instanceNr_ = -1;
};

#endif  // BRINDLE_TESTING_HELDCLASSINSTANCE_H_
