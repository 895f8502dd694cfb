/*
 * Checks JSON values against a schema in two steps. Load parses the schema text into root_ and
 * walks it to refuse keywords outside two fixed lists; Validate then walks schema and value side
 * by side and gathers the problems as text. Both walks recurse through subschemas and use Resolve,
 * which looks up $ref targets in root_. Load has to come first, because a root_ that is still null
 * holds no rule and lets every value pass.
 */
#include "tools/JsonSchemaCheck.h"

#include <regex>
#include <set>

namespace {

// Accepted without a rule of their own for the value, though $defs is walked for its subschemas
// and searched by Resolve.
const std::set<std::string> kAnnotations = {"$schema", "$id", "title",
                                            "description", "$defs"};
// Each of these has a branch in Check. A keyword added here without one would let schemas load
// whose rule is then never applied.
const std::set<std::string> kKeywords = {
    "type",    "enum",     "const",    "properties", "required",
    "items",   "minItems", "maxItems", "minimum",    "maximum",
    "pattern", "anyOf",    "oneOf",    "$ref",       "additionalProperties"};

// Bounds the recursion of Check, which nested values, options and $ref all deepen. Without it a
// definition whose $ref names itself would never end.
constexpr int kMostDepth = 64;

// An integer satisfies both "integer" and "number"; a type name not listed here matches no value.
bool HasType(const JsonValue& value, const std::string& type) {
  using Type = JsonValue::Type;
  switch (value.GetType()) {
    case Type::kNull:
      return type == "null";
    case Type::kBool:
      return type == "boolean";
    case Type::kInteger:
      return type == "integer" || type == "number";
    case Type::kNumber:
      return type == "number";
    case Type::kString:
      return type == "string";
    case Type::kArray:
      return type == "array";
    case Type::kObject:
      return type == "object";
  }
  return false;
}

}  // namespace

bool JsonSchemaCheck::Load(const std::string& schemaText, std::string* error) {
  if (!JsonValue::Parse(schemaText, &root_, error)) return false;
  return CheckSchema(root_, "", error);
}

// where is the path inside the schema, grown by keyword and name or index, such as
// /$defs/item/properties/kind. The walk stops at the first thing it refuses.
bool JsonSchemaCheck::CheckSchema(const JsonValue& schema,
                                  const std::string& where,
                                  std::string* error) const {
  if (schema.GetType() == JsonValue::Type::kBool) return true;
  if (schema.GetType() != JsonValue::Type::kObject) {
    *error = where + ": a schema is an object";
    return false;
  }
  for (const auto& [key, value] : schema.GetMembers()) {
    if (kAnnotations.count(key) == 0 && kKeywords.count(key) == 0) {
      *error = where + ": keyword " + key + " is not supported";
      return false;
    }
    // The target is looked up but not entered, so a definition that refers to itself cannot make
    // this walk loop. The target is still checked, by the walk over the root's $defs.
    if (key == "$ref" && Resolve(schema) == nullptr) {
      *error = where + ": $ref " + value.GetString() + " names no definition";
      return false;
    }
    // These two map free names to schemas, so the names are not tested as keywords and only the
    // inner values are walked.
    if (key == "$defs" || key == "properties") {
      for (const auto& [name, inner] : value.GetMembers()) {
        if (!CheckSchema(inner, where + "/" + key + "/" + name, error)) {
          return false;
        }
      }
    } else if (key == "items" || key == "additionalProperties") {
      if (!CheckSchema(value, where + "/" + key, error)) return false;
    } else if (key == "anyOf" || key == "oneOf") {
      for (size_t i = 0; i < value.GetElements().size(); ++i) {
        if (!CheckSchema(value.GetElements()[i],
                         where + "/" + key + "/" + std::to_string(i), error)) {
          return false;
        }
      }
    }
  }
  return true;
}

// Cuts off the prefix and looks the rest up as a single key: "#/$defs/item" finds "item" in the
// root's $defs. Null means no $ref, a reference of another form or an absent name. Load refuses
// the last two, so for a loaded schema null means that there is no $ref.
const JsonValue* JsonSchemaCheck::Resolve(const JsonValue& schema) const {
  const JsonValue* ref = schema.Find("$ref");
  const std::string prefix = "#/$defs/";
  if (ref == nullptr || ref->GetString().compare(0, prefix.size(), prefix)) {
    return nullptr;
  }
  const JsonValue* defs = root_.Find("$defs");
  return defs == nullptr ? nullptr
                         : defs->Find(ref->GetString().substr(prefix.size()));
}

std::vector<std::string> JsonSchemaCheck::Validate(
    const JsonValue& value) const {
  std::vector<std::string> problems;
  Check(root_, value, "", &problems, 0);
  return problems;
}

