/*
 * Checks GUID text in both directions, GUID comparison, GUID creation and the tick clock. The text
 * tests share one sample GUID, written once as fields and once as text, so that a mistake common
 * to the reader and the writer would not cancel out.
 */
#include "brindle/Platform.h"
#include "brindle/GuidText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Holds the bytes 0x00 and 0x0C, which show whether leading zeros are written, and letter digits,
// which show the case.
const GUID kSample = {0x7E93C628,
                      0x1E42,
                      0x44C7,
                      {0xB2, 0x42, 0x35, 0x65, 0x00, 0x0C, 0x61, 0xD5}};

TEST(GuidText, WritesBracedUpperCaseFieldsInOrder) {
  EXPECT_EQ(GuidToString(kSample), "{7E93C628-1E42-44C7-B242-3565000C61D5}");
  EXPECT_EQ(GuidToString(GUID{}), "{00000000-0000-0000-0000-000000000000}");
  GUID allOnes;
  std::memset(&allOnes, 0xFF, sizeof(allOnes));
  EXPECT_EQ(GuidToString(allOnes), "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}");
}

TEST(GuidText, ReadsBracedUnbracedAndEitherCase) {
  for (const char* text : {"{7E93C628-1E42-44C7-B242-3565000C61D5}",
                           "7E93C628-1E42-44C7-B242-3565000C61D5",
                           "{7e93c628-1e42-44c7-b242-3565000c61d5}"}) {
    GUID parsed{};
    EXPECT_TRUE(GuidFromString(text, &parsed)) << text;
    EXPECT_EQ(parsed, kSample) << text;
  }
  EXPECT_EQ(MakeGuid(GuidToString(kSample).c_str()), kSample);
}

// Several of these texts have an accepted length, so they reach the later checks: the wrong
// brackets fail at the braces, the moved hyphens at the offsets, and the space and sign at the
// digits, where a strtoul-style reader would let them through.
TEST(GuidText, RefusesMalformedTextAndLeavesGuidUnchanged) {
  const char* badTexts[] = {
      "",
      "{}",
      "{7E93C628-1E42-44C7-B242-3565000C61D5",    // no closing brace
      "7E93C628-1E42-44C7-B242-3565000C61D5}",    // no opening brace
      "(7E93C628-1E42-44C7-B242-3565000C61D5)",   // wrong brackets
      "{7E93C628-1E42-44C7-B242-3565000C61D}",    // one digit short
      "{7E93C628-1E42-44C7-B242-3565000C61D55}",  // one digit long
      "{7E93C6281-E42-44C7-B242-3565000C61D5}",   // hyphen moved
      "{7E93C628-1E42-44C7-B2423565000C61D5-}",   // hyphen moved to the end
      "{7E93C628_1E42_44C7_B242_3565000C61D5}",   // other separators
      "{7E93C62G-1E42-44C7-B242-3565000C61D5}",   // not a hex digit
      "{ E93C628-1E42-44C7-B242-3565000C61D5}",   // space
      "{+E93C628-1E42-44C7-B242-3565000C61D5}",   // sign
      " 7E93C628-1E42-44C7-B242-3565000C61D5 ",   // padded
  };
  for (const char* text : badTexts) {
    // Starting from the sample each time makes a partial write visible.
    GUID guid = kSample;
    EXPECT_FALSE(GuidFromString(text, &guid)) << text;
    EXPECT_EQ(guid, kSample) << text;
    EXPECT_TRUE(IsZeroGuid(MakeGuid(text))) << text;
  }
  GUID guid = kSample;
  EXPECT_FALSE(GuidFromString(nullptr, &guid));
  EXPECT_EQ(guid, kSample);
}

TEST(GuidCompare, ComparesAllSixteenBytes) {
  for (size_t byte = 0; byte < sizeof(GUID); ++byte) {
    GUID changed = kSample;
    // Changes a single bit, so a comparison that skipped this byte would still call the two equal.
    reinterpret_cast<unsigned char*>(&changed)[byte] ^= 0x01;
    EXPECT_NE(changed, kSample) << byte;
    EXPECT_FALSE(changed == kSample) << byte;
    GUID zeroPlusOne{};
    reinterpret_cast<unsigned char*>(&zeroPlusOne)[byte] = 1;
    EXPECT_FALSE(IsZeroGuid(zeroPlusOne)) << byte;
  }
  EXPECT_TRUE(IsZeroGuid(GUID{}));
}

TEST(CoCreateGuid, MakesDistinctVersionFourGuids) {
  GUID first{}, second{};
  ASSERT_EQ(CoCreateGuid(&first), S_OK);
  ASSERT_EQ(CoCreateGuid(&second), S_OK);
  EXPECT_NE(first, second);
  for (const GUID& guid : {first, second}) {
    EXPECT_EQ(guid.Data3 >> 12, 4) << GuidToString(guid);
    EXPECT_EQ(guid.Data4[0] & 0xC0, 0x80) << GuidToString(guid);
    // Offset 15 is the first digit of the third group: one brace, eight digits, a hyphen, four
    // digits and a hyphen come before it.
    EXPECT_EQ(GuidToString(guid)[15], '4');
  }
  // A failure code: E_FAIL from the stand-in, E_INVALIDARG from Windows.
  EXPECT_LT(CoCreateGuid(nullptr), 0);
}

TEST(GetTickCount, CountsMilliseconds) {
  uint32_t before = GetTickCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // Unsigned subtraction gives the right distance even if the counter wraps during the sleep.
  uint32_t elapsed = GetTickCount() - before;
  // One below the time slept, to leave a little slack between the two clocks. A microsecond count
  // would reach 30000 and fail the upper bound.
  EXPECT_GE(elapsed, 29u);
  EXPECT_LT(elapsed, 30000u);  // milliseconds, not a finer unit
}

}  // namespace
