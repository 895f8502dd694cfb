/*
 * Feeds the loader streams built in memory and checks reads by their result, the bytes they stored
 * and the position they left. The TYPED_TEST cases run once for every tag spelling in
 * TagSpellings. Many streams end with an IIEM tag: when that tag matches after a read, the read
 * consumed exactly its block. Many destinations are filled with known values first, so untouched
 * bytes can be told from copied ones. The last tests use a loader directly, for its buffer
 * ownership and for loading a temporary file while allocations are made to fail.
 */
#include "brindle/ZelFileLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "testing/AllocationCounter.h"
#include "testing/HostTest.h"
#include "testing/StreamBuilder.h"
#include "testing/TagSpellings.h"

namespace {

const GUID kGuid = {0x01234567,
                    0x89AB,
                    0xCDEF,
                    {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE}};

// The bytes without their last `count`.
Bytes CutBytes(Bytes bytes, size_t count) {
  // count must not exceed the size, or the unsigned subtraction wraps to a huge length.
  bytes.resize(bytes.size() - count);
  return bytes;
}

// A block whose size field claims `size` bytes, followed by `present` bytes.
Bytes ClaimedBlock(uint64_t size, size_t present) {
  // The size is written as raw bytes because it need not agree with what follows it.
  return StreamBuilder()
      .Raw(&size, sizeof(size))  // the platform is little-endian
      .Raw(Bytes(present, 'x'))
      .bytes();
}

// The tests of reads that take a tag run through both its spellings.
template <typename Tags>
class ZelFileLoaderTags : public ::testing::Test {};
TYPED_TEST_SUITE(ZelFileLoaderTags, TagSpellings);

// A match moves past the tag's 4 bytes, so the same tag fails when tested again; a mismatch moves
// nothing. The last test runs at the end of the data, where no tag is left to compare.
TYPED_TEST(ZelFileLoaderTags, FailedTagTestLeavesThePosition) {
  BytesLoader loader(StreamBuilder().Tag("IIEM").Int32("IINR", 9).bytes());
  EXPECT_FALSE(loader->GetInfoIfTag(TypeParam::Of("IINR")));
  EXPECT_EQ(loader->GetBufferPosition(), 0u);
  EXPECT_TRUE(loader->GetInfoIfTag(TypeParam::Of("IIEM")));
  EXPECT_FALSE(loader->GetInfoIfTag(TypeParam::Of("IIEM")));
  int32_t value = 0;
  EXPECT_TRUE(loader->ReadTaggedInt32(TypeParam::Of("IINR"), &value));
  EXPECT_EQ(value, 9);
  EXPECT_EQ(loader.remaining(), 0u);
  EXPECT_FALSE(loader->GetInfoIfTag(TypeParam::Of("IIEM")));
}

// A tag matches only when all four of its bytes do.
TYPED_TEST(ZelFileLoaderTags, ATagDifferingInAnyByteDoesNotMatch) {
  // The first four each differ in one position. IIE is padded with a zero byte, so it differs from
  // IIEM in the fourth.
  const char* const others[] = {"XIEM", "IXEM", "IIXM", "IIEX", "IIE"};
  for (const char* other : others) {
    BytesLoader loader(StreamBuilder().Tag("IIEM").Int32Block(1).bytes());
    EXPECT_FALSE(loader->GetInfoIfTag(TypeParam::Of(other))) << other;
    int32_t value = 0;
    EXPECT_FALSE(loader->ReadTaggedInt32(TypeParam::Of(other), &value))
        << other;
    EXPECT_FALSE(loader->IsTaggedBlockNext(TypeParam::Of(other), 4)) << other;
    EXPECT_EQ(loader->GetBufferPosition(), 0u) << other;
  }
}

TYPED_TEST(ZelFileLoaderTags, ShortTagMatchesItsZeroPaddedForm) {
  BytesLoader loader(StreamBuilder().Raw("AB\0\0", 4).bytes());
  EXPECT_FALSE(loader->GetInfoIfTag(TypeParam::Of("ABCD")));
  EXPECT_TRUE(loader->GetInfoIfTag(TypeParam::Of("AB")));
}

TYPED_TEST(ZelFileLoaderTags, TwoBlocksAfterOneTagTakeTwoReads) {
  BytesLoader loader(StreamBuilder()
                         .Tag("SAPR")
                         .Int32Block(3)
                         .Block("abc", 3)
                         .Tag("IIEM")
                         .bytes());
  // One tag can be followed by several blocks. The tag is tested once, and each copy then starts
  // at the next size field: offsets 4 and 16, with IIEM at 27.
  ASSERT_TRUE(loader->GetInfoIfTag(TypeParam::Of("SAPR")));
  int32_t count = 0;
  EXPECT_EQ(loader->CopyTagDataToPointer(&count, sizeof(count)), 4);
  EXPECT_EQ(count, 3);
  char text[3] = {};
  EXPECT_EQ(loader->CopyTagDataToPointer(text, sizeof(text)), 3);
  EXPECT_EQ(std::string(text, 3), "abc");
  EXPECT_TRUE(loader->GetInfoIfTag(TypeParam::Of("IIEM")));
}

TEST(ZelFileLoader, CopiesAtMostTheRoomAndConsumesTheWholeBlock) {
  Bytes stream = StreamBuilder().Block("abcdef", 6).Tag("IIEM").bytes();
  struct Case {
    uint64_t room;
    const char* field;  // 8 bytes of the destination after the read
  } cases[] = {
      {0, "--------"}, {2, "ab------"}, {6, "abcdef--"}, {8, "abcdef--"}};
  // The result is 6 for every room, since it reports the block and not the copy. With room 2 only
  // ab is stored, yet IIEM is next.
  for (const Case& c : cases) {
    BytesLoader loader(stream);
    char field[8];
    std::memset(field, '-', sizeof(field));
    EXPECT_EQ(loader->CopyTagDataToPointer(field, c.room), 6) << c.room;
    EXPECT_EQ(std::string(field, 8), c.field) << c.room;
    EXPECT_TRUE(loader->GetInfoIfTag("IIEM")) << c.room;
  }
  BytesLoader skipping(stream);
  EXPECT_EQ(skipping->CopyTagDataToPointer(nullptr, 0), 6);
  EXPECT_TRUE(skipping->GetInfoIfTag("IIEM"));
}

TEST(ZelFileLoader, OneArgumentFormTakesTheRoomOfTheDestination) {
  BytesLoader loader(StreamBuilder()
                         .Block("abcdefgh", 8)
                         .Block("ijklmnop", 8)
                         .Block("qr", 2)
                         .Tag("IIEM")
                         .bytes());
  // Room 4 takes abcd from the 8-byte block; the rest is passed over and does not spill into the
  // next read.
  int32_t number = 0;
  int32_t expected = 0;
  std::memcpy(&expected, "abcd", 4);
  EXPECT_EQ(loader->CopyTagDataToPointer(&number), 8);
  EXPECT_EQ(number, expected);
  char field[6];
  std::memset(field, '-', sizeof(field));
  EXPECT_EQ(loader->CopyTagDataToPointer(field), 8);
  EXPECT_EQ(std::string(field, 6), "ijklmn");
  GUID guid = kGuid;
  EXPECT_EQ(loader->CopyTagDataToPointer(&guid), 2);
  // Only q (0x71) and r (0x72) were stored, so on a little-endian machine the low half of Data1
  // becomes 0x7271 and the high half stays 0x0123.
  EXPECT_EQ(guid.Data1 >> 16, kGuid.Data1 >> 16);
  EXPECT_EQ(guid.Data1 & 0xFFFF, 'q' | ('r' << 8));
  EXPECT_TRUE(loader->GetInfoIfTag("IIEM"));
}

TYPED_TEST(ZelFileLoaderTags, EveryTruncationOfATaggedBlockFailsAtTheEnd) {
  Bytes whole = StreamBuilder().Int32("IINR", 77).bytes();
  // The whole stream is 16 bytes: 4 of tag, 8 of size and 4 of data. The loop tries each length
  // from 0 to 15.
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    BytesLoader loader(Bytes(whole.begin(), whole.begin() + cut));
    int32_t value = -1;
    EXPECT_FALSE(loader->ReadTaggedInt32(TypeParam::Of("IINR"), &value)) << cut;
    EXPECT_EQ(value, -1) << cut;
    // A cut tag is not consumed; a cut block takes the rest of the stream.
    EXPECT_EQ(loader->GetBufferPosition(), cut < 4 ? 0u : cut) << cut;
    EXPECT_NE(loader->GetBuffer(), nullptr);

    if (cut >= 4) {
      // The same cut without the tag, so the peek starts at the size field. At cut 4 the stream is
      // empty; at 12 the size claims 4 bytes and none follow.
      BytesLoader peeking(Bytes(whole.begin() + 4, whole.begin() + cut));
      EXPECT_EQ(peeking->PeekBlockSize(), -1) << cut;
    }
  }
}

