/*
 * Tests the host's channel types directly, without a plugin manager: text lines and searches,
 * stored numbers, skip marker payloads, and the bytes each type saves. Round trips go through
 * Save, compare the result with bytes assembled by StreamBuilder, then feed the same bytes to a
 * second channel through a BytesLoader. The expected bytes are spelled out by hand, so a change of
 * format fails here even if saving and loading still agree with each other.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "brindle/HostChannelTypes.h"
#include "brindle/Zel_DataChannel.h"
#include "brindle/Zel_SkipDataChannel.h"
#include "brindle/Zel_SkipMarkerChannel.h"
#include "brindle/Zel_TextChannel.h"
#include "testing/HostTest.h"
#include "testing/StreamBuilder.h"

namespace {

using HostChannelsTest = HostTest;

template <typename Channel>
Bytes Save(Channel& channel) {
  // The expectation sits inside the callback, so a failed save is reported by whichever test asked
  // for the bytes.
  return SaveToBytes(
      [&](ZelFileSaver* saver) { EXPECT_TRUE(channel.SaveChannel(*saver)); });
}

TEST_F(HostChannelsTest, TextLinesAreSplitAtNewlines) {
  Zel_TextChannel channel;
  channel.SetText("alpha\nbe\n\nlast line");
  EXPECT_EQ(channel.GetLineCount(), 4);
  struct Case {
    int line;
    int room;
    int length;
    const char* copied;
  };
  const Case cases[] = {
      {0, 80, 5, "alpha"},     {1, 80, 2, "be"},  {2, 80, 0, ""},
      {3, 80, 9, "last line"}, {3, 5, 9, "last"}, {0, 1, 5, ""},
  };
  for (const Case& c : cases) {
    char out[80];
    // Filling with a nonzero byte makes a missing terminator show up in the string comparison.
    std::memset(out, 'x', sizeof(out));
    EXPECT_EQ(channel.GetLine(c.line, out, c.room), c.length) << c.line;
    EXPECT_STREQ(out, c.copied) << c.line << " room " << c.room;
  }
  char out[8] = "kept";
  // Line numbers run from 0 to 3, so these are the nearest ones outside. They return -1 and must
  // leave the buffer as it was.
  for (int line : {-1, 4}) {
    EXPECT_EQ(channel.GetLine(line, out, sizeof(out)), -1) << line;
  }
  EXPECT_STREQ(out, "kept");
  // With no buffer and no room the call still reports the length, so a caller can measure a line
  // first.
  EXPECT_EQ(channel.GetLine(0, nullptr, 0), 5);

  // Null text gives no lines at all, not one empty line.
  channel.SetText(nullptr);
  EXPECT_EQ(channel.GetLineCount(), 0);
  EXPECT_EQ(channel.GetLine(0, out, sizeof(out)), -1);
}

TEST_F(HostChannelsTest, OccurrencesDoNotOverlap) {
  Zel_TextChannel channel;
  channel.SetText("aaaa ab aa");
  struct Case {
    const char* needle;
    int count;
  };
  // A search resumes after the whole match: "aa" is found twice in "aaaa" and once at the end,
  // making 3, where overlapping matches would make 4. Empty and null needles count as 0.
  const Case cases[] = {{"aa", 3}, {"a", 7}, {"ab", 1},
                        {"x", 0},  {"", 0},  {nullptr, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(channel.CountOccurrences(c.needle), c.count)
        << (c.needle ? c.needle : "null");
  }
}

TEST_F(HostChannelsTest, TextEditing) {
  Zel_TextChannel channel;
  channel.AppendText("one");
  // Appending null changes nothing, so the length below is 3 + 4 = 7, newline included.
  channel.AppendText(nullptr);
  channel.AppendText("\ntwo");
  EXPECT_STREQ(channel.GetText(), "one\ntwo");
  EXPECT_EQ(channel.GetTextLength(), 7);
  EXPECT_FALSE(channel.IsReadOnly());
  channel.SetReadOnly(true);
  EXPECT_TRUE(channel.IsReadOnly());
}

TEST_F(HostChannelsTest, TextRoundTrip) {
  Zel_TextChannel channel;
  channel.SetChannelName("Notes");
  channel.SetText("line one\nline two");
  const Bytes saved = Save(channel);
  const std::string text = "line one\nline two";
  EXPECT_EQ(saved, StreamBuilder()
                       .Raw(ChannelBaseData("Notes", 1))
                       .Tag("ZTXT")
                       .Block(text.data(), text.size())
                       .bytes());

  Zel_TextChannel loaded;
  BytesLoader loader(saved);
  EXPECT_TRUE(loaded.LoadChannel(*loader, nullptr));
  EXPECT_STREQ(loaded.GetText(), "line one\nline two");
  EXPECT_STREQ(loaded.GetChannelName(), "Notes");

  Zel_TextChannel empty;
  // An empty text still writes its tag and a block of length zero.
  EXPECT_EQ(Save(empty), StreamBuilder()
                             .Raw(ChannelBaseData("", 1))
                             .Tag("ZTXT")
                             .Block("", 0)
                             .bytes());

  // A text ends at its first zero byte.
  BytesLoader zeroed(StreamBuilder()
                         .Raw(ChannelBaseData("Notes", 1))
                         .Tag("ZTXT")
                         .Block("ab\0cd", 5)
                         .bytes());
  // This channel still holds the text loaded above, so the load must also replace what was there.
  // Of the block's 5 bytes only the 2 before the zero count.
  EXPECT_TRUE(loaded.LoadChannel(*zeroed, nullptr));
  EXPECT_STREQ(loaded.GetText(), "ab");
  EXPECT_EQ(loaded.GetTextLength(), 2);
}

TEST_F(HostChannelsTest, DataRoundTripCountsSavesAndLoads) {
  Zel_DataChannel channel;
  // Both values are exact in binary floating point, so they can be compared for equality after the
  // round trip.
  channel.AddNumber(0.25f);
  channel.AddNumber(-8.0f);
  const Bytes saved = Save(channel);
  // Saved again only to raise the count; the bytes checked below come from the first save.
  Save(channel);
  EXPECT_EQ(channel.GetSaveCount(), 2);
  EXPECT_EQ(saved,
            StreamBuilder()
                .Raw(ChannelBaseData("", 5))
                .Int32("ZDNC", 2)
                .Tag("ZDNV")
                .Block(StreamBuilder().RawFloat(0.25f).RawFloat(-8.0f).bytes())
                .bytes());

  Zel_DataChannel loaded;
  // Must be gone after the load: a count of 2 shows that loading replaces the numbers and doesn't
  // add to them.
  loaded.AddNumber(99.0f);
  BytesLoader loader(saved);
  EXPECT_TRUE(loaded.LoadChannel(*loader, nullptr));
  EXPECT_EQ(loaded.GetLoadCount(), 1);
  ASSERT_EQ(loaded.GetNumberCount(), 2);
  EXPECT_EQ(loaded.GetNumber(0), 0.25f);
  EXPECT_EQ(loaded.GetNumber(1), -8.0f);
  // Valid indexes are 0 and 1; one outside them on either side reads as zero.
  EXPECT_EQ(loaded.GetNumber(2), 0.0f);
  EXPECT_EQ(loaded.GetNumber(-1), 0.0f);
}

TEST_F(HostChannelsTest, DataBlockMustMatchItsCount) {
  const Bytes oneNumber = StreamBuilder().RawFloat(1.0f).bytes();
  struct Case {
    const char* what;
    Bytes payload;
  };
  // Every payload breaks the agreement between the count and the block. A count of 1 << 30
  // four-byte floats comes to 2^32 bytes, which wraps to 0 in 32-bit arithmetic, so it also
  // exercises the size calculation.
  const Case cases[] = {
      {"block shorter than the count",
       StreamBuilder().Int32("ZDNC", 2).Tag("ZDNV").Block(oneNumber).bytes()},
      {"count beyond the data", StreamBuilder()
                                    .Int32("ZDNC", 1 << 30)
                                    .Tag("ZDNV")
                                    .Block(oneNumber)
                                    .bytes()},
      {"negative count",
       StreamBuilder().Int32("ZDNC", -1).Tag("ZDNV").Block(oneNumber).bytes()},
      {"numbers missing", StreamBuilder().Int32("ZDNC", 1).bytes()},
  };
  for (const Case& c : cases) {
    Zel_DataChannel channel;
    // A failed load must leave the channel as it was, so this number has to survive each case.
    channel.AddNumber(7.0f);
    BytesLoader loader(
        StreamBuilder().Raw(ChannelBaseData("", 5)).Raw(c.payload).bytes());
    EXPECT_FALSE(channel.LoadChannel(*loader, nullptr)) << c.what;
    ASSERT_EQ(channel.GetNumberCount(), 1) << c.what;
    EXPECT_EQ(channel.GetNumber(0), 7.0f) << c.what;
  }
}

TEST_F(HostChannelsTest, SkipMarkerPayloadAndMarkers) {
  Zel_SkipMarkerChannel channel;
  EXPECT_FALSE(channel.HasPayload());
  // Without a payload nothing follows the base data, so the tag's presence is what tells a loaded
  // channel that it has one.
  EXPECT_EQ(Save(channel), ChannelBaseData("", 0));
  channel.SetPayload(42);
  const Bytes saved = Save(channel);
  EXPECT_EQ(
      saved,
      StreamBuilder().Raw(ChannelBaseData("", 0)).Int32("ZSKP", 42).bytes());

  Zel_SkipMarkerChannel loaded;
  BytesLoader loader(saved);
  EXPECT_TRUE(loaded.LoadChannel(*loader, nullptr));
  EXPECT_TRUE(loaded.HasPayload());
  EXPECT_EQ(loaded.GetPayload(), 42);
  loaded.ClearPayload();
  EXPECT_FALSE(loaded.HasPayload());

  int context = 0;
  // A null context counts as a marker like any other, so the two calls make 2. The context is
  // compared by address only.
  loaded.OnSkipMarker(nullptr);
  loaded.OnSkipMarker(&context);
  EXPECT_EQ(loaded.GetSkipMarkerCount(), 2);
  EXPECT_EQ(loaded.GetLastSkipContext(), &context);
  loaded.ResetSkipMarkers();
  EXPECT_EQ(loaded.GetSkipMarkerCount(), 0);
  EXPECT_EQ(loaded.GetLastSkipContext(), nullptr);
}

TEST_F(HostChannelsTest, EveryTypeFailsWithoutItsBaseData) {
  // These bytes open with a data channel's own count where the base data belongs, so even that
  // type must refuse them.
  const Bytes noBase = StreamBuilder().Int32("ZDNC", 0).bytes();
  Zel_TextChannel text;
  Zel_SkipDataChannel skipData;
  Zel_SkipMarkerChannel skipMarker;
  Zel_DataChannel data;
  Zel_Channel* channels[] = {&text, &skipData, &skipMarker, &data};
  for (Zel_Channel* channel : channels) {
    BytesLoader loader(noBase);
    EXPECT_FALSE(channel->LoadChannel(*loader, nullptr))
        << channel->GetChannelType().typeName;
  }
  // Skip data channels hold the base data only.
  skipData.SetChannelName("Skip");
  EXPECT_EQ(Save(skipData), ChannelBaseData("Skip", 0));
}

}  // namespace
