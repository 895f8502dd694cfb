#include "host/ContextRenderCount.h"

#include <cstring>

ContextRenderCount::ContextRenderCount() = default;

ContextRenderCount::~ContextRenderCount() = default;

void ContextRenderCount::SetCRCS(void* singleton) { singleton_ = singleton; }

void ContextRenderCount::SetContextRenderCountName(const char* name) {
  std::memset(name_, 0, sizeof(name_));
  if (name != nullptr) {
    size_t length = 0;
    while (length + 1 < sizeof(name_) && name[length] != '\0') {
      ++length;
    }
    std::memcpy(name_, name, length);
  }
}

void ContextRenderCount::IncreaseTreeCalculateCount() { ++treeCalculateCount_; }
