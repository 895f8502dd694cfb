// The two spellings of a tag that every tagged stream operation takes: the
// tag as text, and as a StreamTag, the 4-byte word form the saver writes and
// the loader compares inline. A typed test over TagSpellings runs each case
// through both, writing the tag as TypeParam::Of("IINR").
#ifndef BRINDLE_TESTING_TAGSPELLINGS_H_
#define BRINDLE_TESTING_TAGSPELLINGS_H_

#include <gtest/gtest.h>

#include "brindle/StreamTag.h"

struct TextTags {
  static const char* Of(const char* tag) { return tag; }
};
struct WordTags {
  static StreamTag Of(const char* tag) { return StreamTag::FromText(tag); }
};
using TagSpellings = ::testing::Types<TextTags, WordTags>;

#endif  // BRINDLE_TESTING_TAGSPELLINGS_H_
