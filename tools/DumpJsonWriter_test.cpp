/*
 * Checks the JSON writer against the decoder itself. One test decodes the same bytes twice, into a
 * recording sink and into the writer, parses the JSON back into the same Node type and compares
 * the two trees. The other walks the parsed tree to see that offsets are left out. Both send the
 * document through ReadDocument, which also validates it against the schema.
 */
#include "tools/DumpJsonWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "interfacecreation/InterfaceMember.h"
#include "testing/ModuleTest.h"
#include "tools/JsonSchemaCheck.h"
#include "tools/StreamDecoder.h"

namespace {

// The tree as the decoder gave it, and as read back from the JSON.
struct Node {
  std::string offset;  // as text, "null" when left out
  std::string tag, size, what, value, text, damage;
  std::vector<Node> children;
};

// Builds the expected tree, spelling absent values as "null" just as ToNodes reads them back, so
// that the two sides compare as plain strings.
class RecordingSink : public DumpSink {
 public:
  void Begin(StreamKind, uint64_t) override {}
  void Item(int depth, const DumpItem& item) override {
    std::vector<Node>* level = &roots;
    // Depth 2 leads to the last root, then to that root's last child, whose children take the
    // node. This relies on an item being at most one level deeper than the one before it;
    // otherwise back() would be called on an empty vector.
    for (int d = 0; d < depth; ++d) level = &level->back().children;
    Node node;
    node.offset = std::to_string(item.offset);
    node.tag = item.tag.empty() ? "null" : item.tag;
    node.size = item.size < 0 ? "null" : std::to_string(item.size);
    node.what = item.what;
    node.value = item.typed.Write();
    node.text = item.value.empty() ? "null" : item.value;
    node.damage = item.damage ? "true" : "false";
    level->push_back(node);
  }
  void End(bool) override {}

  std::vector<Node> roots;
};

// A missing key fails the test but does not stop it. The null value returned then is static
// because the caller receives a reference.
const JsonValue& Member(const JsonValue& object, const std::string& key) {
  const JsonValue* value = object.Find(key);
  if (value == nullptr) {
    ADD_FAILURE() << "no member " << key;
    static const JsonValue kNone;
    return kNone;
  }
  return *value;
}

// Strings as their bytes, everything else as JSON text.
std::string Scalar(const JsonValue& value) {
  return value.GetType() == JsonValue::Type::kString ? value.GetString()
                                                     : value.Write();
}

std::vector<Node> ToNodes(const JsonValue& array) {
  std::vector<Node> nodes;
  for (const JsonValue& item : array.GetElements()) {
    // The seven scalar keys and "children". Counting them also catches a key the writer adds,
    // which the lookups below would not notice.
    EXPECT_EQ(item.GetMembers().size(), 8u) << "every item has the same keys";
    Node node;
    node.offset = Scalar(Member(item, "offset"));
    node.tag = Scalar(Member(item, "tag"));
    node.size = Scalar(Member(item, "size"));
    node.what = Scalar(Member(item, "what"));
    // Compared as JSON text, not through Scalar, so that the number 5 and the string "5" stay
    // different.
    node.value = Member(item, "value").Write();
    node.text = Scalar(Member(item, "text"));
    node.damage = Scalar(Member(item, "damage"));
    node.children = ToNodes(Member(item, "children"));
    nodes.push_back(node);
  }
  return nodes;
}

// The document, which must also conform to the schema docs/ publishes.
JsonValue ReadDocument(const std::string& json) {
  JsonValue document;
  std::string error;
  EXPECT_TRUE(JsonValue::Parse(json, &document, &error)) << error;
  std::ifstream file(BRINDLE_DOCS_DIR "/dump.schema.json");
  std::string schemaText((std::istreambuf_iterator<char>(file)),
                         std::istreambuf_iterator<char>());
  JsonSchemaCheck schema;
  EXPECT_TRUE(schema.Load(schemaText, &error)) << error;
  std::vector<std::string> problems = schema.Validate(document);
  // The message is evaluated only when the expectation fails, so problems[0] is read only when
  // there is a problem.
  EXPECT_TRUE(problems.empty()) << problems[0];
  return document;
}

void ExpectSameTree(const std::vector<Node>& expected,
                    const std::vector<Node>& actual, const std::string& path) {
  // Returns from this call on a mismatch, which keeps actual[i] below within bounds; the callers
  // go on with the siblings.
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
    EXPECT_EQ(a.text, e.text) << here;
    EXPECT_EQ(a.damage, e.damage) << here;
    ExpectSameTree(e.children, a.children, here);
  }
}

using DumpJsonWriterTest = ModuleTest;

TEST_F(DumpJsonWriterTest, WritesTheDecodersTreeAsValidJson) {
  Interface* iface = AddInterface();
  // A name with characters JSON must escape, plus a byte that is not valid UTF-8.
  iface->SetName("quote \" backslash \\ tab \t byte \xFF");
  for (int itemType : {1, 4, 9, 13}) iface->AddNewMember(itemType);
  Bytes bytes = SaveToBytes([&](ZelFileSaver* saver) { group_->Save(*saver); });
  // Damage at the end, so that the tree closes from deep inside.
  bytes.push_back('\x01');

  RecordingSink recorded;
  // Each decode gets its own buffer, so the second starts from the saved bytes whatever the first
  // does to its copy.
  Bytes copy = bytes;
  DecodeResult result = DecodeStream(copy, recorded, false);
  ASSERT_TRUE(result.damaged);

  std::ostringstream out;
  DumpJsonWriter writer(out, true);
  DecodeStream(bytes, writer, false);
  std::string json = out.str();
  JsonValue document = ReadDocument(json);
  EXPECT_EQ(Member(document, "dumpFormat"), JsonValue::Integer(2));
  EXPECT_EQ(Member(document, "kind").GetString(), "channel-group");
  EXPECT_EQ(Member(document, "size"),
            JsonValue::Integer(static_cast<int64_t>(bytes.size())));
  EXPECT_EQ(Member(document, "damaged"), JsonValue::Bool(true));
  ExpectSameTree(recorded.roots, ToNodes(Member(document, "items")), "");
  EXPECT_NE(json.find("\\\\x09"), std::string::npos)
      << "the text form keeps names escaped and printable";
  EXPECT_NE(json.find("\"value\": \"quote \\\" backslash \\\\ tab \\u0009 "
                      "byte \\u00FF\""),
            std::string::npos)
      << "a typed text is the name's bytes";
}

TEST_F(DumpJsonWriterTest, WithoutOffsetsEveryOffsetIsNull) {
  Bytes bytes = SaveToBytes([&](ZelFileSaver* saver) { group_->Save(*saver); });
  std::ostringstream out;
  DumpJsonWriter writer(out, false);
  DecodeStream(bytes, writer, false);
  std::string json = out.str();
  JsonValue document = ReadDocument(json);
  std::vector<Node> nodes = ToNodes(Member(document, "items"));
  // Without this check an empty document would pass, since the loop would have nothing to look at.
  ASSERT_FALSE(nodes.empty());
  // A work list of sibling lists still to visit. The pointers stay valid because nodes is not
  // changed during the walk.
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
