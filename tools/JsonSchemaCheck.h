// Test support: checks a JSON value against a JSON Schema, for the subset of
// the 2020-12 vocabulary that the schemas in docs/ use: type, enum, const,
// properties, required, additionalProperties, items, minItems, maxItems,
// minimum, maximum, pattern, anyOf, oneOf, $defs and local $ref
// ("#/$defs/NAME"); $schema, $id, title and description are annotations. A
// schema that uses any other keyword is refused when it is loaded, so that
// nothing it says goes unchecked.
#ifndef BRINDLE_TOOLS_JSONSCHEMACHECK_H_
#define BRINDLE_TOOLS_JSONSCHEMACHECK_H_

#include <string>
#include <vector>

#include "tools/JsonValue.h"

class JsonSchemaCheck {
 public:
  // Reads the schema; false with the reason in *error.
  bool Load(const std::string& schemaText, std::string* error);

  // Every place where the value breaks the schema, as "PATH: problem"
  // (PATH like /items/3/value); empty when it conforms.
  std::vector<std::string> Validate(const JsonValue& value) const;

 private:
  bool CheckSchema(const JsonValue& schema, const std::string& where,
                   std::string* error) const;
  void Check(const JsonValue& schema, const JsonValue& value,
             const std::string& path, std::vector<std::string>* problems,
             int depth) const;
  const JsonValue* Resolve(const JsonValue& schema) const;

  JsonValue root_;
};

#endif  // BRINDLE_TOOLS_JSONSCHEMACHECK_H_
