/*
 * Prints a tagged stream as indented text lines that carry each item's offset, and tells whether
 * damage was met. Dumper.Run picks a walk by the first tag; the walks read items in stream order
 * through small typed readers that consume an item and print it. Layouts gathered from the
 * definitions tell the later channel-data pass which members hold channels and of what type. The
 * walks share one loader position, an indent depth and a damage flag that is set but not cleared.
 * RunDump wraps this for a file and turns the result into an exit code.
 */
#include "tools/StreamDump.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "brindle/GuidText.h"
#include "brindle/HostChannelTypes.h"
#include "brindle/Platform.h"
#include "brindle/ZelFileLoader.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/ItemTypes.h"
#include "interfacecreation/MemberInstance.h"
#include "tools/Describe.h"

namespace {

using Bytes = std::vector<char>;

// Channels may hold channels (channel members); deeper nesting than this is
// shown as raw items.
constexpr int kMaxChannelDepth = 8;

// What the decoder keeps of a member to decode its values and channel data.
struct MemberLayout {
  // Stays false for an empty slot and for a function member left out of a signature, so such a
  // member still keeps its index.
  bool present = false;
  int classType = -1;
  // Read from the signature first, then set from the value's own data, which is decoded after it.
  GUID channelType = {};  // channel members only
};
using Layout = std::vector<MemberLayout>;

struct CombinationLayout {
  std::vector<Layout> positions;  // per position, its template's members
};

struct ChannelLayout {
  // Indexed as in the stream: an empty position keeps an empty layout, so the channel-data pass
  // can look entries up by the same number.
  std::vector<Layout> interfaces;
  std::vector<CombinationLayout> combinations;
};

// The cast matters, as isupper and isdigit are undefined for negative char values. Digits count
// because tags such as ICI2 contain them.
bool IsTagByte(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return std::isupper(u) || std::isdigit(u);
}

std::string Quoted(const char* tag) { return "\"" + std::string(tag) + "\""; }

// Shows the first `most` bytes and adds dots when there are more: 20 bytes with a limit of 16 give
// 16 pairs and " ...". The buffer just fits a space, two digits and the terminator, which is why
// each byte is made unsigned before it is formatted.
std::string Hex(const char* bytes, size_t size, size_t most) {
  std::string out;
  char text[4];
  for (size_t i = 0; i < size && i < most; ++i) {
    std::snprintf(text, sizeof(text), "%s%02X", i == 0 ? "" : " ",
                  static_cast<unsigned char>(bytes[i]));
    out += text;
  }
  if (size > most) out += " ...";
  return out;
}

// The caller must have checked the size, as Expect does. Copying avoids reading a T in place from
// a buffer that need not be aligned for it.
template <typename T>
T FromBytes(const Bytes& bytes) {
  T value;
  std::memcpy(&value, bytes.data(), sizeof(T));
  return value;
}

class Dumper {
 public:
  explicit Dumper(std::ostream& out) : out_(out) {}

  // Serves one stream per Dumper, since damaged_ is not cleared here. The loader is local, so in_
  // is valid only during this call. A start with none of the three tags counts as damage, but its
  // items are still listed.
  bool Run(Bytes& bytes) {
    ZelFileLoader loader;
    loader.SetBuffer(bytes.data(), static_cast<int>(bytes.size()), false);
    in_ = &loader;
    Line(0, "stream of " + std::to_string(bytes.size()) + " bytes");
    Indent indent(*this);
    if (NextIsTag("ZCGF")) {
      DumpGroup();
    } else if (NextIsTag("ICIC") || NextIsTag("ICNS")) {
      DumpClassInstances();
    } else {
      Damage("not a channel-group stream; its items:");
      Indent inner(*this);
      DumpRaw();
    }
    // Whatever a walk gave up on or did not reach is listed here and makes the stream damaged.
    Leftover();
    in_ = nullptr;
    return !damaged_;
  }

 private:
  // Raises the depth for its scope, so the early returns and continues in the walks put it back.
  // It has to be a named variable: a temporary would end at once and indent nothing.
  struct Indent {
    explicit Indent(Dumper& dumper) : dumper_(dumper) { ++dumper_.depth_; }
    ~Indent() { --dumper_.depth_; }
    Dumper& dumper_;
  };

  // Gives the place in the whole stream, also inside a channel's block: with base_ at 200 and 12
  // bytes read there, it is 212.
  uint64_t Offset() const { return base_ + in_->GetBufferPosition(); }
  uint64_t Remaining() const { return in_->GetRemainingBytes(); }

  void Line(uint64_t offset, const std::string& text) {
    char prefix[24];
    std::snprintf(prefix, sizeof(prefix), "%08llX  ",
                  static_cast<unsigned long long>(offset));
    out_ << prefix << std::string(static_cast<size_t>(depth_) * 2, ' ') << text
         << "\n";
  }

