// The module's stored lists: one entry per position, a marker alone for an
// empty one, read back against a count that the data must be able to hold.
#ifndef INTERFACECREATION_CORE_STREAMLISTS_H_
#define INTERFACECREATION_CORE_STREAMLISTS_H_

#include "brindle/StreamTag.h"
#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"
#include "brindle/Zel_List.h"

// One entry per position of the list, in order: `emptyTag` alone for an
// empty position, otherwise `tag` followed by what `save` writes for it.
template <typename Entry, typename Save>
void SaveListEntries(ZelFileSaver* saver, const Zel_List& list, StreamTag tag,
                     StreamTag emptyTag, Save save) {
  for (int position = 0; position < list.GetItemCount(); ++position) {
    auto* entry = static_cast<Entry*>(list.GetItem(position));
    if (entry == nullptr) {
      saver->SaveTag(emptyTag);
      continue;
    }
    saver->SaveTag(tag);
    save(entry);
  }
}

// What the tag at the read position says of a list entry.
enum class ListEntry {
  kFilled,  // the entry's tag, consumed: its contents follow
  kEmpty,   // the marker of an empty position, consumed: nothing follows
  kNeither  // another tag, or none: nothing was consumed
};

// Reads the tag of the next list entry: `filledTag`, or else `emptyTag`.
// After kNeither every further position would meet the same bytes, so a
// reader stops its walk there, unless it is to answer for every position.
inline ListEntry ReadListEntry(ZelFileLoader* loader, StreamTag filledTag,
                               StreamTag emptyTag) {
  if (loader->GetInfoIfTag(filledTag)) return ListEntry::kFilled;
  if (loader->GetInfoIfTag(emptyTag)) return ListEntry::kEmpty;
  return ListEntry::kNeither;
}

// When the tag is next, reads its count into *count (ZelFileLoader::
// ReadTaggedCount); otherwise *count stays. A count larger than the data is
// cut down and reported as damage to the load ("Stream damaged: count
// larger than the data"), which keeps it; the loaders then go on with what
// is there and answer as they otherwise would.
void ReadEntryCount(ZelFileLoader* loader, StreamTag tag, int* count);

#endif  // INTERFACECREATION_CORE_STREAMLISTS_H_
