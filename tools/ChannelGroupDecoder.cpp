/*
 * Walks a channel-group stream in file order and emits each item through the shared
 * StreamItemReader, whose position carries the state from one step to the next. DumpGroup reads
 * the head, then takes each entry's type and data block and runs DumpChannel inside that block.
 * DumpChannel reads the base data and picks a layout by type, passing InterfaceCreation data to
 * module_. Since module_ can come back to DumpChannel for channels held by members, channelDepth_
 * bounds the recursion.
 */
#include "tools/ChannelGroupDecoder.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "brindle/HostChannelTypes.h"
#include "interfacecreation/InterfaceCreation.h"
#include "tools/Describe.h"

namespace {

using Bytes = StreamItemReader::Bytes;
using Indent = StreamItemReader::Indent;

// Version of the channel-group layout and of a channel's base data that
// the loader reads; it refuses any other.
constexpr int32_t kKnownVersion = 1;

// Channels may hold channels (channel members); deeper nesting than this is
// shown as raw items.
constexpr int kMaxChannelDepth = 8;

}  // namespace

// module_ receives *this while this object is still being built, and channelDepth_, declared after
// it, has no value yet; ModuleLayoutDecoder's constructor must therefore not call back into the
// decoder.
ChannelGroupDecoder::ChannelGroupDecoder(StreamItemReader& reader,
                                         StoredDefinitions* definitions,
                                         const StoredDefinitions* known)
    : in_(reader),
      definitions_(definitions),
      module_(reader, *this, definitions, known) {}

void ChannelGroupDecoder::DumpGroup() {
  std::optional<int32_t> version =
      in_.Int("ZCGF", "channel-group file, version");
  if (!version) {
    in_.Missing("ZCGF");
    return;
  }
  if (*version != kKnownVersion) {
    in_.Damage("version " + std::to_string(*version) +
               " is not known (only version 1 is), so the file does not "
               "load; the rest is not decoded");
    in_.Loader().AddBufferPos(static_cast<int>(in_.Remaining()));
    return;
  }
  // CGGU, CGPN and CGPL are optional: each is looked at before it is taken, and a missing one is
  // noted as absent rather than as damage. definitions_ changes only for a value that was really
  // read.
  if (in_.NextIsTag("CGGU")) {
    if (std::optional<GUID> guid = in_.Guid("CGGU", "unique group GUID")) {
      definitions_->group.guid = *guid;
    }
  } else {
    in_.Absent("CGGU", "the group keeps its own unique GUID");
  }
  if (in_.NextIsTag("CGPN")) {
    if (std::optional<int32_t> number = in_.Int("CGPN", "pool number")) {
      definitions_->group.poolNumber = *number;
    }
  } else {
    in_.Absent("CGPN", "the group keeps its pool number");
  }
  if (in_.NextIsTag("CGPL")) {
    if (std::optional<std::string> name = in_.Text("CGPL", "pool name", 80)) {
      definitions_->group.poolName = *name;
    }
  } else {
    in_.Absent("CGPL", "the group keeps its pool name");
  }
  std::optional<int32_t> channels = in_.Int("CGCC", "channel count");
  if (!channels) {
    in_.Missing("CGCC");
    return;
  }
  int count = in_.Count(channels);
  for (int i = 0; i < count; ++i) {
    std::string position = "channel " + std::to_string(i);
    // An empty position is the marker alone, with no type or data after it. It still uses up an
    // index, so with CGNO at 1 the next entry is reported as channel 2.
    if (in_.Marker("CGNO", position + ": empty position")) continue;
    std::optional<GUID> type = in_.Guid("CGCH", position + ", type");
    if (!type) {
      in_.Unexpected(position);
      return;
    }
    Indent indent(in_);
    if (!in_.Take("CGCD")) {
      in_.Unexpected(position + " data");
      return;
    }
    uint64_t start = in_.ItemStart();
    Bytes data;
    if (!in_.TakeBlock(&data, start, "CGCD")) return;
    in_.Tagged(start, "CGCD", static_cast<int64_t>(data.size()),
               "channel data, " + std::to_string(data.size()) + " bytes, " +
                   ChannelTypeName(*type) + " channel");
    Indent inner(in_);
    // TakeBlock has moved the reader just past the block, so stepping back by its size gives the
    // offset of its first byte: a 40-byte block ending at 200 has base 160.
    uint64_t base = in_.Offset() - data.size();
    in_.InRegion(data, base, [&] { DumpChannel(*type); });
  }
}