  // Reports at the current position and consumes nothing. Where the mark belongs at the tag of an
  // item already read, Expect and DumpNumbers set damaged_ and print the line themselves.
  void Damage(const std::string& text) {
    damaged_ = true;
    Line(Offset(), "! " + text);
  }

  // The length is tested first, so that the compare stays within the data.
  bool NextIsTag(const char* tag) const {
    return Remaining() >= 4 && std::memcmp(in_->GetTagData(), tag, 4) == 0;
  }

  bool NextIsAnyTag() const {
    if (Remaining() < 4) return false;
    const char* next = in_->GetTagData();
    return IsTagByte(next[0]) && IsTagByte(next[1]) && IsTagByte(next[2]) &&
           IsTagByte(next[3]);
  }

  std::string DescribeNext() const {
    if (Remaining() == 0) return "the end of the data";
    if (NextIsAnyTag()) {
      return "tag " + Quoted(std::string(in_->GetTagData(), 4).c_str());
    }
    return "bytes " + Hex(in_->GetTagData(), Remaining(), 8);
  }

  // Consumes the tag when it is next, remembering where its item starts.
  bool Take(const char* tag) {
    // Set before the tag is tried, so it moves on a miss too. A caller that takes further items
    // before it prints must copy it first.
    start_ = Offset();
    return in_->GetInfoIfTag(tag);
  }

  // Reads the block after a tag just taken.
  bool TakeBlock(Bytes* bytes) {
    // A size below zero means that no whole block follows; this is settled before the buffer is
    // given its size.
    int64_t size = in_->PeekBlockSize();
    if (size < 0) {
      in_->CopyTagDataToPointer(nullptr, 0);
      Damage("a block is cut short: the stream ends here");
      return false;
    }
    bytes->assign(static_cast<size_t>(size), 0);
    in_->CopyTagDataToPointer(bytes->data(), bytes->size());
    return true;
  }

  // A tagged block of the expected size, printed as "TAG" label: value.
  std::optional<Bytes> Expect(const char* tag, const std::string& label,
                              size_t size) {
    // Three outcomes share nullopt: an absent tag, which is left to the caller to judge, a cut
    // block, and a block of another size. The last is consumed and marked at its tag, so decoding
    // resumes at the next item. When bytes are returned, start_ is the tag's offset, ready for
    // Line.
    if (!Take(tag)) return std::nullopt;
    uint64_t start = start_;
    Bytes bytes;
    if (!TakeBlock(&bytes)) return std::nullopt;
    if (bytes.size() != size) {
      damaged_ = true;
      Line(start, "! " + Quoted(tag) + " " + label + ": block of " +
                      std::to_string(bytes.size()) + " bytes, expected " +
                      std::to_string(size) + ": " +
                      Hex(bytes.data(), bytes.size(), 16));
      return std::nullopt;
    }
    start_ = start;
    return bytes;
  }

  // The describe argument can be a plain function or a lambda without captures. It is called with
  // whatever number the stream holds, so it must cope with values that have no name.
  std::optional<int32_t> Int(const char* tag, const std::string& label,
                             std::string (*describe)(int) = nullptr) {
    std::optional<Bytes> bytes = Expect(tag, label, 4);
    if (!bytes) return std::nullopt;
    int32_t value = FromBytes<int32_t>(*bytes);
    std::string text = Quoted(tag) + " " + label + ": " + std::to_string(value);
    if (describe != nullptr) text += " (" + describe(value) + ")";
    Line(start_, text);
    return value;
  }

  std::optional<bool> Bool(const char* tag, const std::string& label) {
    std::optional<Bytes> bytes = Expect(tag, label, 1);
    if (!bytes) return std::nullopt;
    // Each byte but 0 is true, and one above 1 is shown as well: 2 prints as true (byte 2).
    unsigned char byte = static_cast<unsigned char>((*bytes)[0]);
    std::string text =
        Quoted(tag) + " " + label + ": " + (byte != 0 ? "true" : "false");
    if (byte > 1) text += " (byte " + std::to_string(byte) + ")";
    Line(start_, text);
    return byte != 0;
  }

  std::optional<GUID> Guid(const char* tag, const std::string& label) {
    std::optional<Bytes> bytes = Expect(tag, label, 16);
    if (!bytes) return std::nullopt;
    GUID guid = FromBytes<GUID>(*bytes);
    Line(start_, Quoted(tag) + " " + label + ": " + GuidToString(guid));
    return guid;
  }

  // The block must have exactly fieldSize bytes, however short the text inside it is; the callers
  // pass 79, 80 or 99 depending on the field.
  bool Text(const char* tag, const std::string& label, size_t fieldSize) {
    std::optional<Bytes> bytes = Expect(tag, label, fieldSize);
    if (!bytes) return false;
    Line(start_, Quoted(tag) + " " + label + ": " +
                     QuoteText(bytes->data(), bytes->size()));
    return true;
  }

