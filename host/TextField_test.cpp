/*
 * Checks, byte by byte, what copying text leaves in a fixed-size field. A table runs the
 * whole-field and the in-place copy on an 8-byte field with known contents, so the expected
 * strings also show the bytes after the text. The last test covers the form that takes the size
 * from the array.
 */
#include "brindle/TextField.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A field of 8 bytes that held "ABCDEFG" before the copy.
std::string FieldAfter(void (*copy)(char* field, const char* text),
                       const char* text) {
  char field[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', '\0'};
  copy(field, text);
  // The explicit length keeps the bytes after the first zero, so the tail is compared too.
  return std::string(field, sizeof(field));
}

TEST(TextFieldTest, CopiesCutTheTextAndTreatTheTailAsTheirFormSays) {
  using std::string;
  // The in-place limit does not count the ending zero: with limit 5, "0123456" writes 01234 and a
  // zero at index 5, and G stays at index 6. A null text clears the whole field but changes
  // nothing in place.
  const struct {
    const char* form;
    void (*copy)(char*, const char*);
    const char* text;
    string expected;
  } cases[] = {
      {"whole", [](char* f, const char* t) { CopyTextIntoField(f, 8, t); },
       "xy", string("xy\0\0\0\0\0\0", 8)},
      {"whole", [](char* f, const char* t) { CopyTextIntoField(f, 8, t); },
       "0123456789", string("0123456\0", 8)},
      {"whole", [](char* f, const char* t) { CopyTextIntoField(f, 8, t); },
       nullptr, string(8, '\0')},
      {"whole, at most 3",
       [](char* f, const char* t) { CopyTextIntoField(f, 8, t, 3); }, "0123",
       string("012\0\0\0\0\0", 8)},
      {"whole, at most more than fits",
       [](char* f, const char* t) { CopyTextIntoField(f, 8, t, 20); },
       "0123456789", string("0123456\0", 8)},
      {"in place, at most 5",
       [](char* f, const char* t) { CopyTextInPlace(f, 5, t); }, "xy",
       string("xy\0DEFG\0", 8)},
      {"in place, at most 5",
       [](char* f, const char* t) { CopyTextInPlace(f, 5, t); }, "0123456",
       string("01234\0G\0", 8)},
      {"in place, at most 5",
       [](char* f, const char* t) { CopyTextInPlace(f, 5, t); }, nullptr,
       string("ABCDEFG\0", 8)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FieldAfter(c.copy, c.text), c.expected)
        << c.form << " <- " << (c.text != nullptr ? c.text : "null");
  }
}

TEST(TextFieldTest, AnArrayFieldIsWrittenToItsOwnSize) {
  char field[4] = {'A', 'B', 'C', 'D'};
  CopyTextField(field, "wxyz");
  EXPECT_EQ(std::string(field, sizeof(field)), std::string("wxy\0", 4));
  // The field still holds wxy here, so the shorter copy must clear x and y as well.
  CopyTextField(field, "wxyz", 1);
  EXPECT_EQ(std::string(field, sizeof(field)), std::string("w\0\0\0", 4));
}

}  // namespace
