/*
 * Reads, holds and writes JSON. Parser descends recursively through the text with one position
 * that only moves forward, and builds the tree with the factories, Append and Set of JsonValue;
 * the first failure is kept and reported with the byte where reading stopped. Write walks the same
 * tree, gives numbers in few digits and escapes bytes outside printable ASCII. Comparison is made
 * to match: a number may come back as another kind and still be equal.
 */
#include "tools/JsonValue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// The fewest significant digits (up to `most`) that read back as `value`.
template <typename Read>
std::string ShortestDigits(double value, int most, Read readBack) {
  char text[40];
  // Adds a digit until the text reads back: 0.1 stops after one digit, 1.0 / 3 after sixteen. The
  // last try is kept in any case, which suits callers that pass 9 for a float and 17 for a double,
  // enough digits to identify any such value.
  for (int digits = 1; digits <= most; ++digits) {
    std::snprintf(text, sizeof(text), "%.*g", digits, value);
    if (readBack(text)) break;
  }
  return text;
}

// Serves one document: the position and the problem are never reset.
class Parser {
 public:
  explicit Parser(const std::string& text) : text_(text) {}

  bool ParseDocument(JsonValue* value, std::string* error) {
    // The comma operator skips trailing space before the end is tested. For "1 2" the value ends
    // at byte 1, the space is skipped, and the 2 left over gives "text after the value at byte 2".
    bool ok = ParseValue(value, 0) && (SkipSpace(), at_ == text_.size());
    if (!ok && error != nullptr) {
      *error = (problem_.empty() ? "text after the value" : problem_) +
               " at byte " + std::to_string(at_);
    }
    return ok;
  }

 private:
  // Keeps deeply nested text from using up the stack; the outermost value has depth 0.
  static constexpr int kMostDepth = 200;

  // Only the first problem is kept, since it is the one noted closest to the mistake. The answer
  // is false so that callers can return the call directly.
  bool Fail(const char* problem) {
    if (problem_.empty()) problem_ = problem;
    return false;
  }