  void Float(const char* tag, const std::string& label) {
    std::optional<Bytes> bytes = Expect(tag, label, 4);
    if (!bytes) return;
    Line(start_, Quoted(tag) + " " + label + ": " +
                     FormatNumber(FromBytes<float>(*bytes)));
  }

  bool Marker(const char* tag, const std::string& label) {
    if (!Take(tag)) return false;
    Line(start_, Quoted(tag) + " " + label);
    return true;
  }

  // A count from the stream, never more than the remaining bytes can hold
  // (every entry takes at least a 4-byte tag).
  int Count(std::optional<int32_t> count) {
    // With 40 bytes left at most 10 entries fit, so a count of 1000 is marked as damage and
    // becomes 10. Callers size their layouts and loops with the result, so this bounds both. An
    // absent or negative count gives 0.
    if (!count || *count < 0) return 0;
    uint64_t most = Remaining() / 4;
    if (static_cast<uint64_t>(*count) > most) {
      Damage("count larger than the data; only " + std::to_string(most) +
             " entries can follow");
      return static_cast<int>(most);
    }
    return *count;
  }

  void Missing(const char* tag) {
    Damage(Quoted(tag) + " missing; found " + DescribeNext());
  }

  void Unexpected(const std::string& where) {
    Damage(where + ": unexpected " + DescribeNext());
  }

  // Items without a known layout: tags, blocks and raw bytes, up to the end
  // of the data or up to the stop tag.
  void DumpRaw(const char* stopTag = nullptr) {
    // Each round consumes at least one byte, so the loop ends even on data that makes no sense.
    while (Remaining() > 0 && !(stopTag != nullptr && NextIsTag(stopTag))) {
      uint64_t start = Offset();
      if (NextIsAnyTag()) {
        std::string tag(in_->GetTagData(), 4);
        in_->AddBufferPos(4);
        int64_t size = in_->PeekBlockSize();
        // A tag followed by a size that fits is taken for a block, one without for a marker; with
        // no known layout nothing else tells the two apart.
        if (size >= 0) {
          Bytes bytes(static_cast<size_t>(size), 0);
          in_->CopyTagDataToPointer(bytes.data(), bytes.size());
          Line(start, Quoted(tag.c_str()) + " block of " +
                          std::to_string(size) +
                          " bytes: " + Hex(bytes.data(), bytes.size(), 16));
        } else {
          Line(start, Quoted(tag.c_str()) + " marker");
        }
        continue;
      }
      size_t count = 0;
      const char* bytes = in_->GetTagData();
      // Takes at least one byte and ends the line after 16 or before the next tag, so 20 untagged
      // bytes give lines of 16 and 4. A stop tag ends it too, provided it is made of capitals and
      // digits, as ENDL is. The pointer is fetched before the position moves, as it must show the
      // first of these bytes.
      do {
        in_->AddBufferPos(1);
        ++count;
      } while (count < 16 && Remaining() > 0 && !NextIsAnyTag());
      Line(start, "raw " + std::to_string(count) +
                      (count == 1 ? " byte: " : " bytes: ") +
                      Hex(bytes, count, 16));
    }
  }

  void Leftover() {
    if (Remaining() == 0) return;
    Damage(std::to_string(Remaining()) + " bytes not read by any reader:");
    Indent indent(*this);
    DumpRaw();
  }

  // Decodes bytes of their own (a channel's block) with a fresh loader, so
  // that nothing inside can read past them.
  template <typename Decode>
  void InRegion(Bytes& bytes, uint64_t base, Decode decode) {
    // Both in_ and base_ are swapped for the call and put back after it, so regions can nest.
    // Leftover runs before they are put back: bytes of the block that decode left unread are
    // damage, listed at their own offsets. The vector must live until this returns.
    ZelFileLoader loader;
    loader.SetBuffer(bytes.data(), static_cast<int>(bytes.size()), false);
    ZelFileLoader* outer = in_;
    uint64_t outerBase = base_;
    in_ = &loader;
    base_ = base;
    decode();
    Leftover();
    in_ = outer;
    base_ = outerBase;
  }

  // ---- The channel-group file.

  void DumpGroup() {
    // The group writer always writes its whole head; a missing part means
    // the file was cut or damaged, although the loader takes defaults.
    if (!Int("ZCGF", "channel-group file, version")) Missing("ZCGF");
    // An absent part is marked and the next one is tried from the same place, since a reader that
    // does not find its tag consumes nothing.
    if (!Guid("CGGU", "unique group GUID")) Missing("CGGU");
    if (!Int("CGPN", "pool number")) Missing("CGPN");
    if (!Text("CGPL", "pool name", 80)) Missing("CGPL");
    std::optional<int32_t> channels = Int("CGCC", "channel count");
    if (!channels) Missing("CGCC");
    // Without a count no channel is read, and Leftover lists what remains.
    int count = Count(channels);
    for (int i = 0; i < count; ++i) {
      std::string position = "channel " + std::to_string(i);
      if (Marker("CGNO", position + ": empty position")) continue;
      std::optional<GUID> type = Guid("CGCH", position + ", type");
      if (!type) {
        // Without its type the channel's data cannot be decoded, so the walk ends here and the
        // rest goes to Leftover.
        Unexpected(position);
        return;
      }
      Indent indent(*this);
      if (!Take("CGCD")) {
        Unexpected(position + " data");
        return;
      }
      uint64_t start = start_;
      Bytes data;
      if (!TakeBlock(&data)) return;
      Line(start, "\"CGCD\" channel data, " + std::to_string(data.size()) +
                      " bytes, " + ChannelTypeName(*type) + " channel");
      Indent inner(*this);
      // The block is consumed by now, so its data began its own length before the current offset:
      // at 300 after a block of 100 bytes, the region starts at 200.
      uint64_t base = Offset() - data.size();
      InRegion(data, base, [&] { DumpChannel(*type); });
    }
  }