void ChannelGroupDecoder::DumpChannel(const GUID& type) {
  std::optional<int32_t> version = in_.Int("ZCHN", "channel base, version");
  if (!version) {
    in_.Damage(
        "\"ZCHN\" missing: a channel's data starts with its base data, "
        "without which it does not load; found " +
        in_.DescribeNext());
    in_.DumpRaw();
    return;
  }
  if (*version != kKnownVersion) {
    in_.Damage("channel base version " + std::to_string(*version) +
               " is not known (only version 1 is), so the channel does not "
               "load");
    in_.DumpRaw();
    return;
  }
  in_.Text("ZCNM", "channel name", 80);
  in_.Int("ZCIT", "channel interface type");
  // Checked after the base data, so a channel that is too deep still shows its name. The outermost
  // channel sees depth 0; with a limit of 8, depths 0 to 7 are decoded.
  if (channelDepth_ >= kMaxChannelDepth) {
    in_.Note(in_.Offset(),
             "channels nested too deep to decode; the rest shown raw");
    in_.DumpRaw();
    return;
  }
  // Nothing returns between this increment and the decrement at the end; a return added there
  // would make later channels look deeper than they are.
  ++channelDepth_;
  if (type == kInterfaceCreationTypeGuid) {
    module_.DumpInterfaceCreation();
  } else if (type == kTextChannelTypeGuid) {
    if (in_.Take("ZTXT")) {
      uint64_t start = in_.ItemStart();
      Bytes text;
      if (in_.TakeBlock(&text, start, "ZTXT")) {
        // The quoted text is given the whole block, while the JSON string stops at the first zero
        // byte, or takes the whole block if it has none.
        in_.Tagged(
            start, "ZTXT", static_cast<int64_t>(text.size()), "text",
            QuoteText(text.data(), text.size()),
            JsonValue::String(std::string(
                text.begin(), std::find(text.begin(), text.end(), '\0'))));
      }
    }
  } else if (type == kDataChannelTypeGuid) {
    int count = in_.Count(in_.Int("ZDNC", "number count"));
    DumpNumbers(count);
  } else if (type == kSkipMarkerChannelTypeGuid) {
    in_.Int("ZSKP", "payload");
  } else if (type != kSkipDataChannelTypeGuid) {
    // Reached for types not named above, except kSkipDataChannelTypeGuid, which passes through
    // with nothing decoded or noted here.
    in_.Note(in_.Offset(), "the channel's own data has no known layout");
    in_.DumpRaw();
  }
  --channelDepth_;
}

// The values come from the block itself; `count`, read earlier from ZDNC, serves only to check the
// block's size.
void ChannelGroupDecoder::DumpNumbers(int count) {
  if (!in_.Take("ZDNV")) return;
  uint64_t start = in_.ItemStart();
  Bytes bytes;
  if (!in_.TakeBlock(&bytes, start, "ZDNV")) return;
  std::string text;
  // Whole floats only: a 10-byte block gives 2 numbers and leaves 2 bytes over. With a count of 3
  // it is also marked as damage, since 10 is not 12.
  size_t numbers = bytes.size() / 4;
  std::vector<float> all(numbers);
  if (numbers > 0) std::memcpy(all.data(), bytes.data(), 4 * numbers);
  // The text shows at most 32 numbers; the typed value holds them all.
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
    item.what += " (block of " + std::to_string(bytes.size()) + " bytes for " +
                 std::to_string(count) + " numbers)";
  }
  in_.Emit(item);
}