  void SkipSpace() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' ||
                                  text_[at_] == '\r' || text_[at_] == '\t')) {
      ++at_;
    }
  }

  // The space before c stays skipped even when c is not there, which is harmless because space
  // between tokens has no meaning.
  bool Eat(char c) {
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  // Moves on only after a full match, so ParseValue can try one word after another from the same
  // place.
  bool Word(const char* word) {
    const std::string expected(word);
    if (text_.compare(at_, expected.size(), expected) != 0) return false;
    at_ += expected.size();
    return true;
  }

  static void AppendUtf8(unsigned code, std::string* out) {
    if (code < 0x100) {
      out->push_back(static_cast<char>(code));  // a byte, as the writer does
    } else if (code < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (code >> 6)));
      out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xE0 | (code >> 12)));
      out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }

  // Appends to *out without clearing it, so callers pass an empty string. Bytes from 0x80 up that
  // stand unescaped in the text are taken over as they are.
  bool ParseString(std::string* out) {
    if (!Eat('"')) return Fail("a string expected");
    while (at_ < text_.size() && text_[at_] != '"') {
      unsigned char c = static_cast<unsigned char>(text_[at_++]);
      if (c < 0x20) return Fail("a control character in a string");
      if (c != '\\') {
        out->push_back(static_cast<char>(c));
        continue;
      }
      // A backslash as the last byte leaves at_ at the end of the text, so the check after the
      // loop reports the string as unterminated.
      if (at_ >= text_.size()) break;
      char escaped = text_[at_++];
      switch (escaped) {
        case '"':
        case '\\':
        case '/':
          out->push_back(escaped);
          break;
        case 'b':
          out->push_back('\b');
          break;
        case 'f':
          out->push_back('\f');
          break;
        case 'n':
          out->push_back('\n');
          break;
        case 'r':
          out->push_back('\r');
          break;
        case 't':
          out->push_back('\t');
          break;
        case 'u': {
          if (at_ + 4 > text_.size()) return Fail("a short \\u escape");
          char* end = nullptr;
          const std::string digits = text_.substr(at_, 4);
          unsigned long code = std::strtoul(digits.c_str(), &end, 16);
          if (end != digits.c_str() + 4) return Fail("a bad \\u escape");
          at_ += 4;
          AppendUtf8(static_cast<unsigned>(code), out);
          break;
        }
        default:
          return Fail("an unknown escape");
      }
    }
    if (at_ >= text_.size()) return Fail("an unterminated string");
    ++at_;
    return true;
  }

  // Gathers every character that can occur in a number and leaves the judgement to the conversion,
  // which has to reach the last of them: "1-2" is taken as a whole, strtod stops at the minus, and
  // the number is refused.
  bool ParseNumber(JsonValue* value) {
    const size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    bool integral = true;
    while (at_ < text_.size()) {
      char c = text_[at_];
      if (c >= '0' && c <= '9') {
        ++at_;
      } else if (c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') {
        // Decides the kind of the value: 3 is read as an integer, 3.0 as a number.
        integral = false;
        ++at_;
      } else {
        break;
      }
    }
    const std::string number = text_.substr(start, at_ - start);
    // Text that begins no value ends up here too, because ParseValue tries a number last: "tru"
    // matches no word and leaves an empty number.
    if (number.empty() || number == "-") return Fail("a value expected");
    char* end = nullptr;
    if (integral) {
      long long parsed = std::strtoll(number.c_str(), &end, 10);
      *value = JsonValue::Integer(parsed);
    } else {
      double parsed = std::strtod(number.c_str(), &end);
      *value = JsonValue::Number(parsed);
    }
    if (end != number.c_str() + number.size()) return Fail("a bad number");
    return true;
  }

  bool ParseValue(JsonValue* value, int depth) {
    if (depth > kMostDepth) return Fail("nested too deep");
    SkipSpace();
    if (at_ >= text_.size()) return Fail("a value expected");
    char c = text_[at_];
    if (c == '{') {
      ++at_;
      *value = JsonValue::Object();
      // Emptiness is settled before the loop, which demands a member after every comma; that is
      // why a trailing comma is refused, here and in arrays.
      if (Eat('}')) return true;
      do {
        std::string key;
        JsonValue member;
        SkipSpace();
        if (!ParseString(&key)) return false;
        if (!Eat(':')) return Fail("':' expected");
        if (!ParseValue(&member, depth + 1)) return false;
        // Set would silently replace the earlier value, so the repeated key has to be caught
        // before it.
        if (value->Find(key) != nullptr) return Fail("a key given twice");
        value->Set(key, std::move(member));
      } while (Eat(','));
      return Eat('}') || Fail("'}' expected");
    }
    if (c == '[') {
      ++at_;
      *value = JsonValue::Array();
      if (Eat(']')) return true;
      do {
        JsonValue element;
        if (!ParseValue(&element, depth + 1)) return false;
        value->Append(std::move(element));
      } while (Eat(','));
      return Eat(']') || Fail("']' expected");
    }
    if (c == '"') {
      std::string text;
      if (!ParseString(&text)) return false;
      *value = JsonValue::String(std::move(text));
      return true;
    }
    if (Word("true")) {
      *value = JsonValue::Bool(true);
      return true;
    }
    if (Word("false")) {
      *value = JsonValue::Bool(false);
      return true;
    }
    if (Word("null")) {
      *value = JsonValue();
      return true;
    }
    return ParseNumber(value);
  }

  // A reference, not a copy: the text has to outlive the parser.
  const std::string& text_;
  size_t at_ = 0;
  std::string problem_;
};

bool IsContainer(const JsonValue& value) {
  return value.GetType() == JsonValue::Type::kArray ||
         value.GetType() == JsonValue::Type::kObject;
}

}  // namespace

JsonValue JsonValue::Bool(bool value) {
  JsonValue json;
  json.type_ = Type::kBool;
  json.bool_ = value;
  return json;
}

JsonValue JsonValue::Integer(int64_t value) {
  JsonValue json;
  json.type_ = Type::kInteger;
  json.integer_ = value;
  return json;
}

JsonValue JsonValue::Number(double value) {
  JsonValue json;
  if (!std::isfinite(value)) return json;
  json.type_ = Type::kNumber;
  json.number_ = value;
  return json;
}

JsonValue JsonValue::Float(float value) {
  JsonValue json = Number(value);
  // Makes Write and == work in float precision. Without it 0.8f, widened to a double, would be
  // written as 0.800000011920929. On a null made from NaN the flag has no effect, since only
  // numbers consult it.
  json.fromFloat_ = true;
  return json;
}

JsonValue JsonValue::String(std::string bytes) {
  JsonValue json;
  json.type_ = Type::kString;
  json.text_ = std::move(bytes);
  return json;
}

JsonValue JsonValue::Array() {
  JsonValue json;
  json.type_ = Type::kArray;
  return json;
}

JsonValue JsonValue::Object() {
  JsonValue json;
  json.type_ = Type::kObject;
  return json;
}

JsonValue JsonValue::Floats(const float* values, size_t count) {
  JsonValue json = Array();
  for (size_t i = 0; i < count; ++i) json.Append(Float(values[i]));
  return json;
}

