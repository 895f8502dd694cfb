/*
 * Holds a singleton pointer and a name set from outside, and counts tree calculations; each setter
 * replaces the previous value.
 */
#include "brindle/ContextRenderCount.h"

#include "brindle/TextField.h"

ContextRenderCount::ContextRenderCount() = default;

ContextRenderCount::~ContextRenderCount() = default;

void ContextRenderCount::SetCRCS(void* singleton) { singleton_ = singleton; }

void ContextRenderCount::SetContextRenderCountName(const char* name) {
  CopyTextField(name_, name);
}

void ContextRenderCount::IncreaseTreeCalculateCount() { ++treeCalculateCount_; }