  // ---- Channels: the base data, then the type's own.

  void DumpChannel(const GUID& type) {
    if (!Int("ZCHN", "channel base, version")) {
      Line(Offset(), "(no channel base data)");
    }
    Text("ZCNM", "channel name", 80);
    Int("ZCIT", "channel interface type");
    // The outermost channel enters with 0, so eight levels are decoded and a ninth is marked and
    // listed raw. This bounds the recursion, which otherwise would go as deep as the channel
    // members in the stream nest.
    if (channelDepth_ >= kMaxChannelDepth) {
      Damage("channels nested too deep; the rest shown raw");
      DumpRaw();
      return;
    }
    ++channelDepth_;
    if (type == kInterfaceCreationTypeGuid) {
      DumpInterfaceCreation();
    } else if (type == kTextChannelTypeGuid) {
      if (Take("ZTXT")) {
        uint64_t start = start_;
        Bytes text;
        if (TakeBlock(&text)) {
          Line(start, "\"ZTXT\" text: " + QuoteText(text.data(), text.size()));
        }
      }
    } else if (type == kDataChannelTypeGuid) {
      int count = Count(Int("ZDNC", "number count"));
      DumpNumbers(count);
    } else if (type == kSkipMarkerChannelTypeGuid) {
      Int("ZSKP", "payload");
    } else if (type != kSkipDataChannelTypeGuid) {
      // Not damage: the type is merely one with no reader here. A skip-data channel takes no
      // branch at all, as nothing is read for it beyond the base data.
      Line(Offset(), "(the channel's own data has no known layout)");
      DumpRaw();
    }
    --channelDepth_;
  }

  void DumpNumbers(int count) {
    if (!Take("ZDNV")) return;
    uint64_t start = start_;
    Bytes bytes;
    if (!TakeBlock(&bytes)) return;
    std::string text = "\"ZDNV\" numbers:";
    // The numbers shown come from the block, not from the count, and stop after 32. A count of 3
    // asks for 12 bytes; if the block has 16, four numbers are shown and the line is marked as
    // damage.
    size_t numbers = bytes.size() / 4;
    for (size_t i = 0; i < numbers && i < 32; ++i) {
      float number;
      std::memcpy(&number, bytes.data() + 4 * i, 4);
      text += " " + FormatNumber(number);
    }
    if (numbers > 32) text += " ...";
    if (bytes.size() != static_cast<size_t>(count) * 4) {
      damaged_ = true;
      text = "! " + text + " (block of " + std::to_string(bytes.size()) +
             " bytes for " + std::to_string(count) + " numbers)";
    }
    Line(start, text);
  }

  // ---- The InterfaceCreation channel.

  void DumpInterfaceCreation() {
    // The definitions of interfaces and then combinations come first and fill the layout. The same
    // positions then follow again with their channel data, which can be decoded only with the
    // types kept from the first pass, so the passes cannot be swapped or split.
    ChannelLayout layout;
    Guid("INID", "InterfaceCreation channel GUID");
    int interfaces = Count(Int("ICIC", "interface count"));
    layout.interfaces.resize(static_cast<size_t>(interfaces));
    for (int i = 0; i < interfaces; ++i) {
      std::string name = "interface " + std::to_string(i);
      if (Marker("ICIT", name + ": definition")) {
        Indent indent(*this);
        layout.interfaces[static_cast<size_t>(i)] = DumpInterfaceDefinition();
      } else if (!Marker("ICNO", name + ": empty position")) {
        Unexpected(name);
      }
    }
    int combinations = Count(Int("ICCC", "combination count"));
    layout.combinations.resize(static_cast<size_t>(combinations));
    for (int j = 0; j < combinations; ++j) {
      std::string name = "combination " + std::to_string(j);
      if (Marker("ICI2", name + ": definition")) {
        Indent indent(*this);
        layout.combinations[static_cast<size_t>(j)] =
            DumpCombinationDefinition();
      } else if (!Marker("ICN2", name + ": empty position")) {
        Unexpected(name);
      }
    }
    // ICI2 carries a 4-byte count here, while above and below it is a bare marker; only its place
    // in the stream tells which is meant. Without this count the number of interfaces from the
    // first pass is used.
    std::optional<int32_t> again =
        Int("ICI2", "interface count of the channel-data pass");
    int channelData = again ? Count(again) : interfaces;
    for (int i = 0; i < channelData; ++i) {
      std::string name = "interface " + std::to_string(i);
      if (Marker("ICIT", name + ": channel data")) {
        Indent indent(*this);
        // The second count is stored on its own and can exceed the first; there is then no layout
        // to read the entry with.
        if (static_cast<size_t>(i) < layout.interfaces.size()) {
          DumpInterfaceChannelData(layout.interfaces[static_cast<size_t>(i)]);
        }
      } else if (!Marker("ICNO", name + ": empty position")) {
        Unexpected(name + " channel data (loading stops here)");
        // Ends the whole pass, combinations included, whereas the definition loops mark a bad
        // entry and try the next.
        return;
      }
    }
    for (int j = 0; j < combinations; ++j) {
      std::string name = "combination " + std::to_string(j);
      if (Marker("ICI2", name + ": channel data")) {
        Indent indent(*this);
        DumpCombinationChannelData(layout.combinations[static_cast<size_t>(j)]);
      } else if (!Marker("ICN2", name + ": empty position")) {
        Unexpected(name + " channel data");
      }
    }
  }