TEST(ZelFileLoader, ASizeBeyondTheDataConsumesToTheEnd) {
  // Sizes at which a bounds check can go wrong. Adding the 8 size bytes wraps for the first two,
  // ~0ull to 7 and ~0ull - 7 to 0, while ~0ull - 8 gives the largest value without wrapping. 1ull
  // << 63 is negative as int64_t, 1ull << 32 is 0 in 32 bits, and 5 is one more than the 4 bytes
  // present.
  const uint64_t sizes[] = {~0ull,      ~0ull - 7,  ~0ull - 8,
                            1ull << 63, 1ull << 32, 5};
  for (uint64_t size : sizes) {
    BytesLoader loader(ClaimedBlock(size, 4));
    char field[4] = {'-', '-', '-', '-'};
    EXPECT_EQ(loader->PeekBlockSize(), -1) << size;
    EXPECT_EQ(loader->CopyTagDataToPointer(field, sizeof(field)), -1) << size;
    EXPECT_EQ(std::string(field, 4), "----") << size;
    EXPECT_EQ(loader.remaining(), 0u) << size;
  }
  BytesLoader exact(ClaimedBlock(4, 4));
  EXPECT_EQ(exact->PeekBlockSize(), 4);
  EXPECT_EQ(exact->GetBufferPosition(), 0u);
}

