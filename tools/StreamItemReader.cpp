/*
 * Takes tagged items from a loader one by one and turns them into DumpItems for a sink. The typed
 * readers share one path: Expect finds the tag with Take, fetches the block with TakeBlock and
 * checks its size, then Tagged builds the item. Every item, damaged or not, ends in Emit, which
 * settles its depth and keeps the damage record. start_ links the steps: Take stores where the tag
 * began, and a reader must use it before the next Take overwrites it. DumpRaw shows whatever the
 * typed readers did not claim.
 */
#include "tools/StreamItemReader.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

#include "brindle/GuidText.h"
#include "tools/Describe.h"

namespace {

// Hex values show this many bytes unless the full bytes are asked for.
constexpr size_t kShortHexBytes = 16;

// The cast comes first because std::isupper and std::isdigit are undefined for negative values,
// which bytes from 0x80 up have where char is signed.
bool IsTagByte(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return std::isupper(u) || std::isdigit(u);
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

}  // namespace

// The sink, loader and result are not owned and must outlive the reader. With fullHex the limit is
// SIZE_MAX, which no size exceeds, so hex is never cut.
StreamItemReader::StreamItemReader(DumpSink& sink, bool fullHex,
                                   ZelFileLoader* in, DecodeResult* result)
    : sink_(sink),
      result_(result),
      hexBytes_(fullHex ? SIZE_MAX : kShortHexBytes),
      in_(in) {}

std::string StreamItemReader::Hex(const char* bytes, size_t size, size_t most) {
  std::string out;
  // Just enough for a space, two digits and the terminator.
  char text[4];
  for (size_t i = 0; i < size && i < most; ++i) {
    std::snprintf(text, sizeof(text), "%s%02X", i == 0 ? "" : " ",
                  static_cast<unsigned char>(bytes[i]));
    out += text;
  }
  if (size > most) out += " ...";
  return out;
}

void StreamItemReader::Emit(const DumpItem& item) {
  if (capture_ != nullptr) capture_->push_back(item);
  // An item sits at most one level below the one before it, so an indent opened without a line of
  // its own leaves no gap: after depth 1, a depth_ of 4 goes out as 2.
  int depth = std::min(depth_, lastDepth_ + 1);
  lastDepth_ = depth;
  if (item.damage) {
    damaged_ = true;
    // The count keeps rising after the list is full, so the total stays exact while the kept items
    // stay bounded.
    if (result_->damageCount++ < DecodeResult::kKeptDamage) {
      result_->firstDamage.push_back(item);
    }
  }
  sink_.Item(depth, item);
}

void StreamItemReader::Tagged(uint64_t offset, const std::string& tag,
                              int64_t size, const std::string& what,
                              const std::string& value, JsonValue typed) {
  DumpItem item;
  item.offset = offset;
  item.tag = tag;
  item.size = size;
  item.what = what;
  item.value = value;
  item.typed = std::move(typed);
  Emit(item);
}

void StreamItemReader::Note(uint64_t offset, const std::string& what,
                            const std::string& value) {
  Tagged(offset, "", -1, what, value);
}

void StreamItemReader::Damage(const std::string& what) {
  DumpItem item;
  item.offset = Offset();
  item.what = what;
  item.damage = true;
  Emit(item);
}

// The size keeps the full length while both values are cut to hexBytes_. With the limit at 16, a
// 20-byte block reports 20, shows 16 bytes and dots, and carries 32 digits as its typed value,
// with no mark for the cut.
void StreamItemReader::HexItem(uint64_t offset, const std::string& tag,
                               const char* bytes, size_t size,
                               uint64_t bytesOffset, const std::string& what,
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

bool StreamItemReader::NextIsTag(const char* tag) const {
  // The length is tested first, since memcmp would otherwise read past the end of the data.
  return Remaining() >= 4 && std::memcmp(in_->GetTagData(), tag, 4) == 0;
}

bool StreamItemReader::NextIsAnyTag() const {
  if (Remaining() < 4) return false;
  const char* next = in_->GetTagData();
  return IsTagByte(next[0]) && IsTagByte(next[1]) && IsTagByte(next[2]) &&
         IsTagByte(next[3]);
}

std::string StreamItemReader::DescribeNext() const {
  if (Remaining() == 0) return "the end of the data";
  if (NextIsAnyTag()) return "tag " + Quoted(std::string(in_->GetTagData(), 4));
  return "bytes " + Hex(in_->GetTagData(), Remaining(), 8);
}

bool StreamItemReader::Take(const char* tag) {
  // Stored before the tag is consumed, because afterwards Offset() lies behind it. It is set even
  // when the tag does not match.
  start_ = Offset();
  return in_->GetInfoIfTag(tag);
}

bool StreamItemReader::TakeBlock(Bytes* bytes, uint64_t itemOffset,
                                 const std::string& tag) {
  int64_t size = in_->PeekBlockSize();
  // A negative size means no complete block follows. This is settled before the allocation below,
  // so a damaged length cannot ask for more memory than the data could fill.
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

// An empty answer has three causes: the tag is not next, the block is cut short, or its size is
// wrong. The first emits nothing, so callers can treat a tag as optional; the other two have
// already emitted damage, so callers just return.
std::optional<StreamItemReader::Bytes> StreamItemReader::Expect(
    const char* tag, const std::string& label, size_t size) {
  if (!Take(tag)) return std::nullopt;
  uint64_t start = start_;
  Bytes bytes;
  if (!TakeBlock(&bytes, start, tag)) return std::nullopt;
  // The block is already consumed, so reading goes on behind it even when the size is wrong. Its
  // payload starts 12 bytes after the tag's start, behind the four-byte tag and the eight-byte
  // length.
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

std::optional<int32_t> StreamItemReader::Int(const char* tag,
                                             const std::string& label,
                                             std::string (*describe)(int)) {
  std::optional<Bytes> bytes = Expect(tag, label, 4);
  if (!bytes) return std::nullopt;
  int32_t value = ValueOf<int32_t>(*bytes);
  std::string text = std::to_string(value);
  if (describe != nullptr) text += " (" + describe(value) + ")";
  Tagged(start_, tag, 4, label, text, JsonValue::Integer(value));
  return value;
}

std::optional<bool> StreamItemReader::Bool(const char* tag,
                                           const std::string& label) {
  std::optional<Bytes> bytes = Expect(tag, label, 1);
  if (!bytes) return std::nullopt;
  unsigned char byte = static_cast<unsigned char>((*bytes)[0]);
  std::string text = byte != 0 ? "true" : "false";
  // A byte other than 0 or 1 counts as true but stays visible: 2 prints "true (byte 2)".
  if (byte > 1) text += " (byte " + std::to_string(byte) + ")";
  Tagged(start_, tag, 1, label, text, JsonValue::Bool(byte != 0));
  return byte != 0;
}

std::optional<GUID> StreamItemReader::Guid(const char* tag,
                                           const std::string& label) {
  std::optional<Bytes> bytes = Expect(tag, label, 16);
  if (!bytes) return std::nullopt;
  GUID guid = ValueOf<GUID>(*bytes);
  Tagged(start_, tag, 16, label, GuidToString(guid),
         JsonValue::String(GuidToString(guid)));
  return guid;
}

std::optional<std::string> StreamItemReader::Text(const char* tag,
                                                  const std::string& label,
                                                  size_t fieldSize) {
  std::optional<Bytes> bytes = Expect(tag, label, fieldSize);
  if (!bytes) return std::nullopt;
  // strnlen stops at the first zero or at the end of the field, so a field without a terminator is
  // not overrun. "Pool" in an 80-byte field gives four characters, while the item reports 80.
  std::string text(bytes->data(), strnlen(bytes->data(), bytes->size()));
  Tagged(start_, tag, static_cast<int64_t>(fieldSize), label,
         QuoteText(bytes->data(), bytes->size()), JsonValue::String(text));
  return text;
}

void StreamItemReader::Float(const char* tag, const std::string& label) {
  std::optional<Bytes> bytes = Expect(tag, label, 4);
  if (!bytes) return;
  const float number = ValueOf<float>(*bytes);
  Tagged(start_, tag, 4, label, FormatNumber(number), JsonValue::Float(number));
}

bool StreamItemReader::Marker(const char* tag, const std::string& label) {
  if (!Take(tag)) return false;
  Tagged(start_, tag, -1, label);
  return true;
}

void StreamItemReader::Absent(const char* tag, const std::string& what) {
  // A plain note, so unlike Missing() it does not mark the stream as damaged.
  Note(Offset(), Quoted(tag) + " absent: " + what);
}

// Turns a count from the stream into a loop bound. A missing or negative count gives 0, and a
// large one is cut to what the data can hold at four bytes, one tag, per entry: with 10 bytes
// left, 1000 becomes 2. The cast is exact because the result is then below an int32_t value.
int StreamItemReader::Count(std::optional<int32_t> count) {
  if (!count || *count < 0) return 0;
  uint64_t most = Remaining() / 4;
  if (static_cast<uint64_t>(*count) > most) {
    Damage("count larger than the data; only " + std::to_string(most) +
           " entries can follow");
    return static_cast<int>(most);
  }
  return *count;
}

void StreamItemReader::Missing(const char* tag) {
  Damage(Quoted(tag) + " missing; found " + DescribeNext());
}

void StreamItemReader::Unexpected(const std::string& where) {
  Damage(where + ": unexpected " + DescribeNext());
}

// Each round consumes at least one byte, so the loop ends on any input. The stop tag itself is
// left unread for the caller.
void StreamItemReader::DumpRaw(const char* stopTag, bool damage) {
  while (Remaining() > 0 && !(stopTag != nullptr && NextIsTag(stopTag))) {
    uint64_t start = Offset();
    if (NextIsAnyTag()) {
      std::string tag(in_->GetTagData(), 4);
      in_->AddBufferPos(4);
      // The length is looked for at the cursor, so the tag has to be skipped first. Without a
      // complete block behind it, the tag stands alone as a marker and the bytes after it are
      // examined afresh.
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
    // The first byte is known not to start a tag, so it is taken before testing again. The run
    // then grows until four tag-like bytes or the end, which keeps stray bytes together in one
    // item.
    do {
      in_->AddBufferPos(1);
      ++count;
    } while (Remaining() > 0 && !NextIsAnyTag());
    HexItem(start, "", bytes, count, start,
            "raw " + std::to_string(count) + (count == 1 ? " byte" : " bytes"),
            damage);
  }
}

void StreamItemReader::Leftover(const char* where) {
  if (Remaining() == 0) return;
  Damage(std::to_string(Remaining()) +
         (Remaining() == 1 ? " byte " : " bytes ") + where +
         ", read by no reader");
  // Opened after the damage line, so the raw items appear beneath it.
  Indent indent(*this);
  DumpRaw();
}