  Layout DumpInterfaceDefinition() {
    Guid("INID", "interface GUID");
    Bool("INPI", "private");
    Text("ININ", "interface name", 80);
    int members = Count(Int("INIC", "member count"));
    Layout layout(static_cast<size_t>(members));
    for (int m = 0; m < members; ++m) {
      std::string name = "member " + std::to_string(m);
      if (Marker("INIT", name)) {
        Indent indent(*this);
        MemberLayout& member = layout[static_cast<size_t>(m)];
        // Has to be assigned before the default is read: DumpValueData needs the class type and
        // may then replace channelType with the type the default names.
        member = DumpMemberSignature();
        Line(Offset(),
             "default value (" + ClassTypeName(member.classType) + "):");
        Indent inner(*this);
        DumpValueData(member.classType, &member.channelType);
      } else if (!Marker("INNO", name + ": empty slot")) {
        Unexpected(name);
      }
    }
    return layout;
  }

  MemberLayout DumpMemberSignature() {
    MemberLayout member;
    member.present = true;
    Bool("IIPM", "private member");
    Int("IIIT", "item type", [](int type) { return ItemTypeName(type); });
    Int("IIET", "environment type", [](int type) { return EnvTypeName(type); });
    // Must be known before the signature of the value is read, because the fields there depend on
    // it.
    std::optional<int32_t> classType =
        Int("IICT", "class type", [](int type) { return ClassTypeName(type); });
    if (classType) member.classType = *classType;
    Text("IIIN", "member name", 79);
    if (Marker("IIIS", "signature of its value:")) {
      Indent indent(*this);
      DumpValueSignature(member.classType, &member.channelType);
    }
    return member;
  }

  void DumpValueSignature(int classType, GUID* channelType) {
    // Relies on the function and channel class types being the two ends of the range. A number
    // outside it has no value signature, so nothing is consumed.
    if (classType < kClassTypeFunction || classType > kClassTypeChannel) {
      return;
    }
    // Text, value, vector and matrix members have this flag alone; a function or a channel adds a
    // GUID, under the same tag in both cases.
    Bool("IIOM", "overloaded");
    if (classType == kClassTypeFunction) {
      Guid("IIIT", "function GUID");
    } else if (classType == kClassTypeChannel) {
      std::optional<GUID> type = Guid("IIIT", "channel type");
      if (type) *channelType = *type;
    }
  }

  // One value object's data form, by its class type.
  void DumpValueData(int classType, GUID* channelType) {
    if (classType < kClassTypeFunction || classType > kClassTypeChannel) {
      Line(Offset(), "(no value object for class type " +
                         std::to_string(classType) + ")");
      return;
    }
    Bool("IIOM", "overloaded");
    switch (classType) {
      case kClassTypeFunction:
        DumpFunctionData();
        break;
      case kClassTypeText:
        // Looks ahead without consuming, because DumpChannel reads ZCHN itself. When another tag
        // follows, nothing more is read for the text value.
        if (NextIsTag("ZCHN")) {
          Line(Offset(), "text channel:");
          Indent indent(*this);
          DumpChannel(kTextChannelTypeGuid);
        }
        break;
      case kClassTypeValue:
        Float("IIVE", "value");
        break;
      case kClassTypeVector:
        DumpVector();
        break;
      case kClassTypeMatrix:
        DumpMatrix();
        break;
      case kClassTypeChannel:
        DumpChannelType(channelType);
        break;
    }
  }