// Every typed read copies min(block size, field size) bytes and consumes
// the whole block; the rest of the field keeps what it held.
TYPED_TEST(ZelFileLoaderTags, TypedReadsCopyAsFarAsTheBlockGoesAndConsumeIt) {
  struct Kind {
    const char* name;
    size_t fieldSize;
    std::function<bool(ZelFileLoader*, unsigned char*)> read;
  };
  const Kind kinds[] = {
      {"ReadInt32", 4,
       [](ZelFileLoader* l, unsigned char* f) {
         return l->ReadInt32(reinterpret_cast<int32_t*>(f));
       }},
      {"ReadGuid", 16,
       [](ZelFileLoader* l, unsigned char* f) {
         return l->ReadGuid(reinterpret_cast<GUID*>(f));
       }},
      {"ReadBlock", 12,
       [](ZelFileLoader* l, unsigned char* f) { return l->ReadBlock(f, 12); }},
      {"ReadTaggedInt32", 4,
       [](ZelFileLoader* l, unsigned char* f) {
         return l->ReadTaggedInt32(TypeParam::Of("IINR"),
                                   reinterpret_cast<int32_t*>(f));
       }},
      {"ReadTaggedGuid", 16,
       [](ZelFileLoader* l, unsigned char* f) {
         return l->ReadTaggedGuid(TypeParam::Of("IINR"),
                                  reinterpret_cast<GUID*>(f));
       }},
      {"ReadTaggedBlock", 12,
       [](ZelFileLoader* l, unsigned char* f) {
         return l->ReadTaggedBlock(TypeParam::Of("IINR"), f, 12);
       }},
  };
  // Differs from the block bytes, which run from 0xA0 to at most 0xB0, so each field byte shows
  // where it came from.
  constexpr unsigned char kHeld = 0x5C;
  for (const Kind& kind : kinds) {
    // The name decides whether the stream starts with a tag, so the name of a new tagged kind must
    // contain Tagged.
    const bool tagged =
        std::string(kind.name).find("Tagged") != std::string::npos;
    // Runs from an empty block to one byte more than the field, which covers shorter, equal and
    // longer blocks.
    for (size_t size = 0; size <= kind.fieldSize + 1; ++size) {
      SCOPED_TRACE(std::string(kind.name) + " of " + std::to_string(size));
      Bytes block(size);
      for (size_t i = 0; i < size; ++i) block[i] = static_cast<char>(0xA0 + i);
      StreamBuilder stream;
      if (tagged) stream.Tag("IINR");
      BytesLoader loader(stream.Block(block).Tag("IIEM").bytes());
      std::vector<unsigned char> field(kind.fieldSize, kHeld);
      EXPECT_TRUE(kind.read(loader.get(), field.data()));
      for (size_t i = 0; i < kind.fieldSize; ++i) {
        const unsigned char expected =
            i < size ? static_cast<unsigned char>(0xA0 + i) : kHeld;
        EXPECT_EQ(field[i], expected) << "byte " << i;
      }
      EXPECT_TRUE(loader->GetInfoIfTag(TypeParam::Of("IIEM")));
      EXPECT_EQ(loader.remaining(), 0u);
    }
  }
}

