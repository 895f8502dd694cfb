// The worked examples of the format documents hold: each byte listing
// marked `<!-- bytes: NAME -->` in docs/ is what the module writes for the
// example the text describes, and reads back as the text says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "brindle/HostChannelTypes.h"
#include "brindle/InterfaceRegistry.h"
#include "brindle/Zel_TextChannel.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/ItemTypes.h"
#include "testing/ModuleTest.h"
#include "testing/StreamBuilder.h"

namespace {

std::string ReadDocument(const char* name) {
  std::ifstream in(std::string(BRINDLE_DOCS_DIR) + "/" + name);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

// The bytes of the listing after `<!-- bytes: NAME -->`: the fenced block
// that follows it, each line hex bytes separated by single spaces, then,
// after two or more spaces, what they are.
Bytes DocumentedBytes(const char* document, const char* name) {
  const std::string text = ReadDocument(document);
  const std::string marker = std::string("<!-- bytes: ") + name + " -->";
  size_t at = text.find(marker);
  if (at == std::string::npos) {
    ADD_FAILURE() << document << " has no listing " << marker;
    return {};
  }
  at = text.find("```", at);
  at = text.find('\n', at) + 1;
  const size_t end = text.find("```", at);
  std::istringstream lines(text.substr(at, end - at));
  Bytes bytes;
  for (std::string line; std::getline(lines, line);) {
    const std::string hex = line.substr(0, line.find("  "));
    std::istringstream tokens(hex);
    for (std::string token; tokens >> token;) {
      if (token.size() != 2 || !std::isxdigit(token[0]) ||
          !std::isxdigit(token[1])) {
        ADD_FAILURE() << name << ": not a hex byte: \"" << token
                      << "\" in: " << line;
        return {};
      }
      bytes.push_back(static_cast<char>(std::stoi(token, nullptr, 16)));
    }
  }
  return bytes;
}

// The bytes as a listing, 16 a line, for a failure message.
std::string AsListing(const Bytes& bytes) {
  std::string listing;
  char hex[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(hex, sizeof(hex), "%02X",
                  static_cast<unsigned char>(bytes[i]));
    listing += hex;
    listing += (i % 16 == 15 || i + 1 == bytes.size()) ? "\n" : " ";
  }
  return listing;
}

// The first block item with the tag: the tag, its size and its data.
Bytes BlockItem(const Bytes& stream, const char* tag) {
  auto at = std::search(stream.begin(), stream.end(), tag, tag + 4);
  if (stream.end() - at < 12) return {};
  uint64_t size = 0;
  for (int i = 0; i < 8; ++i) {
    size |= uint64_t{static_cast<unsigned char>(at[4 + i])} << (8 * i);
  }
  if (static_cast<uint64_t>(stream.end() - at - 12) < size) return {};
  return Bytes(at, at + 12 + static_cast<std::ptrdiff_t>(size));
}

class DocumentedLayoutsTest : public ModuleTest {
 protected:
  int IndexOf(TestClassInstance& instance) {
    return registry()
        ->GetClassInstanceEntry(instance.GetInstanceNr(-1))
        ->instanceIndex;
  }
};

// The stream format's example: a marker, a tagged integer, a marker and a
// block holding a text field.
TEST_F(DocumentedLayoutsTest, StreamItemsAreTagsBlocksAndMarkers) {
  const char field[4] = {'a', 'b', 0, 0};
  const Bytes bytes = SaveToBytes([&](ZelFileSaver* s) {
    s->SaveTag("ICIT");
    s->SaveTaggedInt32("IINR", 7);
    s->SaveTag("IIEM");
    s->SaveBlockSize(sizeof(field));
    s->SaveDataToFile(field, sizeof(field));
  });
  EXPECT_EQ(bytes, DocumentedBytes("stream-format.md", "stream-example"))
      << AsListing(bytes);
}

// Names: a member's name keeps the tail of the longer name it replaced; a
// combination's name field is zeros after the text.
TEST_F(DocumentedLayoutsTest, NameFieldsKeepWhatTheirSettersLeave) {
  Interface* shape = AddInterface();
  shape->AddNewMember(kItemValuePerInstance)->SetName("Size");
  InterfaceCombination* box = AddCombinationHolding(shape);
  box->SetName("Box");

  const Bytes memberName = BlockItem(
      SaveToBytes([&](ZelFileSaver* s) { shape->SaveInterface(s); }), "IIIN");
  EXPECT_EQ(memberName, DocumentedBytes("module-format.md", "member-name"))
      << AsListing(memberName);
  const Bytes boxName = BlockItem(
      SaveToBytes([&](ZelFileSaver* s) { box->SaveInterfaceComb(s); }), "IIIN");
  EXPECT_EQ(boxName, DocumentedBytes("module-format.md", "combination-name"))
      << AsListing(boxName);
}

// A channel member whose default holds a Data channel and whose value in a
// class instance was given a text channel: the signature names the Data
// type, the value's data form the text type, and the channel data that
// follows is the text channel's, read by the channel the data form made.
TEST_F(DocumentedLayoutsTest, ChannelDataFollowsTheInstancesOwnType) {
  Interface* shape = AddInterface();
  InterfaceMember* look = shape->AddNewMember(kItemChannelPerInstance);
  look->SetName("Look");
  static_cast<IItemChannel*>(look->GetInternalInstance())
      ->SetChannelType(kDataChannelTypeGuid, -1);
  InterfaceCombination* box = AddCombinationHolding(shape);
  TestClassInstance saved;
  saved.SetInstanceNr(box->CreateInstance(&saved));
  auto* value = static_cast<IItemChannel*>(
      box->GetInstanceInterfaceMember(shape->GetUniqueId(), IndexOf(saved), 0));
  value->SetChannelType(kTextChannelTypeGuid, -1);
  static_cast<Zel_TextChannel*>(value->GetChannel())->SetText("hi");

  const Bytes bytes = SaveToBytes([&](ZelFileSaver* s) {
    box->SaveInstanceWithSignatures(s, IndexOf(saved));
  });
  const Bytes head = StreamBuilder()
                         .Int32("ICIC", 1)
                         .Guid("ICTD", shape->GetInterfaceDef().interfaceGuid)
                         .bytes();
  ASSERT_GT(bytes.size(), head.size());
  ASSERT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
  const Bytes position(bytes.begin() + static_cast<std::ptrdiff_t>(head.size()),
                       bytes.end());
  EXPECT_EQ(position,
            DocumentedBytes("module-format.md", "channel-member-position"))
      << AsListing(position);

  TestClassInstance loaded;
  loaded.SetInstanceNr(box->CreateInstance(&loaded));
  BytesLoader loader(bytes);
  EXPECT_TRUE(box->LoadInstanceWithSignatures(loader.get(), &loaded, group_));
  EXPECT_EQ(loader.remaining(), 0u);
  auto* copy = static_cast<IItemChannel*>(box->GetInstanceInterfaceMember(
      shape->GetUniqueId(), IndexOf(loaded), 0));
  EXPECT_EQ(copy->GetChannelTypeGuid(), kTextChannelTypeGuid);
  auto* text = dynamic_cast<Zel_TextChannel*>(copy->GetChannel());
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->GetText(), "hi");
}

}  // namespace
