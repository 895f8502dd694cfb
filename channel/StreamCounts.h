// Reading the count of a stored list in the module's loaders.
#ifndef INTERFACECREATION_CHANNEL_STREAMCOUNTS_H_
#define INTERFACECREATION_CHANNEL_STREAMCOUNTS_H_

class ZelFileLoader;

// When the tag is next, reads its count into *count (ZelFileLoader::
// ReadTaggedCount); otherwise *count stays. A count larger than the data is
// cut down and reported ("Stream damaged: count larger than the data"); the
// loaders then go on with what is there and answer as they otherwise would.
// Answers false when the count had to be cut.
bool ReadEntryCount(ZelFileLoader* loader, const char* tag, int* count);

#endif  // INTERFACECREATION_CHANNEL_STREAMCOUNTS_H_