// A bool and a text field follow the same rule, each with its own meaning
// of a byte: a bool is its first byte, nonzero or not; a text always ends
// inside its field.
TYPED_TEST(ZelFileLoaderTags, BoolsAndTextsAreReadAsFarAsTheBlockGoes) {
  for (bool tagged : {false, true}) {
    for (bool held : {false, true}) {
      for (size_t size = 0; size <= 2; ++size) {
        SCOPED_TRACE(std::to_string(tagged) + ", " + std::to_string(held) +
                     ", " + std::to_string(size));
        StreamBuilder stream;
        if (tagged) stream.Tag("IIFL");
        // The block holds the opposite of the flag, so a stored value shows as a change and an
        // empty block as none.
        BytesLoader loader(
            stream.Block(Bytes(size, held ? 0 : 1)).Tag("IIEM").bytes());
        bool flag = held;
        EXPECT_TRUE(tagged
                        ? loader->ReadTaggedBool(TypeParam::Of("IIFL"), &flag)
                        : loader->ReadBool(&flag));
        EXPECT_EQ(flag, size == 0 ? held : !held);
        EXPECT_TRUE(loader->GetInfoIfTag(TypeParam::Of("IIEM")));
      }
    }
  }
  constexpr size_t kField = 5;
  for (bool tagged : {false, true}) {
    for (size_t size = 0; size <= kField + 1; ++size) {
      SCOPED_TRACE(std::to_string(tagged) + ", text of " +
                   std::to_string(size));
      StreamBuilder stream;
      if (tagged) stream.Tag("IINA");
      BytesLoader loader(stream.Block(Bytes(size, 'a')).Tag("IIEM").bytes());
      char field[kField];
      std::memset(field, 'Q', sizeof(field));
      EXPECT_TRUE(tagged ? loader->ReadTaggedText(TypeParam::Of("IINA"), field,
                                                  sizeof(field))
                         : loader->ReadText(field, sizeof(field)));
      // Bytes past the block keep their Q, then the last byte becomes zero: size 3 gives aaaQ and
      // a zero, size 5 gives aaaa and a zero.
      std::string expected(std::min(size, kField), 'a');
      expected += std::string(kField - expected.size(), 'Q');
      expected.back() = '\0';
      EXPECT_EQ(std::string(field, kField), expected);
      EXPECT_TRUE(loader->GetInfoIfTag(TypeParam::Of("IIEM")));
    }
  }
}

TYPED_TEST(ZelFileLoaderTags, ABoolIsAnyNonzeroByte) {
  // 0x02 and 0x80 have their lowest bit clear, so a read that tested just that bit would fail
  // here.
  for (unsigned char byte : {0x00, 0x01, 0x02, 0x80, 0xFF}) {
    BytesLoader loader(
        StreamBuilder().Block(&byte, 1).Tag("IIFL").Block(&byte, 1).bytes());
    bool flag = byte == 0;
    EXPECT_TRUE(loader->ReadBool(&flag)) << int{byte};
    EXPECT_EQ(flag, byte != 0) << int{byte};
    bool tagged = byte == 0;
    EXPECT_TRUE(loader->ReadTaggedBool(TypeParam::Of("IIFL"), &tagged))
        << int{byte};
    EXPECT_EQ(tagged, byte != 0) << int{byte};
  }
}