double JsonValue::GetNumber() const {
  return type_ == Type::kInteger ? static_cast<double>(integer_) : number_;
}

// The reference answered lasts until the next Append to the same array, which may move the
// elements.
JsonValue& JsonValue::Append(JsonValue element) {
  elements_.push_back(std::move(element));
  return elements_.back();
}

// A linear search keeps the keys in the order they were first set. Adding a key later may move the
// members and end the references answered before.
JsonValue& JsonValue::Set(const std::string& key, JsonValue value) {
  for (auto& [name, existing] : members_) {
    if (name == key) {
      existing = std::move(value);
      return existing;
    }
  }
  members_.emplace_back(key, std::move(value));
  return members_.back().second;
}

const JsonValue* JsonValue::Find(const std::string& key) const {
  for (const auto& [name, value] : members_) {
    if (name == key) return &value;
  }
  return nullptr;
}

bool JsonValue::operator==(const JsonValue& other) const {
  const bool numeric =
      (type_ == Type::kInteger || type_ == Type::kNumber) &&
      (other.type_ == Type::kInteger || other.type_ == Type::kNumber);
  // One side from a float is enough to compare both as floats: 0.8 read from text is a double that
  // differs from the widened 0.8f, but narrows to the same float.
  if (numeric && (fromFloat_ || other.fromFloat_)) {
    // A float reads back from its fewest digits as the same float.
    return static_cast<float>(GetNumber()) ==
           static_cast<float>(other.GetNumber());
  }
  // Numbers are compared before the types are, because Float(3.0f) is written as "3" and comes
  // back as an integer that must still be equal.
  if (numeric) return GetNumber() == other.GetNumber();
  if (type_ != other.type_) return false;
  switch (type_) {
    case Type::kNull:
      return true;
    case Type::kBool:
      return bool_ == other.bool_;
    case Type::kString:
      return text_ == other.text_;
    case Type::kArray:
      return elements_ == other.elements_;
    case Type::kObject:
      // The members are a list, so two objects are equal only with their keys in the same order.
      return members_ == other.members_;
    default:
      return false;
  }
}

std::string JsonValue::Quote(const std::string& bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\u%04X", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void JsonValue::Write(std::ostream& out, int indent, int level) const {
  switch (type_) {
    case Type::kNull:
      out << "null";
      return;
    case Type::kBool:
      out << (bool_ ? "true" : "false");
      return;
    case Type::kInteger:
      out << integer_;
      return;
    case Type::kNumber:
      if (fromFloat_) {
        out << ShortestDigits(number_, 9, [this](const char* text) {
          return std::strtof(text, nullptr) == static_cast<float>(number_);
        });
      } else {
        out << ShortestDigits(number_, 17, [this](const char* text) {
          return std::strtod(text, nullptr) == number_;
        });
      }
      return;
    case Type::kString:
      out << Quote(text_);
      return;
    case Type::kArray:
    case Type::kObject:
      break;
  }
  const bool isObject = type_ == Type::kObject;
  const size_t count = isObject ? members_.size() : elements_.size();
  // With an indent, an object spreads unless it is empty, and an array only when some element is
  // itself a container; [0.8, 2.5] stays on one line.
  bool spread = indent > 0 && isObject && count > 0;
  for (size_t i = 0; indent > 0 && !isObject && i < count; ++i) {
    if (IsContainer(elements_[i])) spread = true;
  }
  // Members stand one level deeper than the brackets: with indent 2 at level 1 they follow 4
  // spaces and the closing bracket 2.
  const std::string inner(
      spread ? static_cast<size_t>(indent * (level + 1)) : 0, ' ');
  out << (isObject ? '{' : '[');
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out << (spread ? "," : ", ");
    if (spread) out << "\n" << inner;
    if (isObject) {
      out << Quote(members_[i].first) << ": ";
      members_[i].second.Write(out, indent, level + 1);
    } else {
      elements_[i].Write(out, indent, level + 1);
    }
  }
  if (spread)
    out << "\n" << std::string(static_cast<size_t>(indent * level), ' ');
  out << (isObject ? '}' : ']');
}

std::string JsonValue::Write(int indent) const {
  std::ostringstream out;
  out.exceptions(std::ios::badbit);  // memory that runs out is no short text
  Write(out, indent, 0);
  return out.str();
}

// error may be null. After a failure *value can hold the part read so far, so callers must go by
// the answer.
bool JsonValue::Parse(const std::string& text, JsonValue* value,
                      std::string* error) {
  Parser parser(text);
  return parser.ParseDocument(value, error);
}
