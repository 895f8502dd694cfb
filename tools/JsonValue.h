// A JSON value for the commands' machine-readable output (docs/brindle.md,
// "JSON for scripts"): null, a bool, an integer, a number, a string, an
// array or an object whose keys keep the order they were set in. A value
// owns its elements. Strings hold bytes: names have no character encoding
// of their own, so the writer gives every byte as the character of the same
// number (U+0000 to U+00FF) and the output is ASCII; the reader turns such
// characters back into those bytes.
#ifndef BRINDLE_TOOLS_JSONVALUE_H_
#define BRINDLE_TOOLS_JSONVALUE_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

class JsonValue {
 public:
  enum class Type { kNull, kBool, kInteger, kNumber, kString, kArray, kObject };

  JsonValue() = default;  // null
  static JsonValue Bool(bool value);
  static JsonValue Integer(int64_t value);
  // A number written in the fewest digits that read back as the same
  // double; NaN and the infinities, which JSON cannot hold, as null.
  static JsonValue Number(double value);
  // The same for a float: the fewest digits that read back as that float.
  static JsonValue Float(float value);
  static JsonValue String(std::string bytes);
  static JsonValue Array();
  static JsonValue Object();
  // An array of floats (a vector, a matrix, a data channel's numbers).
  static JsonValue Floats(const float* values, size_t count);

  Type GetType() const { return type_; }
  bool IsNull() const { return type_ == Type::kNull; }
  bool GetBool() const { return bool_; }
  int64_t GetInteger() const { return integer_; }
  // An integer's or a number's value.
  double GetNumber() const;
  const std::string& GetString() const { return text_; }

  // Arrays: appends and answers the element.
  JsonValue& Append(JsonValue element);
  const std::vector<JsonValue>& GetElements() const { return elements_; }

  // Objects: sets a key (replacing its value, in its first place) and
  // answers the value; Find answers null when the key is absent.
  JsonValue& Set(const std::string& key, JsonValue value);
  const JsonValue* Find(const std::string& key) const;
  const std::vector<std::pair<std::string, JsonValue>>& GetMembers() const {
    return members_;
  }

  bool operator==(const JsonValue& other) const;
  bool operator!=(const JsonValue& other) const { return !(*this == other); }

  // The value as JSON text. With an indent, objects and arrays of objects
  // or arrays spread over lines; other arrays and scalars stay on one.
  std::string Write(int indent = 0) const;
  void Write(std::ostream& out, int indent, int level) const;

  // Reads a whole JSON text; false with the reason and where in *error.
  static bool Parse(const std::string& text, JsonValue* value,
                    std::string* error);

  // A string as JSON: quoted, with the escapes the writer uses.
  static std::string Quote(const std::string& bytes);

 private:
  Type type_ = Type::kNull;
  bool bool_ = false;
  int64_t integer_ = 0;
  double number_ = 0;
  bool fromFloat_ = false;
  std::string text_;
  std::vector<JsonValue> elements_;
  std::vector<std::pair<std::string, JsonValue>> members_;
};

#endif  // BRINDLE_TOOLS_JSONVALUE_H_
