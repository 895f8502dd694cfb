#include "tools/StreamDecoder.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

// Version of the channel-group layout and of a channel's base data that
// the loader reads; it refuses any other.
constexpr int32_t kKnownVersion = 1;

// Channels may hold channels (channel members); deeper nesting than this is
// shown as raw items.
constexpr int kMaxChannelDepth = 8;

// Hex values show this many bytes unless the full bytes are asked for.
constexpr size_t kShortHexBytes = 16;

// What the decoder keeps of a member to decode its values and channel data,
// and to report the definitions a file stores.
struct MemberLayout {
  bool present = false;
  int classType = -1;
  int itemType = -1;
  std::string name;
  GUID channelType = {};  // channel members only
  StoredMember stored;    // what is reported of it
};
using Layout = std::vector<MemberLayout>;

struct CombinationLayout {
  std::vector<Layout> positions;  // per position, its template's members
};

struct ChannelLayout {
  std::vector<Layout> interfaces;
  std::vector<CombinationLayout> combinations;
};

bool IsTagByte(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return std::isupper(u) || std::isdigit(u);
}

std::string Quoted(const std::string& tag) { return "\"" + tag + "\""; }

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

// Hex digits, two per byte, without spaces: the JSON form of bytes.
std::string HexDigits(const char* bytes, size_t size) {
  std::string out;
  char text[4];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(text, sizeof(text), "%02X",
                  static_cast<unsigned char>(bytes[i]));
    out += text;
  }
  return out;
}

template <typename T>
T FromBytes(const Bytes& bytes) {
  T value;
  std::memcpy(&value, bytes.data(), sizeof(T));
  return value;
}

std::vector<StoredMember> ToStored(const Layout& layout) {
  std::vector<StoredMember> members;
  for (size_t slot = 0; slot < layout.size(); ++slot) {
    if (!layout[slot].present) continue;
    StoredMember member = layout[slot].stored;
    member.slot = static_cast<int>(slot);
    members.push_back(std::move(member));
  }
  return members;
}

// The members a stored interface names, as the decoder walks them: for
// class instances saved without signatures, whose entries follow the
// interface's definition.
Layout FromStored(const StoredInterface& stored) {
  Layout layout(static_cast<size_t>(stored.slotCount));
  for (const StoredMember& member : stored.members) {
    if (member.slot < 0 || member.slot >= stored.slotCount) continue;
    MemberLayout& entry = layout[static_cast<size_t>(member.slot)];
    entry.present = true;
    entry.classType = member.classType;
    entry.itemType = member.itemType;
    entry.name = member.name;
    entry.stored = member;
    if (member.classType == kClassTypeChannel && !member.kindGuid.empty()) {
      entry.channelType = MakeGuid(member.kindGuid.c_str());
    }
  }
  return layout;
}

// One value from the items that decode it: its overloaded flag, then what
// the items hold, without a channel's base data.
StoredValue Summarize(const std::vector<DumpItem>& items) {
  StoredValue value;
  std::vector<const DumpItem*> kept;
  for (const DumpItem& item : items) {
    if (item.tag == "IIOM") {
      value.overloaded = item.typed.GetBool();
      continue;
    }
    if (item.typed.IsNull() || item.tag == "ZCHN" || item.tag == "ZCNM" ||
        item.tag == "ZCIT") {
      continue;
    }
    kept.push_back(&item);
  }
  if (kept.size() == 1) {
    value.text = kept[0]->value;
    value.typed = kept[0]->typed;
    return value;
  }
  value.typed = JsonValue::Object();
  for (const DumpItem* item : kept) {
    std::string key = item->what;
    for (int n = 2; value.typed.Find(key) != nullptr; ++n) {
      key = item->what + " " + std::to_string(n);
    }
    value.typed.Set(key, item->typed);
    value.text +=
        (value.text.empty() ? "" : ", ") + item->what + ": " + item->value;
  }
  return value;
}

class Decoder {
 public:
  Decoder(DumpSink& sink, bool fullHex, const StoredDefinitions* known)
      : sink_(sink),
        known_(known),
        hexBytes_(fullHex ? SIZE_MAX : kShortHexBytes) {}

  DecodeResult Run(Bytes& bytes) {
    result_ = DecodeResult();
    result_.kind = StreamKindOf(bytes);
    if (result_.kind == StreamKind::kOther) {
      result_.damaged = true;
      return result_;
    }
    ZelFileLoader loader;
    loader.SetBuffer(bytes.data(), static_cast<int>(bytes.size()), false);
    in_ = &loader;
    sink_.Begin(result_.kind, bytes.size());
    if (result_.kind == StreamKind::kChannelGroup) {
      DumpGroup();
    } else {
      DumpClassInstances();
    }
    Leftover("after the last entry of the file");
    sink_.End(damaged_);
    in_ = nullptr;
    result_.damaged = damaged_;
    return std::move(result_);
  }