TYPED_TEST(ZelFileLoaderTags, TextAlwaysEndsInsideItsField) {
  struct Case {
    Bytes block;
    const char* expected;
  } cases[] = {
      {Bytes{'a', 'b'}, "abQQ"},                      // shorter, no zero
      {Bytes{'a', 'b', 0, 'z'}, "ab"},                // shorter, zero inside
      {Bytes{'a', 'b', 'c', 'd', 'e'}, "abcd"},       // fills the field
      {Bytes{'a', 'b', 'c', 'd', 'e', 'f'}, "abcd"},  // longer than the field
      {Bytes{}, "QQQQ"},
  };
  for (const Case& c : cases) {
    BytesLoader loader(
        StreamBuilder().Tag("IINA").Block(c.block).Tag("IIEM").bytes());
    char field[5];
    std::memset(field, 'Q', sizeof(field));
    EXPECT_TRUE(
        loader->ReadTaggedText(TypeParam::Of("IINA"), field, sizeof(field)));
    // In the second case the block brings its own zero at index 2, so no other is added; z and the
    // last Q stay behind it, where the string comparison does not look.
    EXPECT_STREQ(field, c.expected);
    EXPECT_TRUE(loader->GetInfoIfTag(TypeParam::Of("IIEM")));
  }
  // The size claims 10 bytes but 3 follow, so the read fails before the field is touched.
  BytesLoader cut(ClaimedBlock(10, 3));
  char field[5] = "keep";
  EXPECT_FALSE(cut->ReadText(field, sizeof(field)));
  EXPECT_STREQ(field, "keep");
}

TYPED_TEST(ZelFileLoaderTags, TaggedReadsConsumeNothingWithoutTheirTag) {
  Bytes stream = StreamBuilder().Int32("IINR", 4).bytes();
  BytesLoader loader(stream);
  int32_t value = 0;
  GUID guid = kGuid;
  bool flag = false;
  char text[8] = {};
  char block[4] = {};
  EXPECT_FALSE(loader->ReadTaggedInt32(TypeParam::Of("IIXX"), &value));
  EXPECT_FALSE(loader->ReadTaggedGuid(TypeParam::Of("IIXX"), &guid));
  EXPECT_FALSE(loader->ReadTaggedBool(TypeParam::Of("IIXX"), &flag));
  EXPECT_FALSE(
      loader->ReadTaggedText(TypeParam::Of("IIXX"), text, sizeof(text)));
  EXPECT_FALSE(
      loader->ReadTaggedBlock(TypeParam::Of("IIXX"), block, sizeof(block)));
  EXPECT_EQ(loader->GetBufferPosition(), 0u);

  // With the tag there, tag and block are consumed, and a shorter block
  // changes only the bytes it holds.
  EXPECT_TRUE(loader->ReadTaggedGuid(TypeParam::Of("IINR"), &guid));
  EXPECT_EQ(guid.Data1, 4u);
  EXPECT_EQ(guid.Data2, kGuid.Data2);
  EXPECT_EQ(loader.remaining(), 0u);
}

TYPED_TEST(ZelFileLoaderTags, TellsATaggedBlockOfOneSizeWithoutConsuming) {
  const char twelve[12] = {};
  struct Case {
    const char* name;
    Bytes bytes;
    bool expected;
  };
  // True needs the right tag, a size field of 12 and all 12 bytes. In the cut case the size still
  // says 12 but 11 bytes remain.
  const Case cases[] = {
      {"tag and 12-byte block",
       StreamBuilder().Tag("IIVE").Block(twelve, 12).bytes(), true},
      {"a shorter block", StreamBuilder().Tag("IIVE").Block(twelve, 11).bytes(),
       false},
      {"a longer block",
       StreamBuilder().Tag("IIVE").Block(Bytes(13, 'b')).bytes(), false},
      {"block cut short",
       CutBytes(StreamBuilder().Tag("IIVE").Block(twelve, 12).bytes(), 1),
       false},
      {"another tag", StreamBuilder().Tag("IIMA").Block(twelve, 12).bytes(),
       false},
      {"tag alone", StreamBuilder().Tag("IIVE").bytes(), false},
  };
  for (const Case& c : cases) {
    BytesLoader loader(c.bytes);
    EXPECT_EQ(loader->IsTaggedBlockNext(TypeParam::Of("IIVE"), 12), c.expected)
        << c.name;
    EXPECT_EQ(loader->GetBufferPosition(), 0u) << c.name;
  }
}

