// A class instance as the module that holds it keeps it for the
// benchmarks: the number the combination's CreateInstance answered, which
// the module's lookups ask it for.
#ifndef BRINDLE_BENCH_HELDCLASSINSTANCE_H_
#define BRINDLE_BENCH_HELDCLASSINSTANCE_H_

#include "brindle/ClassInstance.h"

class HeldClassInstance final : public ClassInstance {
 public:
  int GetInstanceNr(int) override { return instanceNr_; }
  void SetInstanceNr(int instanceNr) { instanceNr_ = instanceNr; }

 private:
  int instanceNr_ = -1;
};

#endif  // BRINDLE_BENCH_HELDCLASSINSTANCE_H_