 private:
  struct Indent {
    explicit Indent(Decoder& decoder) : decoder_(decoder) { ++decoder_.depth_; }
    ~Indent() { --decoder_.depth_; }
    Decoder& decoder_;
  };

  uint64_t Offset() const { return base_ + in_->GetBufferPosition(); }
  uint64_t Remaining() const { return in_->GetRemainingBytes(); }

  // An item one level below the last one at most, so that every item has
  // a parent in the tree.
  void Emit(const DumpItem& item) {
    if (capture_ != nullptr) capture_->push_back(item);
    int depth = std::min(depth_, lastDepth_ + 1);
    lastDepth_ = depth;
    if (item.damage) {
      damaged_ = true;
      if (result_.damageCount++ < DecodeResult::kKeptDamage) {
        result_.firstDamage.push_back(item);
      }
    }
    sink_.Item(depth, item);
  }

  void Tagged(uint64_t offset, const std::string& tag, int64_t size,
              const std::string& what, const std::string& value = "",
              JsonValue typed = JsonValue()) {
    DumpItem item;
    item.offset = offset;
    item.tag = tag;
    item.size = size;
    item.what = what;
    item.value = value;
    item.typed = std::move(typed);
    Emit(item);
  }

  void Note(uint64_t offset, const std::string& what,
            const std::string& value = "") {
    Tagged(offset, "", -1, what, value);
  }

  void Damage(const std::string& what) {
    DumpItem item;
    item.offset = Offset();
    item.what = what;
    item.damage = true;
    Emit(item);
  }