TYPED_TEST(ZelFileLoaderTags, ListCountsAreBoundedByTheRemainingBytes) {
  using CountRead = ZelFileLoader::CountRead;
  struct Case {
    int32_t stored;
    size_t entryBytes;  // bytes after the count block
    CountRead expectedRead;
    int32_t expectedCount;
  };
  // The bound is the remaining bytes divided by the 4 of a tag, rounded down: 12 and 13 bytes both
  // allow 3, and 8 allow 2. A larger count is lowered to the bound and marked damaged; a negative
  // one becomes 0 and still counts as read.
  const Case cases[] = {
      {3, 12, CountRead::kRead, 3},           {3, 13, CountRead::kRead, 3},
      {4, 12, CountRead::kDamaged, 3},        {-5, 0, CountRead::kRead, 0},
      {INT32_MAX, 8, CountRead::kDamaged, 2},
  };
  for (const Case& c : cases) {
    Bytes entries(c.entryBytes, 'e');
    BytesLoader loader(
        StreamBuilder().Int32("INIC", c.stored).Raw(entries).bytes());
    int32_t count = 77;
    EXPECT_EQ(loader->ReadTaggedCount(TypeParam::Of("INIC"), &count),
              c.expectedRead)
        << c.stored;
    EXPECT_EQ(count, c.expectedCount) << c.stored;
  }

  BytesLoader absent(StreamBuilder().Tag("INNO").bytes());
  // An absent count leaves the caller's value alone, so a default set beforehand survives.
  int32_t count = 77;
  EXPECT_EQ(absent->ReadTaggedCount(TypeParam::Of("INIC"), &count),
            CountRead::kAbsent);
  EXPECT_EQ(count, 77);
  EXPECT_EQ(absent->GetBufferPosition(), 0u);
}

// Raw bytes are read by ReadRawData and by its inline form, ReadRawBytes.
TEST(ZelFileLoader, RawReadsAndMovesStayInsideTheData) {
  using RawRead = bool (ZelFileLoader::*)(void*, uint64_t);
  for (RawRead read :
       {&ZelFileLoader::ReadRawData, &ZelFileLoader::ReadRawBytes}) {
    SCOPED_TRACE(read == &ZelFileLoader::ReadRawData ? "ReadRawData"
                                                     : "ReadRawBytes");
    BytesLoader loader(StreamBuilder().Raw("0123456789", 10).bytes());
    char bytes[4] = {};
    EXPECT_TRUE((loader.get()->*read)(bytes, 4));
    EXPECT_EQ(std::string(bytes, 4), "0123");
    EXPECT_EQ(*loader->GetTagData(), '4');
    EXPECT_FALSE(loader->AddBufferPos(-1));
    // 6 bytes remain after the first read, so 7 is refused and nothing moves, not even as far as
    // the end.
    EXPECT_FALSE(loader->AddBufferPos(7));
    EXPECT_EQ(loader->GetBufferPosition(), 4u);
    EXPECT_TRUE(loader->AddBufferPos(2));
    // 4 bytes remain, and a read of 5 fails as a whole instead of taking those 4.
    EXPECT_FALSE((loader.get()->*read)(bytes, 5));
    EXPECT_EQ(loader->GetBufferPosition(), 6u);
    EXPECT_FALSE((loader.get()->*read)(nullptr, 1));
    EXPECT_TRUE((loader.get()->*read)(nullptr, 0));
    EXPECT_TRUE((loader.get()->*read)(bytes, 4));
    EXPECT_EQ(std::string(bytes, 4), "6789");
    EXPECT_TRUE(loader->AddBufferPos(0));
    EXPECT_FALSE(loader->AddBufferPos(1));
    EXPECT_NE(loader->GetTagData(), nullptr);
  }
}

