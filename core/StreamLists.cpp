/*
 * Reads a stored entry count and passes a damaged one on to the loader's load state.
 */
#include "core/StreamLists.h"

#include <cstdint>

#include "brindle/ZelFileLoader.h"
#include "brindle/ZelLoadState.h"

void ReadEntryCount(ZelFileLoader* loader, StreamTag tag, int* count) {
  // Starts from the caller's value, so a read that leaves it alone writes the same number back.
  int32_t stored = *count;
  const ZelFileLoader::CountRead read = loader->ReadTaggedCount(tag, &stored);
  *count = stored;
  if (read != ZelFileLoader::CountRead::kDamaged) return;
  loader->GetLoadState().ReportDamage(
      *loader, "as many entries as the count before them",
      "Stream damaged: count larger than the data");
}
