// A named render counter of the host: the function members keep one named
// after the channel they call and raise its tree-calculate count.
#ifndef BRINDLE_CONTEXTRENDERCOUNT_H_
#define BRINDLE_CONTEXTRENDERCOUNT_H_

#include "brindle/BrindleExport.h"

class BRINDLE_API ContextRenderCount {
 public:
  ContextRenderCount();
  ContextRenderCount(const ContextRenderCount&) = delete;
  ContextRenderCount& operator=(const ContextRenderCount&) = delete;
  virtual ~ContextRenderCount();

  // Takes the engine's render count singleton (GetRenderCountSingleton).
  void SetCRCS(void* singleton);
  // Copies at most 79 characters of the name; null clears it.
  void SetContextRenderCountName(const char* name);
  void IncreaseTreeCalculateCount();

  void* GetCRCS() const { return singleton_; }
  const char* GetContextRenderCountName() const { return name_; }
  int GetTreeCalculateCount() const { return treeCalculateCount_; }

 private:
  void* singleton_ = nullptr;
  char name_[80] = {};
  int treeCalculateCount_ = 0;
};

#endif  // BRINDLE_CONTEXTRENDERCOUNT_H_