  // Bytes shown in hex: the first 16, or all of them with --hex.
  void HexItem(uint64_t offset, const std::string& tag, const char* bytes,
               size_t size, uint64_t bytesOffset, const std::string& what,
               bool damage) {
    DumpItem item;
    item.offset = offset;
    item.tag = tag;
    item.size = static_cast<int64_t>(size);
    item.what = what;
    item.value = Hex(bytes, size, hexBytes_);
    item.typed = JsonValue::String(HexDigits(bytes, std::min(size, hexBytes_)));
    item.valueIsHex = true;
    item.hexOffset = bytesOffset;
    item.damage = damage;
    Emit(item);
  }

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
    if (NextIsAnyTag())
      return "tag " + Quoted(std::string(in_->GetTagData(), 4));
    return "bytes " + Hex(in_->GetTagData(), Remaining(), 8);
  }

  // Consumes the tag when it is next, remembering where its item starts.
  bool Take(const char* tag) {
    start_ = Offset();
    return in_->GetInfoIfTag(tag);
  }

  // Reads the block after a tag just taken. A block cut short is marked at
  // its tag, with the bytes of it that are there (its size, then its data).
  // `itemOffset` is where the block's item starts: its tag, or the block
  // itself when it has none.
  bool TakeBlock(Bytes* bytes, uint64_t itemOffset, const std::string& tag) {
    int64_t size = in_->PeekBlockSize();
    if (size < 0) {
      HexItem(itemOffset, tag, in_->GetTagData(),
              static_cast<size_t>(Remaining()), Offset(),
              "a block is cut short: the stream ends inside it", true);
      in_->CopyTagDataToPointer(nullptr, 0);
      return false;
    }
    bytes->assign(static_cast<size_t>(size), 0);
    in_->CopyTagDataToPointer(bytes->data(), bytes->size());
    return true;
  }

  // A tagged block of the size its writer always gives it.
  std::optional<Bytes> Expect(const char* tag, const std::string& label,
                              size_t size) {
    if (!Take(tag)) return std::nullopt;
    uint64_t start = start_;
    Bytes bytes;
    if (!TakeBlock(&bytes, start, tag)) return std::nullopt;
    if (bytes.size() != size) {
      HexItem(start, tag, bytes.data(), bytes.size(), start + 12,
              label + ": block of " + std::to_string(bytes.size()) +
                  " bytes, expected " + std::to_string(size),
              true);
      return std::nullopt;
    }
    start_ = start;
    return bytes;
  }

  std::optional<int32_t> Int(const char* tag, const std::string& label,
                             std::string (*describe)(int) = nullptr) {
    std::optional<Bytes> bytes = Expect(tag, label, 4);
    if (!bytes) return std::nullopt;
    int32_t value = FromBytes<int32_t>(*bytes);
    std::string text = std::to_string(value);
    if (describe != nullptr) text += " (" + describe(value) + ")";
    Tagged(start_, tag, 4, label, text, JsonValue::Integer(value));
    return value;
  }

  std::optional<bool> Bool(const char* tag, const std::string& label) {
    std::optional<Bytes> bytes = Expect(tag, label, 1);
    if (!bytes) return std::nullopt;
    unsigned char byte = static_cast<unsigned char>((*bytes)[0]);
    std::string text = byte != 0 ? "true" : "false";
    if (byte > 1) text += " (byte " + std::to_string(byte) + ")";
    Tagged(start_, tag, 1, label, text, JsonValue::Bool(byte != 0));
    return byte != 0;
  }

  std::optional<GUID> Guid(const char* tag, const std::string& label) {
    std::optional<Bytes> bytes = Expect(tag, label, 16);
    if (!bytes) return std::nullopt;
    GUID guid = FromBytes<GUID>(*bytes);
    Tagged(start_, tag, 16, label, GuidToString(guid),
           JsonValue::String(GuidToString(guid)));
    return guid;
  }

  // A text field; answers its text, the bytes before the terminator.
  std::optional<std::string> Text(const char* tag, const std::string& label,
                                  size_t fieldSize) {
    std::optional<Bytes> bytes = Expect(tag, label, fieldSize);
    if (!bytes) return std::nullopt;
    std::string text(bytes->data(), strnlen(bytes->data(), bytes->size()));
    Tagged(start_, tag, static_cast<int64_t>(fieldSize), label,
           QuoteText(bytes->data(), bytes->size()), JsonValue::String(text));
    return text;
  }

  void Float(const char* tag, const std::string& label) {
    std::optional<Bytes> bytes = Expect(tag, label, 4);
    if (!bytes) return;
    const float number = FromBytes<float>(*bytes);
    Tagged(start_, tag, 4, label, FormatNumber(number),
           JsonValue::Float(number));
  }

  bool Marker(const char* tag, const std::string& label) {
    if (!Take(tag)) return false;
    Tagged(start_, tag, -1, label);
    return true;
  }

  // An optional field that is not there: the loader keeps its default.
  void Absent(const char* tag, const std::string& what) {
    Note(Offset(), Quoted(tag) + " absent: " + what);
  }

  // A count from the stream, never more than the remaining bytes can hold
  // (every entry takes at least a 4-byte tag).
  int Count(std::optional<int32_t> count) {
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
  // of the data or up to the stop tag. A run of raw bytes goes up to the
  // next four bytes that could be a tag.
  void DumpRaw(const char* stopTag = nullptr, bool damage = false) {
    while (Remaining() > 0 && !(stopTag != nullptr && NextIsTag(stopTag))) {
      uint64_t start = Offset();
      if (NextIsAnyTag()) {
        std::string tag(in_->GetTagData(), 4);
        in_->AddBufferPos(4);
        int64_t size = in_->PeekBlockSize();
        if (size >= 0) {
          Bytes bytes(static_cast<size_t>(size), 0);
          in_->CopyTagDataToPointer(bytes.data(), bytes.size());
          HexItem(start, tag, bytes.data(), bytes.size(), start + 12,
                  "block of " + std::to_string(size) + " bytes", damage);
        } else {
          DumpItem item;
          item.offset = start;
          item.tag = tag;
          item.what = "marker";
          item.damage = damage;
          Emit(item);
        }
        continue;
      }
      const char* bytes = in_->GetTagData();
      size_t count = 0;
      do {
        in_->AddBufferPos(1);
        ++count;
      } while (Remaining() > 0 && !NextIsAnyTag());
      HexItem(
          start, "", bytes, count, start,
          "raw " + std::to_string(count) + (count == 1 ? " byte" : " bytes"),
          damage);
    }
  }

  void Leftover(const char* where) {
    if (Remaining() == 0) return;
    Damage(std::to_string(Remaining()) +
           (Remaining() == 1 ? " byte " : " bytes ") + where +
           ", read by no reader");
    Indent indent(*this);
    DumpRaw();
  }

  // Decodes bytes of their own (a channel's block) with a fresh loader, so
  // that nothing inside can read past them.
  template <typename Decode>
  void InRegion(Bytes& bytes, uint64_t base, Decode decode) {
    ZelFileLoader loader;
    loader.SetBuffer(bytes.data(), static_cast<int>(bytes.size()), false);
    ZelFileLoader* outer = in_;
    uint64_t outerBase = base_;
    in_ = &loader;
    base_ = base;
    decode();
    Leftover("after the end of the channel's data");
    in_ = outer;
    base_ = outerBase;
  }

  // ---- The channel-group file.

  void DumpGroup() {
    std::optional<int32_t> version = Int("ZCGF", "channel-group file, version");
    if (!version) {
      Missing("ZCGF");
      return;
    }
    if (*version != kKnownVersion) {
      Damage("version " + std::to_string(*version) +
             " is not known (only version 1 is), so the file does not "
             "load; the rest is not decoded");
      in_->AddBufferPos(static_cast<int>(Remaining()));
      return;
    }
    if (NextIsTag("CGGU")) {
      if (std::optional<GUID> guid = Guid("CGGU", "unique group GUID")) {
        result_.definitions.group.guid = *guid;
      }
    } else {
      Absent("CGGU", "the group keeps its own unique GUID");
    }
    if (NextIsTag("CGPN")) {
      if (std::optional<int32_t> number = Int("CGPN", "pool number")) {
        result_.definitions.group.poolNumber = *number;
      }
    } else {
      Absent("CGPN", "the group keeps its pool number");
    }
    if (NextIsTag("CGPL")) {
      if (std::optional<std::string> name = Text("CGPL", "pool name", 80)) {
        result_.definitions.group.poolName = *name;
      }
    } else {
      Absent("CGPL", "the group keeps its pool name");
    }
    std::optional<int32_t> channels = Int("CGCC", "channel count");
    if (!channels) {
      Missing("CGCC");
      return;
    }
    int count = Count(channels);
    for (int i = 0; i < count; ++i) {
      std::string position = "channel " + std::to_string(i);
      if (Marker("CGNO", position + ": empty position")) continue;
      std::optional<GUID> type = Guid("CGCH", position + ", type");
      if (!type) {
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
      if (!TakeBlock(&data, start, "CGCD")) return;
      Tagged(start, "CGCD", static_cast<int64_t>(data.size()),
             "channel data, " + std::to_string(data.size()) + " bytes, " +
                 ChannelTypeName(*type) + " channel");
      Indent inner(*this);
      uint64_t base = Offset() - data.size();
      InRegion(data, base, [&] { DumpChannel(*type); });
    }
  }

  // ---- Channels: the base data, then the type's own.

  void DumpChannel(const GUID& type) {
    std::optional<int32_t> version = Int("ZCHN", "channel base, version");
    if (!version) {
      Damage(
          "\"ZCHN\" missing: a channel's data starts with its base data, "
          "without which it does not load; found " +
          DescribeNext());
      DumpRaw();
      return;
    }
    if (*version != kKnownVersion) {
      Damage("channel base version " + std::to_string(*version) +
             " is not known (only version 1 is), so the channel does not "
             "load");
      DumpRaw();
      return;
    }
    Text("ZCNM", "channel name", 80);
    Int("ZCIT", "channel interface type");
    if (channelDepth_ >= kMaxChannelDepth) {
      Note(Offset(), "channels nested too deep to decode; the rest shown raw");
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
        if (TakeBlock(&text, start, "ZTXT")) {
          Tagged(start, "ZTXT", static_cast<int64_t>(text.size()), "text",
                 QuoteText(text.data(), text.size()),
                 JsonValue::String(std::string(
                     text.begin(), std::find(text.begin(), text.end(), '\0'))));
        }
      }
    } else if (type == kDataChannelTypeGuid) {
      int count = Count(Int("ZDNC", "number count"));
      DumpNumbers(count);
    } else if (type == kSkipMarkerChannelTypeGuid) {
      Int("ZSKP", "payload");
    } else if (type != kSkipDataChannelTypeGuid) {
      Note(Offset(), "the channel's own data has no known layout");
      DumpRaw();
    }
    --channelDepth_;
  }

  void DumpNumbers(int count) {
    if (!Take("ZDNV")) return;
    uint64_t start = start_;
    Bytes bytes;
    if (!TakeBlock(&bytes, start, "ZDNV")) return;
    std::string text;
    size_t numbers = bytes.size() / 4;
    std::vector<float> all(numbers);
    if (numbers > 0) std::memcpy(all.data(), bytes.data(), 4 * numbers);
    for (size_t i = 0; i < numbers && i < 32; ++i) {
      text += (i == 0 ? "" : " ") + FormatNumber(all[i]);
    }
    if (numbers > 32) text += " ...";
    DumpItem item;
    item.offset = start;
    item.tag = "ZDNV";
    item.size = static_cast<int64_t>(bytes.size());
    item.what = "numbers";
    item.value = text;
    item.typed = JsonValue::Floats(all.data(), all.size());
    if (bytes.size() != static_cast<size_t>(count) * 4) {
      item.damage = true;
      item.what += " (block of " + std::to_string(bytes.size()) +
                   " bytes for " + std::to_string(count) + " numbers)";
    }
    Emit(item);
  }

  // ---- The InterfaceCreation channel.

  void DumpInterfaceCreation() {
    GUID outerChannel = channelGuid_;
    channelGuid_ = GUID{};
    if (std::optional<GUID> guid =
            Guid("INID", "InterfaceCreation channel GUID")) {
      channelGuid_ = *guid;
    }
    ChannelLayout layout;
    int interfaces = Count(Int("ICIC", "interface count"));
    layout.interfaces.resize(static_cast<size_t>(interfaces));
    // Where each position's definitions lie in the result, for the
    // channel-data pass.
    std::vector<size_t> stored(static_cast<size_t>(interfaces), SIZE_MAX);
    for (int i = 0; i < interfaces; ++i) {
      std::string name = "interface " + std::to_string(i);
      if (Marker("ICIT", name + ": definition")) {
        Indent indent(*this);
        layout.interfaces[static_cast<size_t>(i)] = DumpInterfaceDefinition();
        stored[static_cast<size_t>(i)] =
            result_.definitions.interfaces.size() - 1;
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
    std::optional<int32_t> again =
        Int("ICI2", "interface count of the channel-data pass");
    int channelData = again ? Count(again) : interfaces;
    for (int i = 0; i < channelData; ++i) {
      std::string name = "interface " + std::to_string(i);
      if (Marker("ICIT", name + ": channel data")) {
        Indent indent(*this);
        if (static_cast<size_t>(i) < layout.interfaces.size() &&
            stored[static_cast<size_t>(i)] != SIZE_MAX) {
          DumpInterfaceChannelData(layout.interfaces[static_cast<size_t>(i)],
                                   stored[static_cast<size_t>(i)]);
        }
      } else if (!Marker("ICNO", name + ": empty position")) {
        Unexpected(name + " channel data (loading stops here)");
        channelGuid_ = outerChannel;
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
    channelGuid_ = outerChannel;
  }

  Layout DumpInterfaceDefinition() {
    StoredInterface stored;
    stored.channelGuid = channelGuid_;
    if (std::optional<GUID> guid = Guid("INID", "interface GUID")) {
      stored.guid = *guid;
    }
    if (std::optional<bool> isPrivate = Bool("INPI", "private")) {
      stored.isPrivate = *isPrivate;
    }
    if (std::optional<std::string> name = Text("ININ", "interface name", 80)) {
      stored.name = *name;
    }
    int members = Count(Int("INIC", "member count"));
    stored.slotCount = members;
    Layout layout(static_cast<size_t>(members));
    for (int m = 0; m < members; ++m) {
      std::string name = "member " + std::to_string(m);
      if (Marker("INIT", name)) {
        Indent indent(*this);
        MemberLayout& member = layout[static_cast<size_t>(m)];
        member = DumpMemberSignature();
        Note(Offset(),
             "default value (" + ClassTypeName(member.classType) + ")");
        Indent inner(*this);
        Capture capture(*this);
        DumpValueData(member.classType, &member.channelType);
        // The member's value object reads its data form after its
        // signature form: what the data form holds is what it keeps.
        member.stored.value = capture.Value();
        member.stored.overloaded = member.stored.value.overloaded;
        if (member.classType == kClassTypeChannel) {
          member.stored.kindGuid = GuidToString(member.channelType);
        } else if (const JsonValue* function =
                       member.stored.value.typed.Find("function GUID")) {
          member.stored.kindGuid = function->GetString();
        }
      } else if (!Marker("INNO", name + ": empty slot")) {
        Unexpected(name);
      }
    }
    stored.members = ToStored(layout);
    result_.definitions.interfaces.push_back(std::move(stored));
    return layout;
  }

  MemberLayout DumpMemberSignature() {
    MemberLayout member;
    member.present = true;
    StoredMember& stored = member.stored;
    if (std::optional<bool> isPrivate = Bool("IIPM", "private member")) {
      stored.isPrivate = *isPrivate;
    }
    std::optional<int32_t> itemType =
        Int("IIIT", "item type", [](int type) { return ItemTypeName(type); });
    if (itemType) member.itemType = *itemType;
    std::optional<int32_t> envType = Int(
        "IIET", "environment type", [](int type) { return EnvTypeName(type); });
    if (envType) stored.envType = *envType;
    std::optional<int32_t> classType =
        Int("IICT", "class type", [](int type) { return ClassTypeName(type); });
    if (classType) member.classType = *classType;
    if (std::optional<std::string> name = Text("IIIN", "member name", 79)) {
      member.name = *name;
    }
    if (Marker("IIIS", "signature of its value")) {
      Indent indent(*this);
      Capture capture(*this);
      DumpValueSignature(member.classType, &member.channelType);
      StoredValue signature = capture.Value();
      stored.overloaded = signature.overloaded;
      if (signature.typed.GetType() == JsonValue::Type::kString) {
        stored.kindGuid = signature.typed.GetString();
      }
    }
    stored.name = member.name;
    stored.itemType = member.itemType;
    stored.classType = member.classType;
    return member;
  }

  void DumpValueSignature(int classType, GUID* channelType) {
    if (classType < kClassTypeFunction || classType > kClassTypeChannel) {
      return;
    }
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
      Note(Offset(), "no value object for class type " +
                         std::to_string(classType) + ", so no value");
      return;
    }
    Bool("IIOM", "overloaded");
    switch (classType) {
      case kClassTypeFunction:
        DumpFunctionData();
        break;
      case kClassTypeText:
        if (NextIsTag("ZCHN")) {
          Note(Offset(), "text channel");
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

  // The tagged form is taken only for a block of exactly 12 bytes, as the
  // vector's reader does; anything else is the 12 raw bytes.
  void DumpVector() {
    float xyz[3];
    if (in_->IsTaggedBlockNext("IIVE", 12)) {
      std::optional<Bytes> tagged = Expect("IIVE", "vector", 12);
      std::memcpy(xyz, tagged->data(), 12);
      Tagged(start_, "IIVE", 12, "vector", VectorText(xyz),
             JsonValue::Floats(xyz, 3));
      return;
    }
    uint64_t start = Offset();
    if (!in_->ReadRawData(xyz, 12)) {
      Damage("vector: fewer than 12 bytes remain");
      return;
    }
    DumpItem item;
    item.offset = start;
    item.size = 12;
    item.what = "vector, 12 raw bytes";
    item.value = VectorText(xyz);
    item.typed = JsonValue::Floats(xyz, 3);
    Emit(item);
  }

  static std::string VectorText(const float xyz[3]) {
    return "(" + FormatNumber(xyz[0]) + ", " + FormatNumber(xyz[1]) + ", " +
           FormatNumber(xyz[2]) + ")";
  }

  void DumpMatrix() {
    std::optional<Bytes> bytes = Expect("IIMA", "matrix", 64);
    if (!bytes) return;
    float elements[16];
    std::memcpy(elements, bytes->data(), 64);
    std::string text = "[";
    for (int i = 0; i < 16; ++i) {
      if (i > 0) text += (i % 4 == 0) ? "; " : " ";
      text += FormatNumber(elements[i]);
    }
    Tagged(start_, "IIMA", 64, "matrix", text + "]",
           JsonValue::Floats(elements, 16));
  }

  // As the vector: the tagged form only for a block of exactly 16 bytes.
  void DumpChannelType(GUID* channelType) {
    if (in_->IsTaggedBlockNext("IIIT", 16)) {
      if (std::optional<GUID> tagged = Guid("IIIT", "channel type")) {
        *channelType = *tagged;
      }
      return;
    }
    uint64_t start = Offset();
    GUID type;
    if (!in_->ReadRawData(&type, sizeof(type))) {
      Damage("channel type: fewer than 16 bytes remain");
      return;
    }
    *channelType = type;
    DumpItem item;
    item.offset = start;
    item.size = 16;
    item.what = "channel type, 16 raw bytes";
    item.value = GuidToString(type) + " (" + ChannelTypeName(type) + ")";
    item.typed = JsonValue::String(GuidToString(type));
    Emit(item);
  }

  // ---- Channel data: what a channel member keeps of its channel.

  bool HasChannel(const GUID& type) const {
    return ChannelTypeName(type) != "unknown";
  }

  void DumpChannelData(const GUID& type) {
    if (!HasChannel(type)) {
      Note(Offset(), "no channel of type " + GuidToString(type) +
                         " is made, so there is no channel data");
      return;
    }
    if (Marker("SKDA", "channel of the skip-data type, no data")) return;
    if (Marker("SKIC", "skip marker")) return;
    if (Take("SAPR")) {
      uint64_t start = start_;
      Bytes sizeBytes;
      if (!TakeBlock(&sizeBytes, start, "SAPR")) return;
      uint32_t size =
          sizeBytes.size() == 4 ? FromBytes<uint32_t>(sizeBytes) : 0;
      Tagged(start, "SAPR", static_cast<int64_t>(sizeBytes.size()),
             "scrambled channel data, " + std::to_string(size) + " bytes");
      Bytes data;
      if (!TakeBlock(&data, Offset(), "")) return;
      if (data.size() != size) {
        Damage("scrambled block of " + std::to_string(data.size()) +
               " bytes, announced " + std::to_string(size));
      }
      ScrambleChannelData(data.data(), static_cast<uint32_t>(data.size()));
      Indent indent(*this);
      uint64_t base = Offset() - data.size();
      InRegion(data, base, [&] { DumpChannel(type); });
      return;
    }
    Note(Offset(), "a " + ChannelTypeName(type) + " channel's own data");
    Indent indent(*this);
    DumpChannel(type);
  }

  // `stored` is the index of the interface's definitions in the result.
  void DumpInterfaceChannelData(const Layout& layout, size_t stored) {
    for (size_t m = 0; m < layout.size(); ++m) {
      std::string name = "member " + std::to_string(m);
      if (Marker("INIT", name)) {
        const MemberLayout& member = layout[m];
        if (member.present && member.classType == kClassTypeChannel) {
          Indent indent(*this);
          Capture capture(*this);
          DumpChannelData(member.channelType);
          StoredValue data = capture.Value();
          for (StoredMember& kept :
               result_.definitions.interfaces[stored].members) {
            if (kept.slot == static_cast<int>(m)) kept.channelData = data;
          }
        }
      } else if (!Marker("INNO", name + ": empty slot")) {
        Unexpected(name + " channel data");
      }
    }
  }

  // ---- Combinations.

  CombinationLayout DumpCombinationDefinition() {
    StoredCombination stored;
    CombinationLayout layout;
    if (std::optional<GUID> guid = Guid("ICID", "combination GUID")) {
      stored.guid = *guid;
    }
    if (std::optional<bool> isPrivate = Bool("ICPC", "private")) {
      stored.isPrivate = *isPrivate;
    }
    if (std::optional<std::string> name =
            Text("IIIN", "combination name", 79)) {
      stored.name = *name;
    }
    int positions = Count(Int("ICIC", "position count"));
    stored.positionCount = positions;
    layout.positions.resize(static_cast<size_t>(positions));
    for (int p = 0; p < positions; ++p) {
      StoredPosition position;
      position.position = p;
      if (!DumpPositionDef(p, &position)) continue;
      Indent indent(*this);
      Layout& members = layout.positions[static_cast<size_t>(p)];
      members = DumpOptionalSignature();
      position.signature = ToStored(members);
      position.signatureSlots = static_cast<int>(members.size());
      Note(Offset(), "template instance");
      Indent inner(*this);
      DumpInstanceData(&members, &position.values);
      stored.positions.push_back(std::move(position));
    }
    result_.definitions.combinations.push_back(std::move(stored));
    return layout;
  }

  void DumpCombinationChannelData(CombinationLayout& layout) {
    int positions = Count(Int("ICIC", "position count"));
    for (int p = 0; p < positions; ++p) {
      StoredPosition position;
      if (!DumpPositionDef(p, &position)) continue;
      Indent indent(*this);
      Layout members = DumpOptionalSignature();
      if (static_cast<size_t>(p) < layout.positions.size()) {
        // The template's channel members hold channels of the types its
        // data named in the definition pass.
        const Layout& stored = layout.positions[static_cast<size_t>(p)];
        for (size_t m = 0; m < members.size() && m < stored.size(); ++m) {
          if (!IsZeroGuid(stored[m].channelType)) {
            members[m].channelType = stored[m].channelType;
          }
        }
      }
      Note(Offset(), "template instance channel data");
      Indent inner(*this);
      DumpInstanceChannelData(members);
    }
  }

  // A combination position's head: false for an empty position ("ICNI") or
  // one whose InterfaceDef is missing (marked), true when its data follows.
  bool DumpPositionDef(int p, StoredPosition* position) {
    std::string name = "position " + std::to_string(p);
    if (Marker("ICNI", name + ": empty")) return false;
    if (DumpInterfaceDef("ICID", name, position)) return true;
    Unexpected(name);
    return false;
  }

  bool DumpInterfaceDef(const char* tag, const std::string& label,
                        StoredPosition* position) {
    std::optional<Bytes> bytes = Expect(tag, label, 32);
    if (!bytes) return false;
    GUID channel = FromBytes<GUID>(*bytes);
    GUID iface;
    std::memcpy(&iface, bytes->data() + 16, 16);
    position->channelGuid = channel;
    position->interfaceGuid = iface;
    JsonValue def = JsonValue::Object();
    def.Set("channel", JsonValue::String(GuidToString(channel)));
    def.Set("interface", JsonValue::String(GuidToString(iface)));
    Tagged(start_, tag, 32, label,
           "interface " + GuidToString(iface) + " of channel " +
               GuidToString(channel),
           std::move(def));
    return true;
  }

  // The interface signature a saved position may carry ("ICSI"), or none.
  Layout DumpOptionalSignature() {
    if (!Marker("ICSI", "interface signature")) return Layout();
    Indent indent(*this);
    return DumpSignature();
  }

  Layout DumpSignature() {
    int members = Count(Int("INIC", "member count"));
    Layout layout(static_cast<size_t>(members));
    for (int m = 0; m < members; ++m) {
      std::string name = "member " + std::to_string(m);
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
  // The values read are added to *values.
  void DumpInstanceData(Layout* members, std::vector<StoredValue>* values) {
    size_t limit = members->empty() ? SIZE_MAX : members->size();
    for (size_t m = 0; m < limit; ++m) {
      std::string name = "member " + std::to_string(m);
      if (Marker("SKIP", name + ": function value left out")) continue;
      if (Marker("IFNS", name + ": no value of its own")) continue;
      if (!Marker("IFSI", name + ": its own value")) break;
      Indent indent(*this);
      int classType = -1;
      if (std::optional<int32_t> typed = Int("INCT", "class type")) {
        classType = *typed;
      } else if (m < members->size() && (*members)[m].present) {
        classType = (*members)[m].classType;
      }
      GUID channelType = {};
      if (classType >= kClassTypeFunction && classType <= kClassTypeChannel) {
        Capture capture(*this);
        DumpValueData(classType, &channelType);
        values->push_back(capture.Value());
        values->back().slot = static_cast<int>(m);
        if (m < members->size()) (*members)[m].channelType = channelType;
      } else {
        Note(Offset(), "value of a member the signature does not name");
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
      GUID type = m < members.size() ? members[m].channelType : GUID{};
      if (Marker("CHAC", "channel data")) {
        Indent inner(*this);
        DumpChannelData(type);
      } else if (!Marker("OCHA", "not a channel member, no channel data")) {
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
    for (int k = 0; Remaining() > 0; ++k) {
      std::string name = "class instance " + std::to_string(k);
      StoredClassInstance stored;
      stored.index = k;
      stored.offset = Offset();
      if (Marker("ICNS", name + ": not saved")) {
        stored.notSaved = true;
        stored.end = Offset();
        result_.definitions.classInstances.push_back(std::move(stored));
        continue;
      }
      std::optional<int32_t> count = Int("ICIC", name + ", position count");
      if (!count) return;
      Indent indent(*this);
      int positions = Count(count);
      stored.positionCount = positions;
      for (int p = 0; p < positions; ++p) {
        std::string position = "position " + std::to_string(p);
        if (Marker("ICNF", position + ": empty")) continue;
        std::optional<GUID> guid = Guid("ICTD", position + ", interface");
        if (!guid) {
          Unexpected(position);
          continue;
        }
        Indent inner(*this);
        StoredClassInstancePosition kept;
        kept.position = p;
        kept.interfaceGuid = *guid;
        kept.hasSignature = NextIsTag("ICSI");
        Layout members = DumpOptionalSignature();
        kept.signature = ToStored(members);
        kept.signatureSlots = static_cast<int>(members.size());
        DumpInterfaceInstance(*guid, &members, &kept.values);
        if (!Marker("ENDI", "end of the position")) {
          Unexpected("end of the position");
        }
        stored.positions.push_back(std::move(kept));
      }
      stored.end = Offset();
      result_.definitions.classInstances.push_back(std::move(stored));
    }
  }

  // A class instance's instance of one interface. Its entries are as many
  // as the signature stored before it counts; without one (or with an
  // empty one) as many as the interface's definition has member slots,
  // which only the group that defines it tells.
  void DumpInterfaceInstance(const GUID& guid, Layout* members,
                             std::vector<StoredValue>* values) {
    if (!Marker("ICIF", "interface instance")) return;
    if (members->empty()) {
      const StoredInterface* defined =
          known_ != nullptr ? known_->FindInterface(guid) : nullptr;
      if (defined == nullptr) {
        Note(Offset(),
             "saved without a signature: its values are read by the "
             "definition of interface " +
                 GuidToString(guid) +
                 ", which no group file given holds (brindle dump --groups "
                 "FILE names one); shown raw");
        Indent raw(*this);
        DumpRaw("ENDI");
        return;
      }
      *members = FromStored(*defined);
      Note(Offset(),
           "read by the definition of interface " +
               QuoteText(defined->name.c_str(), defined->name.size()) + " (" +
               std::to_string(defined->slotCount) + " member slots)");
    }
    Indent indent(*this);
    DumpInstanceData(members, values);
    Note(Offset(), "its channel data");
    Indent channels(*this);
    DumpInstanceChannelData(*members);
  }

  // Collects the items emitted while a value is decoded.
  struct Capture {
    explicit Capture(Decoder& decoder)
        : decoder_(decoder), outer_(decoder.capture_) {
      decoder_.capture_ = &items;
    }
    ~Capture() { decoder_.capture_ = outer_; }
    StoredValue Value() const { return Summarize(items); }
    Decoder& decoder_;
    std::vector<DumpItem>* outer_;
    std::vector<DumpItem> items;
  };

  DumpSink& sink_;
  const StoredDefinitions* known_ = nullptr;
  std::vector<DumpItem>* capture_ = nullptr;
  size_t hexBytes_;
  ZelFileLoader* in_ = nullptr;
  uint64_t base_ = 0;
  uint64_t start_ = 0;
  int depth_ = 0;
  int lastDepth_ = -1;
  int channelDepth_ = 0;
  bool damaged_ = false;
  GUID channelGuid_ = {};
  DecodeResult result_;
};

}  // namespace

StreamKind StreamKindOf(const std::vector<char>& bytes) {
  if (bytes.size() < 4) return StreamKind::kOther;
  auto startsWith = [&](const char* tag) {
    return std::memcmp(bytes.data(), tag, 4) == 0;
  };
  if (startsWith("ZCGF")) return StreamKind::kChannelGroup;
  if (startsWith("ICIC") || startsWith("ICNS")) {
    return StreamKind::kClassInstances;
  }
  return StreamKind::kOther;
}

std::string DescribeStart(const std::vector<char>& bytes) {
  if (bytes.empty()) return "is empty";
  const size_t shown = std::min<size_t>(bytes.size(), 8);
  std::string text = "\"";
  for (size_t i = 0; i < shown; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      text += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\x%02X", c);
      text += escaped;
    }
  }
  return "starts with " + Hex(bytes.data(), shown, shown) + " (" + text + "\")";
}

DecodeResult DecodeStream(std::vector<char>& bytes, DumpSink& sink,
                          bool fullHex, const StoredDefinitions* groups) {
  Decoder decoder(sink, fullHex, groups);
  return decoder.Run(bytes);
}

namespace {

class IgnoringSink : public DumpSink {
 public:
  void Begin(StreamKind, uint64_t) override {}
  void Item(int, const DumpItem&) override {}
  void End(bool) override {}
};

}  // namespace

DecodeResult DecodeDefinitions(std::vector<char>& bytes,
                               const StoredDefinitions* groups) {
  IgnoringSink ignore;
  return DecodeStream(bytes, ignore, false, groups);
}

void AddDefinitions(const StoredDefinitions& from, StoredDefinitions* into) {
  into->interfaces.insert(into->interfaces.end(), from.interfaces.begin(),
                          from.interfaces.end());
  into->combinations.insert(into->combinations.end(), from.combinations.begin(),
                            from.combinations.end());
}
