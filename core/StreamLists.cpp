#include "core/StreamLists.h"

#include <cstdint>

#include "brindle/EngineInterface.h"
#include "brindle/ZelFileLoader.h"

bool ReadEntryCount(ZelFileLoader* loader, StreamTag tag, int* count) {
  int32_t stored = *count;
  const ZelFileLoader::CountRead read = loader->ReadTaggedCount(tag, &stored);
  *count = stored;
  if (read != ZelFileLoader::CountRead::kDamaged) return true;
  if (globalEngine != nullptr) {
    globalEngine->errorMessage("Stream damaged: count larger than the data");
  }
  return false;
}