  void DumpFunctionData() {
    Guid("IIIT", "function GUID");
    Bool("IIFU", "overloaded (older form)");
    // IIPC stands first for a 99-byte pool name and then for the 4-byte parameter count, and IIPN
    // for the public name and later for a parameter's name. Only the order tells them apart, so
    // moving one of these reads would make it take the wrong block.
    Text("IIPC", "pool name", 99);
    Text("IIPN", "public name", 99);
    int count = Count(Int("IIPC", "parameter count"));
    for (int i = 0; i < count; ++i) {
      std::string name = "parameter " + std::to_string(i);
      if (Guid("IIPT", name + ", type")) {
        Indent indent(*this);
        Text("IIPN", "name", 79);
      } else if (!Marker("IINI", name + ": empty")) {
        Unexpected(name);
      }
    }
  }

  void DumpVector() {
    // A vector comes as a tagged block or as 12 bare bytes. The tag is tried first, since the bare
    // form has nothing to recognise it by. The same tag marks a single value elsewhere, there with
    // 4 bytes.
    std::optional<Bytes> tagged = Expect("IIVE", "vector", 12);
    uint64_t start = tagged ? start_ : Offset();
    float xyz[3];
    std::string how = "\"IIVE\" vector: ";
    if (tagged) {
      std::memcpy(xyz, tagged->data(), 12);
    } else if (in_->ReadRawData(xyz, 12)) {
      how = "vector, 12 raw bytes: ";
    } else {
      Damage("vector: fewer than 12 bytes remain");
      return;
    }
    Line(start, how + "(" + FormatNumber(xyz[0]) + ", " + FormatNumber(xyz[1]) +
                    ", " + FormatNumber(xyz[2]) + ")");
  }

  void DumpMatrix() {
    std::optional<Bytes> bytes = Expect("IIMA", "matrix", 64);
    if (!bytes) return;
    float elements[16];
    std::memcpy(elements, bytes->data(), 64);
    std::string text = "\"IIMA\" matrix: [";
    for (int i = 0; i < 16; ++i) {
      // A semicolon goes before elements 4, 8 and 12, which sets the numbers off in groups of
      // four.
      if (i > 0) text += (i % 4 == 0) ? "; " : " ";
      text += FormatNumber(elements[i]);
    }
    Line(start_, text + "]");
  }

  void DumpChannelType(GUID* channelType) {
    std::optional<GUID> tagged = Guid("IIIT", "channel type");
    if (tagged) {
      *channelType = *tagged;
      return;
    }
    // Without the tag, the GUID is taken from 16 bare bytes. Either way the type goes back to the
    // caller, which needs it to decode the member's channel data later.
    uint64_t start = Offset();
    GUID type;
    if (!in_->ReadRawData(&type, sizeof(type))) {
      Damage("channel type: fewer than 16 bytes remain");
      return;
    }
    *channelType = type;
    Line(start, "channel type, 16 raw bytes: " + GuidToString(type) + " (" +
                    ChannelTypeName(type) + ")");
  }

  // ---- Channel data: what a channel member keeps of its channel.

  bool HasChannel(const GUID& type) const {
    // Rests on ChannelTypeName answering "unknown" for a type it has no name for; with another
    // wording there, each type would pass as one that has a channel.
    return ChannelTypeName(type) != "unknown";
  }

  void DumpChannelData(const GUID& type) {
    if (!HasChannel(type)) {
      Line(Offset(), "(no channel of type " + GuidToString(type) +
                         ", so no channel data)");
      return;
    }
    if (Marker("SKDA", "channel of the skip-data type, no data")) return;
    if (Marker("SKIC", "skip marker")) return;
    if (Take("SAPR")) {
      uint64_t start = start_;
      Bytes sizeBytes;
      if (!TakeBlock(&sizeBytes)) return;
      // A size block that is not 4 bytes long counts as 0, so data that follows it is marked below
      // as not matching.
      uint32_t size =
          sizeBytes.size() == 4 ? FromBytes<uint32_t>(sizeBytes) : 0;
      Line(start, "\"SAPR\" scrambled channel data, " + std::to_string(size) +
                      " bytes");
      Bytes data;
      if (!TakeBlock(&data)) return;
      if (data.size() != size) {
        Damage("scrambled block of " + std::to_string(data.size()) +
               " bytes, announced " + std::to_string(size));
      }
      // Changes the copied block in place and keeps its length, so the offsets printed for the
      // region still fit the stream. It has to run before InRegion, which reads these bytes as
      // ordinary items.
      ScrambleChannelData(data.data(), static_cast<uint32_t>(data.size()));
      Indent indent(*this);
      uint64_t base = Offset() - data.size();
      InRegion(data, base, [&] { DumpChannel(type); });
      return;
    }
    // In this form the channel's items stand directly in the surrounding data, with no block of
    // their own to bound them.
    Line(Offset(), "a " + ChannelTypeName(type) + " channel's own data:");
    Indent indent(*this);
    DumpChannel(type);
  }

