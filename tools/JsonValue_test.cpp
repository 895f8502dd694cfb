/*
 * Tests the writer and the reader of JsonValue against each other: a document with all kinds of
 * values goes through both, and malformed texts have to be refused with a position. Some written
 * text is compared literally as well, because equality alone would also accept needless digits or
 * other escapes.
 */
#include "tools/JsonValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(JsonValueTest, WritesEveryKindAndReadsItBack) {
  JsonValue document = JsonValue::Object();
  document.Set("null", JsonValue());
  document.Set("bool", JsonValue::Bool(true));
  document.Set("integer", JsonValue::Integer(-1234567890123LL));
  document.Set("number", JsonValue::Number(0.1));
  const float vector[] = {0.8f, 2.5f, -1e-7f};
  document.Set("floats", JsonValue::Floats(vector, 3));
  // The length is given because the bytes include a zero, at which a plain literal would end.
  document.Set("bytes",
               JsonValue::String(std::string("q\"b\\ t\t z\0\xE9", 11)));
  // The reference stays usable because no further key is set on the document.
  JsonValue& list = document.Set("list", JsonValue::Array());
  list.Append(JsonValue::Object()).Set("a", JsonValue::Integer(1));
  list.Append(JsonValue::Array());

  // Covers the one-line form and the spread one, which must read back alike.
  for (int indent : {0, 2}) {
    const std::string text = document.Write(indent);
    for (char c : text) {
      EXPECT_LT(static_cast<unsigned char>(c), 0x7F) << "ASCII only";
    }
    JsonValue back;
    std::string error;
    ASSERT_TRUE(JsonValue::Parse(text, &back, &error)) << error << "\n" << text;
    EXPECT_EQ(back, document) << text;
    EXPECT_EQ(back.Find("bytes")->GetString(),
              document.Find("bytes")->GetString());
  }
  EXPECT_NE(document.Write().find("[0.8, 2.5, -1e-07]"), std::string::npos)
      << "floats in the fewest digits that read back as the float";
  EXPECT_NE(document.Write().find("\"q\\\"b\\\\ t\\u0009 z\\u0000\\u00E9\""),
            std::string::npos)
      << document.Write();
}

TEST(JsonValueTest, NumbersJsonCannotHoldAreNull) {
  EXPECT_TRUE(JsonValue::Float(std::nanf("")).IsNull());
  EXPECT_TRUE(
      JsonValue::Number(std::numeric_limits<double>::infinity()).IsNull());
  // A whole float is written without a point.
  EXPECT_EQ(JsonValue::Float(3.0f).Write(), "3");
  EXPECT_EQ(JsonValue::Number(1.0 / 3).Write(), "0.3333333333333333");
}

TEST(JsonValueTest, RefusesWhatIsNotJson) {
  // Besides broken tokens and brackets, these include a key given twice, a second value after the
  // first and a raw control byte.
  for (const char* text :
       {"", "{", "[1,]", "{\"a\" 1}", "{\"a\": 1, \"a\": 2}", "\"open", "tru",
        "1 2", "\"raw \x01 byte\"", "-", "{\"a\": 01x}"}) {
    JsonValue value;
    std::string error;
    EXPECT_FALSE(JsonValue::Parse(text, &value, &error)) << text;
    EXPECT_NE(error.find("at byte"), std::string::npos) << text;
  }
}

}  // namespace
