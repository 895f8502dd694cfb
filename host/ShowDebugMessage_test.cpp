/*
 * Checks the message record from outside: the text and fields each form leaves, how Contains
 * matches, when stderr is written and what happens at the size limit. Every test builds its own
 * facility, so no messages carry over between them.
 */
#include "brindle/ShowDebugMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every byte differs, so a swapped or misplaced byte would show in the printed form.
const GUID kGuid = {0x01234567,
                    0x89AB,
                    0xCDEF,
                    {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE}};

// The order matters: the first test compares lines and indexes messages by position. The last call
// passes two nulls, recorded as empty texts, which leaves just the joining space.
void SendEveryForm(ShowDebugMessage& facility) {
  facility("text");
  facility("text", "second");
  facility("text", 5);
  facility("text", 2.5f);
  facility(kGuid);
  facility(nullptr, static_cast<const char*>(nullptr));
}

TEST(ShowDebugMessageTest, RecordsEveryFormAsOneLine) {
  ShowDebugMessage facility("error");
  SendEveryForm(facility);
  EXPECT_EQ(facility.GetLines(),
            (std::vector<std::string>{
                "text", "text second", "text 5", "text 2.5",
                "{01234567-89AB-CDEF-1032-547698BADCFE}", " "}));
  const std::vector<DebugMessage>& messages = facility.GetMessages();
  ASSERT_EQ(messages.size(), 6u);
  EXPECT_EQ(messages[1].form, DebugMessage::Form::kTwoTexts);
  EXPECT_EQ(messages[1].second, "second");
  EXPECT_EQ(messages[2].integer, 5);
  EXPECT_EQ(messages[3].number, 2.5f);
  EXPECT_EQ(messages[4].guid, kGuid);
  EXPECT_EQ(messages[4].text, "");
}

TEST(ShowDebugMessageTest, ContainsComparesTheFirstText) {
  ShowDebugMessage facility("warning");
  facility("Class name ", "Vehicle");
  EXPECT_TRUE(facility.Contains("Class name "));
  EXPECT_FALSE(facility.Contains("Vehicle"));
  EXPECT_FALSE(facility.Contains("Class name"));
  EXPECT_FALSE(facility.Contains(nullptr));
  facility.Clear();
  EXPECT_FALSE(facility.Contains("Class name "));
}

TEST(ShowDebugMessageTest, PrintsOnlyWhenVerbose) {
  // Capture starts before the first message, so output from "quiet" would fail the comparison too.
  ShowDebugMessage facility("trace");
  ::testing::internal::CaptureStderr();
  facility("quiet");
  facility.SetVerbose(true);
  facility("loud", 7);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[trace] loud 7\n");
  EXPECT_EQ(facility.GetMessages().size(), 2u);
}

TEST(ShowDebugMessageTest, KeepsABoundedRecordAndCountsTheRest) {
  ShowDebugMessage facility("error");
  const size_t sent = ShowDebugMessage::kMaxKeptMessages + 10;
  // Each message carries its index, so the last one kept shows which end of the sequence was
  // dropped.
  for (size_t i = 0; i < sent; ++i) facility("again", static_cast<int>(i));
  // The braces pass a temporary, as the macro takes its operands by reference.
  EXPECT_EQ(facility.GetMessages().size(),
            size_t{ShowDebugMessage::kMaxKeptMessages});
  EXPECT_EQ(facility.GetMessages().back().integer,
            static_cast<int>(ShowDebugMessage::kMaxKeptMessages - 1));
  EXPECT_EQ(facility.GetDroppedCount(), 10u);
  facility.Clear();
  facility("fresh");
  EXPECT_EQ(facility.GetMessages().size(), 1u);
  EXPECT_EQ(facility.GetDroppedCount(), 0u);
}

}  // namespace