  void DumpInterfaceChannelData(const Layout& layout) {
    // A member has a marker here even if it holds no channel, so one is consumed for each slot to
    // keep m in step with the stream.
    for (size_t m = 0; m < layout.size(); ++m) {
      std::string name = "member " + std::to_string(m);
      if (Marker("INIT", name)) {
        const MemberLayout& member = layout[m];
        if (member.present && member.classType == kClassTypeChannel) {
          Indent indent(*this);
          DumpChannelData(member.channelType);
        }
      } else if (!Marker("INNO", name + ": empty slot")) {
        Unexpected(name + " channel data");
      }
    }
  }

  // ---- Combinations.

  CombinationLayout DumpCombinationDefinition() {
    CombinationLayout layout;
    Guid("ICID", "combination GUID");
    Bool("ICPC", "private");
    Text("IIIN", "combination name", 79);
    int positions = Count(Int("ICIC", "position count"));
    layout.positions.resize(static_cast<size_t>(positions));
    for (int p = 0; p < positions; ++p) {
      // A position without data keeps an empty layout, so the ones after it stay at their own
      // index.
      if (!DumpPositionDef(p)) continue;
      Indent indent(*this);
      Layout& members = layout.positions[static_cast<size_t>(p)];
      members = DumpOptionalSignature();
      Line(Offset(), "template instance:");
      Indent inner(*this);
      // Besides printing, this writes the channel types that the values name into the layout,
      // where DumpCombinationChannelData finds them in the later pass.
      DumpInstanceData(&members);
    }
    return layout;
  }

  void DumpCombinationChannelData(CombinationLayout& layout) {
    int positions = Count(Int("ICIC", "position count"));
    for (int p = 0; p < positions; ++p) {
      if (!DumpPositionDef(p)) continue;
      Indent indent(*this);
      Layout members = DumpOptionalSignature();
      if (static_cast<size_t>(p) < layout.positions.size()) {
        // The template's channel members hold channels of the types its
        // data named in the definition pass.
        const Layout& stored = layout.positions[static_cast<size_t>(p)];
        for (size_t m = 0; m < members.size() && m < stored.size(); ++m) {
          // A zero type means that the definition pass found none for this member; the type from
          // the signature just read then stays.
          if (!IsZeroGuid(stored[m].channelType)) {
            members[m].channelType = stored[m].channelType;
          }
        }
      }
      Line(Offset(), "template instance channel data:");
      Indent inner(*this);
      DumpInstanceChannelData(members);
    }
  }

  // A combination position's head: false for an empty position ("ICNI") or
  // one whose InterfaceDef is missing (marked), true when its data follows.
  bool DumpPositionDef(int p) {
    std::string name = "position " + std::to_string(p);
    // Both an empty position and a damaged one answer false, so callers just go on; only the
    // second has been marked.
    if (Marker("ICNI", name + ": empty")) return false;
    if (DumpInterfaceDef("ICID", name)) return true;
    Unexpected(name);
    return false;
  }

  bool DumpInterfaceDef(const char* tag, const std::string& label) {
    std::optional<Bytes> bytes = Expect(tag, label, 32);
    if (!bytes) return false;
    // The first 16 bytes are the channel's GUID and the next 16 the interface's; the printed line
    // names them the other way round.
    GUID channel = FromBytes<GUID>(*bytes);
    GUID iface;
    std::memcpy(&iface, bytes->data() + 16, 16);
    Line(start_, Quoted(tag) + " " + label + ": interface " +
                     GuidToString(iface) + " of channel " +
                     GuidToString(channel));
    return true;
  }

  // The interface signature a saved position may carry ("ICSI"), or none.
  Layout DumpOptionalSignature() {
    // No signature gives an empty layout, which the instance walks take to mean that the number of
    // members is not known.
    if (!Marker("ICSI", "interface signature:")) return Layout();
    Indent indent(*this);
    return DumpSignature();
  }

  Layout DumpSignature() {
    int members = Count(Int("INIC", "member count"));
    Layout layout(static_cast<size_t>(members));
    for (int m = 0; m < members; ++m) {
      std::string name = "member " + std::to_string(m);
      // The entry at this index stays not present, so members after a left-out function keep their
      // numbers.
      if (Marker("SKIP", name + ": function member left out")) continue;
      if (Marker("INIT", name)) {
        Indent indent(*this);
        layout[static_cast<size_t>(m)] = DumpMemberSignature();
      } else if (!Marker("INNO", name + ": empty slot")) {
        Unexpected(name);
      }
    }
    return layout;
  }