TEST(ZelFileLoader, DescribesThePositionWithEscapedBytes) {
  // The stream is 19 bytes: tag 4, size 8, number 4 and the three characters. The first text stops
  // after 8 bytes, in the middle of the size field.
  BytesLoader loader(StreamBuilder().Int32("ICIT", 5).Raw("a'\\", 3).bytes());
  EXPECT_STREQ(loader->GetBuffer(),
               "offset 0 of 19: 'ICIT\\x04\\x00\\x00\\x00'");
  loader->AddBufferPos(16);
  EXPECT_STREQ(loader->GetBuffer(), "offset 16 of 19: 'a\\x27\\x5C'");
  loader->AddBufferPos(3);
  EXPECT_STREQ(loader->GetBuffer(), "offset 19 of 19: ''");

  // A loader that was given no data behaves like one at its end: tag tests fail, a copy returns -1
  // and the pointer is not null.
  ZelFileLoader empty;
  EXPECT_STREQ(empty.GetBuffer(), "offset 0 of 0: ''");
  EXPECT_FALSE(empty.GetInfoIfTag("ICIT"));
  EXPECT_EQ(empty.CopyTagDataToPointer(nullptr, 0), -1);
  EXPECT_NE(empty.GetTagData(), nullptr);
}

TEST(ZelFileLoader, OwnedBuffersAreFreedAndBadBuffersReadAsEmpty) {
  ZelFileLoader loader;
  char* owned = new char[4]{'I', 'C', 'I', 'T'};
  loader.SetBuffer(owned, 4, true);
  EXPECT_TRUE(loader.GetInfoIfTag("ICIT"));
  loader.SetBuffer(new char[2], 2, true);  // frees the first one
  EXPECT_EQ(loader.GetBufferLength(), 2u);
  char kept[4] = {'I', 'C', 'I', 'T'};
  // kept lies on the stack and must be passed with false, or the loader would delete[] it. The
  // negative size leaves the loader empty, and the call frees the 2-byte buffer.
  loader.SetBuffer(kept, -4, false);
  EXPECT_EQ(loader.GetBufferLength(), 0u);
  loader.SetBuffer(nullptr, 4, false);
  EXPECT_EQ(loader.GetBufferLength(), 0u);
  EXPECT_FALSE(loader.LoadFile("/no/such/folder/group.bin"));
  EXPECT_EQ(loader.GetBufferLength(), 0u);
}

// A file read in several chunks: whichever allocation fails, the loader
// answers by throwing, closes the file and keeps nothing of it.
TEST(ZelFileLoader, AFailedAllocationWhileReadingAFileClosesIt) {
  TempFile file;
  // LoadFile reads 64 KiB at a time, so 300 KiB takes four full chunks and one of 44 KiB, and the
  // byte vector has to grow along the way.
  const std::vector<char> bytes(300 * 1024, 'x');
  {
    std::FILE* out = std::fopen(file.path(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
    ASSERT_EQ(std::fclose(out), 0);
  }
  size_t failures = 0;
  // Fails the first allocation, then the second and so on, until n is past the last one LoadFile
  // makes.
  for (size_t n = 1;; ++n) {
    // Counted before the loader exists and again after it is gone, so a file left open shows as a
    // difference.
    const int descriptors = OpenDescriptorCount();
    bool loaded = false;
    bool failed = false;
    {
      ZelFileLoader loader;
      const size_t liveBefore = AllocationCounter::Now().liveBytes;
      AllocationCounter::FailAllocation(n);
      try {
        loaded = loader.LoadFile(file.path());
      } catch (const std::bad_alloc&) {
      }
      failed = AllocationCounter::FailureHappened();
      // Turned off before the checks, whose own allocations must not be the ones to fail.
      AllocationCounter::FailAllocation(0);
      if (failed) {
        // After a failure the partly filled vector must be gone while the loader still exists.
        EXPECT_EQ(AllocationCounter::Now().liveBytes, liveBefore) << n;
      } else {
        EXPECT_TRUE(loaded);
        EXPECT_EQ(loader.GetBufferLength(), bytes.size());
      }
    }
    EXPECT_EQ(OpenDescriptorCount(), descriptors) << n;
    // No failure happened, so this round was a complete load and every allocation has had its
    // turn.
    if (!failed) break;
    ++failures;
  }
  EXPECT_GT(failures, 1u);
}

}  // namespace
