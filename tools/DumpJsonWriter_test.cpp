#include "tools/DumpJsonWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>

#include "interfacecreation/InterfaceMember.h"
#include "testing/ModuleTest.h"
#include "tools/StreamDecoder.h"

namespace {

// The tree as the decoder gave it, and as read back from the JSON.
struct Node {
  std::string offset;  // as text, "null" when left out
  std::string tag, size, what, value, damage;
  std::vector<Node> children;
};

class RecordingSink : public DumpSink {
 public:
  void Begin(StreamKind, uint64_t) override {}
  void Item(int depth, const DumpItem& item) override {
    std::vector<Node>* level = &roots;
    for (int d = 0; d < depth; ++d) level = &level->back().children;
    Node node;
    node.offset = std::to_string(item.offset);
    node.tag = item.tag.empty() ? "null" : item.tag;
    node.size = item.size < 0 ? "null" : std::to_string(item.size);
    node.what = item.what;
    node.value = item.value.empty() ? "null" : item.value;
    node.damage = item.damage ? "true" : "false";
    level->push_back(node);
  }
  void End(bool) override {}

  std::vector<Node> roots;
};

// Just enough of a JSON reader for the writer's output: objects, arrays,
// strings with escapes, numbers, true, false and null. Scalars are kept as
// text; a failure stops the test.
class JsonReader {
 public:
  explicit JsonReader(const std::string& text) : text_(text) {}

  struct Value {
    std::string scalar;  // strings unquoted; numbers and words as written
    bool isString = false;
    std::vector<std::pair<std::string, Value>> members;
    std::vector<Value> elements;
  };

  Value ReadDocument() {
    Value value = Read();
    Skip();
    EXPECT_EQ(at_, text_.size()) << "text after the JSON value";
    return value;
  }

 private:
  void Skip() {
    while (at_ < text_.size() &&
           std::isspace(static_cast<unsigned char>(text_[at_]))) {
      ++at_;
    }
  }

