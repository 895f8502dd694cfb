/*
 * Tests the schema checker from both sides: values held against one schema that loads, and schemas
 * that Load has to refuse. The first test is a table that pairs a document with the start of its
 * first problem, so the order in which Check reports is part of what is expected.
 */
#include "tools/JsonSchemaCheck.h"

#include <gtest/gtest.h>

namespace {

// Uses every keyword that Check has a branch for, so a new one should be added here too. In the
// raw string the doubled backslashes reach the JSON parser, which halves them, and the regex sees
// \{ and \}. An integer fits both options of "one", so there 1.5 conforms and 2 does not.
const char kSchema[] = R"({
  "$schema": "https://json-schema.org/draft/2020-12/schema",
  "type": "object",
  "required": ["format", "items"],
  "additionalProperties": false,
  "properties": {
    "format": {"const": 1},
    "items": {"type": "array", "items": {"$ref": "#/$defs/item"}},
    "pair": {"type": "array", "minItems": 2, "maxItems": 2,
             "items": {"type": "number", "minimum": 0, "maximum": 1}}
  },
  "$defs": {
    "item": {
      "type": "object",
      "required": ["kind"],
      "properties": {
        "kind": {"enum": ["a", "b"]},
        "guid": {"type": "string",
                 "pattern": "^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"},
        "value": {"anyOf": [{"type": "integer"}, {"type": "null"}]},
        "one": {"oneOf": [{"type": "integer"}, {"type": "number"}]}
      }
    }
  }
})";

TEST(JsonSchemaCheckTest, TellsWhatConformsAndWhereWhatDoesNot) {
  JsonSchemaCheck schema;
  std::string error;
  ASSERT_TRUE(schema.Load(kSchema, &error)) << error;
  struct Case {
    const char* document;
    const char* problem;  // the first problem's start; empty: conforms
  } cases[] = {
      {R"({"format": 1, "items": []})", ""},
      {R"({"format": 1, "items": [{"kind": "a", "value": null,
          "guid": "{7E93C628-1E42-44C7-B242-3565000C61D5}", "one": 1.5}],
          "pair": [0, 0.5]})",
       ""},
      {R"({"items": []})", "/: format missing"},
      {R"({"format": 2, "items": []})", "/format: 2 is not 1"},
      {R"({"format": 1, "items": [], "extra": 1})", "/extra: nothing"},
      {R"({"format": 1, "items": [{"kind": "c"}]})", "/items/0/kind: \"c\""},
      {R"({"format": 1, "items": [{"kind": "a", "guid": "{7e93}"}]})",
       "/items/0/guid:"},
      {R"({"format": 1, "items": [{"kind": "a", "value": 1.5}]})",
       "/items/0/value: 0 of the anyOf"},
      {R"({"format": 1, "items": [{"kind": "a", "one": 2}]})",
       "/items/0/one: 2 of the oneOf"},
      {R"({"format": 1, "items": {}})", "/items: not of type"},
      {R"({"format": 1, "items": [], "pair": [0]})", "/pair: fewer than 2"},
      {R"({"format": 1, "items": [], "pair": [0, 2]})", "/pair/1: above 1"},
  };
  for (const Case& c : cases) {
    JsonValue value;
    ASSERT_TRUE(JsonValue::Parse(c.document, &value, &error)) << error;
    std::vector<std::string> problems = schema.Validate(value);
    if (c.problem[0] == '\0') {
      // problems[0] is evaluated only when the expectation fails, and then the list has an entry.
      EXPECT_TRUE(problems.empty()) << c.document << "\n" << problems[0];
    } else {
      ASSERT_FALSE(problems.empty()) << c.document;
      // Position 0 makes this a prefix match, so the table can leave out the tail of a message.
      EXPECT_EQ(problems[0].find(c.problem), 0u) << c.document << "\n"
                                                 << problems[0];
    }
  }
}

TEST(JsonSchemaCheckTest, RefusesASchemaThatSaysMoreThanItChecks) {
  // In turn: an unsupported keyword at the root, one nested under properties, a $ref without a
  // definition, and a schema that is an array.
  for (const char* text : {R"({"type": "object", "minProperties": 1})",
                           R"({"properties": {"a": {"format": "date"}}})",
                           R"({"$ref": "#/$defs/missing"})", R"([1])"}) {
    JsonSchemaCheck schema;
    std::string error;
    EXPECT_FALSE(schema.Load(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

}  // namespace