// Adds to *problems and mostly goes on, so one value can be reported under several keywords. path
// is the place in the value, not in the schema as in CheckSchema, and depth grows by one with
// every nested call.
void JsonSchemaCheck::Check(const JsonValue& schema, const JsonValue& value,
                            const std::string& path,
                            std::vector<std::string>* problems,
                            int depth) const {
  const std::string where = path.empty() ? "/" : path;
  if (schema.GetType() == JsonValue::Type::kBool) {
    // This is how "additionalProperties": false works: each extra member is checked against false
    // and reported under its own path, such as /extra.
    if (!schema.GetBool()) problems->push_back(where + ": nothing is allowed");
    return;
  }
  if (depth > kMostDepth) {
    problems->push_back(where + ": the schema refers to itself too deeply");
    return;
  }
  // Keywords beside $ref count as well, so the check goes on after the target. The path stays the
  // same because the value does.
  if (const JsonValue* target = Resolve(schema)) {
    Check(*target, value, path, problems, depth + 1);
  }
  if (const JsonValue* type = schema.Find("type")) {
    bool matches = false;
    if (type->GetType() == JsonValue::Type::kString) {
      matches = HasType(value, type->GetString());
    } else {
      // type may also be a list of names, of which one match is enough.
      for (const JsonValue& one : type->GetElements()) {
        matches = matches || HasType(value, one.GetString());
      }
    }
    if (!matches) {
      problems->push_back(where + ": not of type " + type->Write());
      // The keywords below are skipped after a wrong type, as they would only repeat the same
      // mistake in other words.
      return;
    }
  }
  if (const JsonValue* allowed = schema.Find("enum")) {
    bool found = false;
    for (const JsonValue& one : allowed->GetElements()) {
      found = found || one == value;
    }
    if (!found)
      problems->push_back(where + ": " + value.Write() + " not in enum");
  }
  if (const JsonValue* expected = schema.Find("const")) {
    if (*expected != value) {
      problems->push_back(where + ": " + value.Write() + " is not " +
                          expected->Write());
    }
  }
  // Bounds are inclusive and concern numbers only: a string passes any minimum or maximum unless
  // type forbids it.
  const bool numeric = value.GetType() == JsonValue::Type::kInteger ||
                       value.GetType() == JsonValue::Type::kNumber;
  if (const JsonValue* least = schema.Find("minimum")) {
    if (numeric && value.GetNumber() < least->GetNumber()) {
      problems->push_back(where + ": below " + least->Write());
    }
  }
  if (const JsonValue* most = schema.Find("maximum")) {
    if (numeric && value.GetNumber() > most->GetNumber()) {
      problems->push_back(where + ": above " + most->Write());
    }
  }
  if (const JsonValue* pattern = schema.Find("pattern")) {
    // regex_search accepts a match anywhere in the string, so a pattern has to carry ^ and $ to
    // bind the whole of it.
    if (value.GetType() == JsonValue::Type::kString &&
        !std::regex_search(value.GetString(),
                           std::regex(pattern->GetString()))) {
      problems->push_back(where + ": " + value.Write() + " does not match " +
                          pattern->GetString());
    }
  }
  if (value.GetType() == JsonValue::Type::kArray) {
    const size_t count = value.GetElements().size();
    if (const JsonValue* least = schema.Find("minItems")) {
      if (count < static_cast<size_t>(least->GetInteger())) {
        problems->push_back(where + ": fewer than " + least->Write() +
                            " items");
      }
    }
    if (const JsonValue* most = schema.Find("maxItems")) {
      if (count > static_cast<size_t>(most->GetInteger())) {
        problems->push_back(where + ": more than " + most->Write() + " items");
      }
    }
    if (const JsonValue* items = schema.Find("items")) {
      for (size_t i = 0; i < count; ++i) {
        Check(*items, value.GetElements()[i], path + "/" + std::to_string(i),
              problems, depth + 1);
      }
    }
  }
  if (value.GetType() == JsonValue::Type::kObject) {
    if (const JsonValue* required = schema.Find("required")) {
      for (const JsonValue& key : required->GetElements()) {
        if (value.Find(key.GetString()) == nullptr) {
          problems->push_back(where + ": " + key.GetString() + " missing");
        }
      }
    }
    const JsonValue* properties = schema.Find("properties");
    const JsonValue* others = schema.Find("additionalProperties");
    for (const auto& [key, member] : value.GetMembers()) {
      // additionalProperties covers only the members that properties does not name; when it is
      // absent, such members are accepted unchecked.
      const JsonValue* known =
          properties != nullptr ? properties->Find(key) : nullptr;
      if (known != nullptr) {
        Check(*known, member, path + "/" + key, problems, depth + 1);
      } else if (others != nullptr) {
        Check(*others, member, path + "/" + key, problems, depth + 1);
      }
    }
  }
  for (const char* keyword : {"anyOf", "oneOf"}) {
    const JsonValue* options = schema.Find(keyword);
    if (options == nullptr) continue;
    size_t passed = 0;
    for (const JsonValue& option : options->GetElements()) {
      // Every option reports into a list of its own that is then dropped. An option that fails is
      // no problem in itself; only the number of empty lists counts.
      std::vector<std::string> inner;
      Check(option, value, path, &inner, depth + 1);
      if (inner.empty()) ++passed;
    }
    const bool one = std::string(keyword) == "oneOf";
    // anyOf needs at least one match, oneOf exactly one. The value 2 against the options integer
    // and number passes both, so oneOf reports "2 of the oneOf options match".
    if (passed == 0 || (one && passed > 1)) {
      problems->push_back(where + ": " + std::to_string(passed) + " of the " +
                          keyword + " options match");
    }
  }
}