  bool Eat(char c) {
    Skip();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  std::string String() {
    EXPECT_TRUE(Eat('"')) << "a string at " << at_;
    std::string out;
    while (at_ < text_.size() && text_[at_] != '"') {
      char c = text_[at_++];
      EXPECT_GE(static_cast<unsigned char>(c), 0x20) << "raw control byte";
      if (c != '\\') {
        out += c;
        continue;
      }
      char escaped = text_[at_++];
      if (escaped == 'u') {
        out += static_cast<char>(std::stoi(text_.substr(at_, 4), nullptr, 16));
        at_ += 4;
      } else {
        EXPECT_TRUE(escaped == '"' || escaped == '\\') << escaped;
        out += escaped;
      }
    }
    ++at_;
    return out;
  }

  Value Read() {
    Value value;
    Skip();
    if (Eat('{')) {
      if (Eat('}')) return value;
      do {
        std::string key = String();
        EXPECT_TRUE(Eat(':'));
        value.members.emplace_back(key, Read());
      } while (Eat(','));
      EXPECT_TRUE(Eat('}')) << "object end at " << at_;
    } else if (Eat('[')) {
      if (Eat(']')) return value;
      do {
        value.elements.push_back(Read());
      } while (Eat(','));
      EXPECT_TRUE(Eat(']')) << "array end at " << at_;
    } else if (at_ < text_.size() && text_[at_] == '"') {
      value.scalar = String();
      value.isString = true;
    } else {
      size_t end = text_.find_first_of(",]} \n", at_);
      value.scalar = text_.substr(at_, end - at_);
      at_ = end;
    }
    return value;
  }

  const std::string& text_;
  size_t at_ = 0;
};

const JsonReader::Value& Member(const JsonReader::Value& object,
                                const std::string& key) {
  for (const auto& [name, value] : object.members) {
    if (name == key) return value;
  }
  ADD_FAILURE() << "no member " << key;
  static const JsonReader::Value kNone;
  return kNone;
}

std::vector<Node> ToNodes(const JsonReader::Value& array) {
  std::vector<Node> nodes;
  for (const JsonReader::Value& item : array.elements) {
    EXPECT_EQ(item.members.size(), 7u) << "every item has the same keys";
    Node node;
    node.offset = Member(item, "offset").scalar;
    node.tag = Member(item, "tag").scalar;
    node.size = Member(item, "size").scalar;
    node.what = Member(item, "what").scalar;
    node.value = Member(item, "value").scalar;
    node.damage = Member(item, "damage").scalar;
    node.children = ToNodes(Member(item, "children"));
    nodes.push_back(node);
  }
  return nodes;
}

void ExpectSameTree(const std::vector<Node>& expected,
                    const std::vector<Node>& actual, const std::string& path) {
  ASSERT_EQ(actual.size(), expected.size()) << path;
  for (size_t i = 0; i < expected.size(); ++i) {
    const Node& e = expected[i];
    const Node& a = actual[i];
    std::string here = path + "/" + std::to_string(i) + " " + e.what;
    EXPECT_EQ(a.offset, e.offset) << here;
    EXPECT_EQ(a.tag, e.tag) << here;
    EXPECT_EQ(a.size, e.size) << here;
    EXPECT_EQ(a.what, e.what) << here;
    EXPECT_EQ(a.value, e.value) << here;
    EXPECT_EQ(a.damage, e.damage) << here;
    ExpectSameTree(e.children, a.children, here);
  }
}

using DumpJsonWriterTest = ModuleTest;

TEST_F(DumpJsonWriterTest, WritesTheDecodersTreeAsValidJson) {
  Interface* iface = AddInterface();
  iface->SetName("quote \" backslash \\ tab \t byte \xFF");
  for (int itemType : {1, 4, 9, 13}) iface->AddNewMember(itemType);
  Bytes bytes = SaveToBytes([&](ZelFileSaver* saver) { group_->Save(*saver); });
  // Damage at the end, so that the tree closes from deep inside.
  bytes.push_back('\x01');

  RecordingSink recorded;
  Bytes copy = bytes;
  DecodeResult result = DecodeStream(copy, recorded, false);
  ASSERT_TRUE(result.damaged);

  std::ostringstream out;
  DumpJsonWriter writer(out, true);
  DecodeStream(bytes, writer, false);
  std::string json = out.str();
  JsonReader::Value document = JsonReader(json).ReadDocument();
  EXPECT_EQ(Member(document, "dumpFormat").scalar, "1");
  EXPECT_EQ(Member(document, "kind").scalar, "channel-group");
  EXPECT_EQ(Member(document, "size").scalar, std::to_string(bytes.size()));
  EXPECT_EQ(Member(document, "damaged").scalar, "true");
  ExpectSameTree(recorded.roots, ToNodes(Member(document, "items")), "");
  EXPECT_NE(json.find("\\\\x09"), std::string::npos)
      << "names stay in their escaped, printable form";
}

TEST_F(DumpJsonWriterTest, WithoutOffsetsEveryOffsetIsNull) {
  Bytes bytes = SaveToBytes([&](ZelFileSaver* saver) { group_->Save(*saver); });
  std::ostringstream out;
  DumpJsonWriter writer(out, false);
  DecodeStream(bytes, writer, false);
  std::string json = out.str();
  JsonReader::Value document = JsonReader(json).ReadDocument();
  std::vector<Node> nodes = ToNodes(Member(document, "items"));
  ASSERT_FALSE(nodes.empty());
  std::vector<const std::vector<Node>*> levels = {&nodes};
  while (!levels.empty()) {
    const std::vector<Node>* level = levels.back();
    levels.pop_back();
    for (const Node& node : *level) {
      EXPECT_EQ(node.offset, "null") << node.what;
      levels.push_back(&node.children);
    }
  }
}

}  // namespace