  // An interface instance's own values: one entry per member, as many as
  // the signature names (or as many as follow when it names none).
  void DumpInstanceData(Layout* members) {
    // With no signature the loop runs until an entry fits none of the markers. A round that goes
    // on has consumed a marker, so the end of the data stops it as well.
    size_t limit = members->empty() ? SIZE_MAX : members->size();
    for (size_t m = 0; m < limit; ++m) {
      std::string name = "member " + std::to_string(m);
      if (Marker("SKIP", name + ": function value left out")) continue;
      if (Marker("IFNS", name + ": no value of its own")) continue;
      if (!Marker("IFSI", name + ": its own value")) break;
      Indent indent(*this);
      int classType = -1;
      // The class type stored with the value is preferred and the signature's comes second. With
      // neither, classType stays -1 and the value is listed raw up to ENDL.
      if (std::optional<int32_t> typed = Int("INCT", "class type")) {
        classType = *typed;
      } else if (m < members->size() && (*members)[m].present) {
        classType = (*members)[m].classType;
      }
      GUID channelType = {};
      if (classType >= kClassTypeFunction && classType <= kClassTypeChannel) {
        DumpValueData(classType, &channelType);
        // Keeps the type for the channel-data walk, which sees the layout but not these values.
        // Without a signature there is no entry to keep it in.
        if (m < members->size()) (*members)[m].channelType = channelType;
      } else {
        Line(Offset(), "(value of a member the signature does not name)");
        DumpRaw("ENDL");
      }
      if (!Marker("ENDL", "end of the value")) Unexpected("end of the value");
    }
  }

  void DumpInstanceChannelData(const Layout& members) {
    size_t limit = members.empty() ? SIZE_MAX : members.size();
    for (size_t m = 0; m < limit; ++m) {
      std::string name = "member " + std::to_string(m);
      if (Marker("IFNS", name + ": no value of its own")) continue;
      if (!Marker("IFSI", name + ": its own value")) break;
      Indent indent(*this);
      // A member that the layout does not reach gets a zero type.
      GUID type = m < members.size() ? members[m].channelType : GUID{};
      if (Marker("CHAC", "channel data:")) {
        Indent inner(*this);
        DumpChannelData(type);
      } else if (!Marker("OCHA", "not a channel member, no channel data")) {
        // An entry with neither CHAC nor OCHA must name its class type, and only a channel has
        // data to read after it.
        std::optional<int32_t> typed = Int("INCT", "class type");
        if (!typed) {
          Unexpected(name);
          continue;
        }
        if (*typed == kClassTypeChannel) DumpChannelData(type);
        Marker("ENDL", "end of the value");
      }
    }
  }

  // ---- Class instances, as a holding module saves them one after another.

  void DumpClassInstances() {
    // Each round consumes a tag or returns, so the loop ends; after a return, Leftover lists the
    // rest. An instance that was not saved still uses up a number.
    for (int k = 0; Remaining() > 0; ++k) {
      std::string name = "class instance " + std::to_string(k);
      if (Marker("ICNS", name + ": not saved")) continue;
      std::optional<int32_t> count = Int("ICIC", name + ", position count");
      if (!count) return;
      Indent indent(*this);
      int positions = Count(count);
      for (int p = 0; p < positions; ++p) {
        std::string position = "position " + std::to_string(p);
        if (Marker("ICNF", position + ": empty")) continue;
        if (!Guid("ICTD", position + ", interface")) {
          Unexpected(position);
          continue;
        }
        Indent inner(*this);
        // Values and channel data follow each other within one position here, so one layout serves
        // both: DumpInstanceData writes the channel types into it and DumpInstanceChannelData
        // reads them. In a combination the two lie in separate passes.
        Layout members = DumpOptionalSignature();
        if (Marker("ICIF", "interface instance:")) {
          Indent values(*this);
          DumpInstanceData(&members);
          Line(Offset(), "its channel data:");
          Indent channels(*this);
          DumpInstanceChannelData(members);
        }
        if (!Marker("ENDI", "end of the position")) {
          Unexpected("end of the position");
        }
      }
    }
  }

  std::ostream& out_;
  ZelFileLoader* in_ = nullptr;
  // Offset in the stream of the current region's first byte; 0 while no region is open.
  uint64_t base_ = 0;
  uint64_t start_ = 0;
  int depth_ = 0;
  // Raised only while a channel's own data is read. InRegion leaves it alone, so it counts levels
  // across nested blocks.
  int channelDepth_ = 0;
  bool damaged_ = false;
};

}  // namespace

// Takes the bytes by value because the loader wants a mutable buffer. Their number must fit an
// int, which RunDump checks before it calls.
bool DumpStream(std::vector<char> bytes, std::ostream& out) {
  Dumper dumper(out);
  return dumper.Run(bytes);
}

int RunDump(const std::string& fileName, std::ostream& out, std::ostream& err) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file) {
    err << "brindle dump: cannot read " << fileName << "\n";
    return 1;
  }
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                          std::istreambuf_iterator<char>());
  // Run hands the size to the loader as an int, which cannot hold a larger one.
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
    err << "brindle dump: " << fileName << " is too large\n";
    return 1;
  }
  out << fileName << "\n";
  // A damaged stream gives 1, the same code as a file that cannot be read or is too large; only
  // those two write a message to err.
  return DumpStream(std::move(bytes), out) ? 0 : 1;
}
