/*
 * Walks the saved form of an InterfaceCreation channel, or of a run of class instances, and does
 * two jobs in one pass: the reader emits a dump item for what it takes, and the same items, caught
 * by a Capture and reduced by Summarize, fill the StoredDefinitions. A channel is stored as
 * definitions first and channel data after them, so the first pass returns layouts that tell the
 * second which slot holds a channel of which type. Class instances carry their own signatures or
 * borrow a layout from the known definitions. The tags do not identify a field by themselves,
 * since several are reused, so the reads must keep the order of the stream.
 */
#include "tools/ModuleLayoutDecoder.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "brindle/GuidText.h"
#include "brindle/HostChannelTypes.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/ItemTypes.h"
#include "tools/ChannelGroupDecoder.h"
#include "tools/Describe.h"

namespace {

using Bytes = StreamItemReader::Bytes;
using Indent = StreamItemReader::Indent;
using Capture = StreamItemReader::Capture;
using Layout = ModuleLayoutDecoder::Layout;
using MemberLayout = ModuleLayoutDecoder::MemberLayout;

// Packs the layout: empty slots are dropped, so an index into the result is not a slot number and
// each member carries its own. Three slots with the middle one empty give two members, with slots
// 0 and 2.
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
  // The layout is sized by the slot count and not by the number of members, so that empty slots
  // keep their place and entries in the stream line up with it.
  Layout layout(static_cast<size_t>(stored.slotCount));
  for (const StoredMember& member : stored.members) {
    // A slot outside the count has no entry in the layout; writing it would run past the vector.
    if (member.slot < 0 || member.slot >= stored.slotCount) continue;
    MemberLayout& entry = layout[static_cast<size_t>(member.slot)];
    entry.present = true;
    entry.classType = member.classType;
    entry.itemType = member.itemType;
    entry.name = member.name;
    entry.stored = member;
    // kindGuid holds a function GUID for function members, so only a channel member's may be taken
    // as a channel type.
    if (member.classType == kClassTypeChannel && !member.kindGuid.empty()) {
      entry.channelType = MakeGuid(member.kindGuid.c_str());
    }
  }
  return layout;
}

// One value from the items that decode it: its overloaded flag, then what
// the items hold, without a channel's base data.
StoredValue Summarize(const std::vector<DumpItem>& items) {
  // The flag is moved out of the items first, so that it does not count as content. Items without
  // a typed value are left out too, as they carry nothing to store.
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
  // A single item becomes the bare value instead of an object with one key. DumpMemberSignature
  // relies on this when it expects a plain string for a GUID.
  if (kept.size() == 1) {
    value.text = kept[0]->value;
    value.typed = kept[0]->typed;
    return value;
  }
  value.typed = JsonValue::Object();
  for (const DumpItem* item : kept) {
    std::string key = item->what;
    // Labels can repeat, and a second Set under the same key would lose a value. A function with
    // two parameters has two items labelled "name", which become the keys "name" and "name 2"; the
    // text keeps the plain label for both. With no items at all the result is an empty object.
    for (int n = 2; value.typed.Find(key) != nullptr; ++n) {
      key = item->what + " " + std::to_string(n);
    }
    value.typed.Set(key, item->typed);
    value.text +=
        (value.text.empty() ? "" : ", ") + item->what + ": " + item->value;
  }
  return value;
}

std::string VectorText(const float xyz[3]) {
  return "(" + FormatNumber(xyz[0]) + ", " + FormatNumber(xyz[1]) + ", " +
         FormatNumber(xyz[2]) + ")";
}

// Rests on the exact word ChannelTypeName gives for a type it does not know. If that word changes,
// DumpChannelData takes every type as one that can be made.
bool HasChannel(const GUID& type) { return ChannelTypeName(type) != "unknown"; }

}  // namespace

// definitions is written through without a check and must not be null; known may be null, and then
// class instances without a signature are shown raw. The decoder keeps the pointers and does not
// own what they point to.
ModuleLayoutDecoder::ModuleLayoutDecoder(StreamItemReader& reader,
                                         ChannelGroupDecoder& channels,
                                         StoredDefinitions* definitions,
                                         const StoredDefinitions* known)
    : in_(reader),
      channels_(channels),
      definitions_(definitions),
      known_(known) {}

// ---- The InterfaceCreation channel.

void ModuleLayoutDecoder::DumpInterfaceCreation() {
  // DumpInterfaceDefinition stamps channelGuid_ on each interface it stores. The old value is put
  // back on both ways out, so that a call made while another channel is being read leaves that
  // channel's GUID as it was.
  GUID outerChannel = channelGuid_;
  channelGuid_ = GUID{};
  if (std::optional<GUID> guid =
          in_.Guid("INID", "InterfaceCreation channel GUID")) {
    channelGuid_ = *guid;
  }
  ChannelLayout layout;
  int interfaces = in_.Count(in_.Int("ICIC", "interface count"));
  // One layout per position, empty ones included, so that the second pass can use the same index.
  // The count goes straight into a size, so it must not be negative here.
  layout.interfaces.resize(static_cast<size_t>(interfaces));
  // Where each position's definitions lie in the result, for the
  // channel-data pass.
  std::vector<size_t> stored(static_cast<size_t>(interfaces), SIZE_MAX);
  // A position that is empty or unreadable keeps SIZE_MAX, which the second pass takes as "no
  // definition".
  for (int i = 0; i < interfaces; ++i) {
    std::string name = "interface " + std::to_string(i);
    if (in_.Marker("ICIT", name + ": definition")) {
      Indent indent(in_);
      layout.interfaces[static_cast<size_t>(i)] = DumpInterfaceDefinition();
      // DumpInterfaceDefinition appends its record as its last step, so the last element is this
      // interface even if reading its members added others before it.
      stored[static_cast<size_t>(i)] = definitions_->interfaces.size() - 1;
    } else if (!in_.Marker("ICNO", name + ": empty position")) {
      in_.Unexpected(name);
    }
  }
  int combinations = in_.Count(in_.Int("ICCC", "combination count"));
  layout.combinations.resize(static_cast<size_t>(combinations));
  for (int j = 0; j < combinations; ++j) {
    std::string name = "combination " + std::to_string(j);
    // "ICI2" has three uses in this channel: it marks a combination's definition here, carries the
    // interface count of the next pass, and marks a combination's channel data at the end. Only
    // the place in the stream tells them apart.
    if (in_.Marker("ICI2", name + ": definition")) {
      Indent indent(in_);
      layout.combinations[static_cast<size_t>(j)] = DumpCombinationDefinition();
    } else if (!in_.Marker("ICN2", name + ": empty position")) {
      in_.Unexpected(name);
    }
  }
  // The second pass has a count of its own. When it cannot be read, the count of the first pass is
  // used, so three defined interfaces still give three entries.
  std::optional<int32_t> again =
      in_.Int("ICI2", "interface count of the channel-data pass");
  int channelData = again ? in_.Count(again) : interfaces;
  for (int i = 0; i < channelData; ++i) {
    std::string name = "interface " + std::to_string(i);
    if (in_.Marker("ICIT", name + ": channel data")) {
      Indent indent(in_);
      // The second count may be larger than the first, so i is checked against the layouts.
      // Without a definition there are no channel types to read the data by.
      if (static_cast<size_t>(i) < layout.interfaces.size() &&
          stored[static_cast<size_t>(i)] != SIZE_MAX) {
        DumpInterfaceChannelData(layout.interfaces[static_cast<size_t>(i)],
                                 stored[static_cast<size_t>(i)]);
      }
    } else if (!in_.Marker("ICNO", name + ": empty position")) {
      // Unlike the other loops, this one gives up the whole channel: the combinations' channel
      // data is not read either.
      in_.Unexpected(name + " channel data (loading stops here)");
      channelGuid_ = outerChannel;
      return;
    }
  }
  for (int j = 0; j < combinations; ++j) {
    std::string name = "combination " + std::to_string(j);
    if (in_.Marker("ICI2", name + ": channel data")) {
      Indent indent(in_);
      DumpCombinationChannelData(layout.combinations[static_cast<size_t>(j)]);
    } else if (!in_.Marker("ICN2", name + ": empty position")) {
      in_.Unexpected(name + " channel data");
    }
  }
  channelGuid_ = outerChannel;
}

// Returns the layout for the channel-data pass and appends the matching record to the definitions.
// The record is appended once per call even if fields could not be read, which the caller needs to
// find its index.
ModuleLayoutDecoder::Layout ModuleLayoutDecoder::DumpInterfaceDefinition() {
  StoredInterface stored;
  stored.channelGuid = channelGuid_;
  if (std::optional<GUID> guid = in_.Guid("INID", "interface GUID")) {
    stored.guid = *guid;
  }
  if (std::optional<bool> isPrivate = in_.Bool("INPI", "private")) {
    stored.isPrivate = *isPrivate;
  }
  if (std::optional<std::string> name =
          in_.Text("ININ", "interface name", 80)) {
    stored.name = *name;
  }
  int members = in_.Count(in_.Int("INIC", "member count"));
  // Counts all slots, empty ones too, while the stored members list has only those present.
  // FromStored needs this number to rebuild the layout.
  stored.slotCount = members;
  Layout layout(static_cast<size_t>(members));
  for (int m = 0; m < members; ++m) {
    std::string name = "member " + std::to_string(m);
    if (in_.Marker("INIT", name)) {
      Indent indent(in_);
      // The layout has its full size before the loop, so this reference stays valid while the
      // member is read.
      MemberLayout& member = layout[static_cast<size_t>(m)];
      member = DumpMemberSignature();
      in_.Note(in_.Offset(),
               "default value (" + ClassTypeName(member.classType) + ")");
      Indent inner(in_);
      Capture capture(in_);
      // The data form may name the channel type again and then replaces the one from the
      // signature, so kindGuid is set only after this call.
      DumpValueData(member.classType, &member.channelType);
      // The member's value object reads its data form after its
      // signature form: what the data form holds is what it keeps.
      member.stored.value = Summarize(capture.Items());
      member.stored.overloaded = member.stored.value.overloaded;
      if (member.classType == kClassTypeChannel) {
        // The key "function GUID" is the label DumpFunctionData gives its item; renaming it there
        // would break this lookup. When the key is not found, the GUID from the signature stands.
        member.stored.kindGuid = GuidToString(member.channelType);
      } else if (const JsonValue* function =
                     member.stored.value.typed.Find("function GUID")) {
        member.stored.kindGuid = function->GetString();
      }
    } else if (!in_.Marker("INNO", name + ": empty slot")) {
      in_.Unexpected(name);
    }
  }
  // Copies the stored parts of the layout, so it must wait until the loop has filled them.
  stored.members = ToStored(layout);
  definitions_->interfaces.push_back(std::move(stored));
  return layout;
}

// Reads the fields that describe a member, without its value. A field that cannot be read leaves
// its default, and the member still counts as present, because its marker was found.
ModuleLayoutDecoder::MemberLayout ModuleLayoutDecoder::DumpMemberSignature() {
  MemberLayout member;
  member.present = true;
  StoredMember& stored = member.stored;
  if (std::optional<bool> isPrivate = in_.Bool("IIPM", "private member")) {
    stored.isPrivate = *isPrivate;
  }
  std::optional<int32_t> itemType =
      in_.Int("IIIT", "item type", [](int type) { return ItemTypeName(type); });
  if (itemType) member.itemType = *itemType;
  std::optional<int32_t> envType = in_.Int(
      "IIET", "environment type", [](int type) { return EnvTypeName(type); });
  if (envType) stored.envType = *envType;
  std::optional<int32_t> classType = in_.Int(
      "IICT", "class type", [](int type) { return ClassTypeName(type); });
  if (classType) member.classType = *classType;
  if (std::optional<std::string> name = in_.Text("IIIN", "member name", 79)) {
    member.name = *name;
  }
  if (in_.Marker("IIIS", "signature of its value")) {
    Indent indent(in_);
    Capture capture(in_);
    DumpValueSignature(member.classType, &member.channelType);
    StoredValue signature = Summarize(capture.Items());
    stored.overloaded = signature.overloaded;
    // Of a signature only a GUID is left once the overloaded flag is taken out, so for a function
    // or a channel the summary is a bare string. The other class types leave an empty object, and
    // kindGuid stays as it was.
    if (signature.typed.GetType() == JsonValue::Type::kString) {
      stored.kindGuid = signature.typed.GetString();
    }
  }
  // The walk uses the layout's own fields, but ToStored copies only the stored part, so both must
  // hold the name and the types.
  stored.name = member.name;
  stored.itemType = member.itemType;
  stored.classType = member.classType;
  return member;
}

// The flag and a function's GUID are not returned: the caller gets them from the captured items.
// Only the channel type is handed back directly, because later reads depend on it, and it is left
// alone when it cannot be read.
void ModuleLayoutDecoder::DumpValueSignature(int classType, GUID* channelType) {
  // A class type outside this range has no value object, so not even the overloaded flag follows
  // and nothing may be taken from the stream.
  if (classType < kClassTypeFunction || classType > kClassTypeChannel) {
    return;
  }
  in_.Bool("IIOM", "overloaded");
  if (classType == kClassTypeFunction) {
    in_.Guid("IIIT", "function GUID");
  } else if (classType == kClassTypeChannel) {
    std::optional<GUID> type = in_.Guid("IIIT", "channel type");
    if (type) *channelType = *type;
  }
}

// One value object's data form, by its class type.
void ModuleLayoutDecoder::DumpValueData(int classType, GUID* channelType) {
  if (classType < kClassTypeFunction || classType > kClassTypeChannel) {
    in_.Note(in_.Offset(), "no value object for class type " +
                               std::to_string(classType) + ", so no value");
    return;
  }
  in_.Bool("IIOM", "overloaded");
  switch (classType) {
    case kClassTypeFunction:
      DumpFunctionData();
      break;
    case kClassTypeText:
      // The tag is only looked at, not taken, because DumpChannel reads the channel from its
      // start. A text member without a text channel has nothing more to read here.
      if (in_.NextIsTag("ZCHN")) {
        in_.Note(in_.Offset(), "text channel");
        Indent indent(in_);
        channels_.DumpChannel(kTextChannelTypeGuid);
      }
      break;
    case kClassTypeValue:
      in_.Float("IIVE", "value");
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

void ModuleLayoutDecoder::DumpFunctionData() {
  // "IIPC" and "IIPN" both come twice in this form: first as the pool name and the public name,
  // then as the parameter count and a parameter's name. Swapping reads would take a number for a
  // text.
  in_.Guid("IIIT", "function GUID");
  in_.Bool("IIFU", "overloaded (older form)");
  in_.Text("IIPC", "pool name", 99);
  in_.Text("IIPN", "public name", 99);
  int count = in_.Count(in_.Int("IIPC", "parameter count"));
  for (int i = 0; i < count; ++i) {
    std::string name = "parameter " + std::to_string(i);
    // The type comes first and shows that the parameter exists; the name follows only then. An
    // empty parameter is a marker alone.
    if (in_.Guid("IIPT", name + ", type")) {
      Indent indent(in_);
      in_.Text("IIPN", "name", 79);
    } else if (!in_.Marker("IINI", name + ": empty")) {
      in_.Unexpected(name);
    }
  }
}

// The tagged form is taken only for a block of exactly 12 bytes, as the
// vector's reader does; anything else is the 12 raw bytes.
void ModuleLayoutDecoder::DumpVector() {
  float xyz[3];
  if (in_.Loader().IsTaggedBlockNext("IIVE", 12)) {
    // The result is used without a check, since the test above has just found this tag with this
    // size.
    std::optional<Bytes> tagged = in_.Expect("IIVE", "vector", 12);
    std::memcpy(xyz, tagged->data(), 12);
    in_.Tagged(in_.ItemStart(), "IIVE", 12, "vector", VectorText(xyz),
               JsonValue::Floats(xyz, 3));
    return;
  }
  // Taken before the read, which moves the offset. Raw bytes have no tag to start from, so the
  // item is put together by hand with this offset.
  uint64_t start = in_.Offset();
  if (!in_.Loader().ReadRawData(xyz, 12)) {
    in_.Damage("vector: fewer than 12 bytes remain");
    return;
  }
  DumpItem item;
  item.offset = start;
  item.size = 12;
  item.what = "vector, 12 raw bytes";
  item.value = VectorText(xyz);
  item.typed = JsonValue::Floats(xyz, 3);
  in_.Emit(item);
}

void ModuleLayoutDecoder::DumpMatrix() {
  // A matrix has the tagged form only: 16 floats of 4 bytes make the 64.
  std::optional<Bytes> bytes = in_.Expect("IIMA", "matrix", 64);
  if (!bytes) return;
  float elements[16];
  std::memcpy(elements, bytes->data(), 64);
  std::string text = "[";
  for (int i = 0; i < 16; ++i) {
    // A semicolon goes before elements 4, 8 and 12 and a space before the others, so the text
    // shows four groups of four: "[a b c d; e f g h; ...]".
    if (i > 0) text += (i % 4 == 0) ? "; " : " ";
    text += FormatNumber(elements[i]);
  }
  in_.Tagged(in_.ItemStart(), "IIMA", 64, "matrix", text + "]",
             JsonValue::Floats(elements, 16));
}

// As the vector: the tagged form only for a block of exactly 16 bytes.
void ModuleLayoutDecoder::DumpChannelType(GUID* channelType) {
  if (in_.Loader().IsTaggedBlockNext("IIIT", 16)) {
    if (std::optional<GUID> tagged = in_.Guid("IIIT", "channel type")) {
      *channelType = *tagged;
    }
    return;
  }
  uint64_t start = in_.Offset();
  GUID type;
  // Read into a local first, so that a short read leaves the caller's channel type untouched.
  if (!in_.Loader().ReadRawData(&type, sizeof(type))) {
    in_.Damage("channel type: fewer than 16 bytes remain");
    return;
  }
  *channelType = type;
  DumpItem item;
  item.offset = start;
  item.size = 16;
  item.what = "channel type, 16 raw bytes";
  item.value = GuidToString(type) + " (" + ChannelTypeName(type) + ")";
  item.typed = JsonValue::String(GuidToString(type));
  in_.Emit(item);
}

// ---- Channel data: what a channel member keeps of its channel.

void ModuleLayoutDecoder::DumpChannelData(const GUID& type) {
  // Scrambled data tells its length, so that a loader without the type
  // passes it over; plain data of such a type is never written.
  const bool made = HasChannel(type);
  // Nothing is taken from the stream in this case, so the caller goes on at the same place.
  if (!made && !in_.NextIsTag("SAPR")) {
    in_.Note(in_.Offset(), "no channel of type " + GuidToString(type) +
                               " is made, so there is no channel data");
    return;
  }
  if (in_.Marker("SKDA", "channel of the skip-data type, no data")) return;
  if (in_.Marker("SKIC", "skip marker")) return;
  // Scrambled data is the tag with a block that holds the length, then a second block without a
  // tag that holds the data. The item's start must be fetched before the blocks move the reader
  // on.
  if (in_.Take("SAPR")) {
    uint64_t start = in_.ItemStart();
    Bytes sizeBytes;
    if (!in_.TakeBlock(&sizeBytes, start, "SAPR")) return;
    // A length block of another size counts as 0, so any data after it is reported as a mismatch
    // below.
    uint32_t size = sizeBytes.size() == 4
                        ? StreamItemReader::ValueOf<uint32_t>(sizeBytes)
                        : 0;
    in_.Tagged(start, "SAPR", static_cast<int64_t>(sizeBytes.size()),
               "scrambled channel data, " + std::to_string(size) + " bytes");
    Bytes data;
    if (!in_.TakeBlock(&data, in_.Offset(), "")) return;
    // A mismatch is reported, but decoding goes on with the bytes that are there: with 200
    // announced and 180 found, 180 are used.
    if (data.size() != size) {
      in_.Damage("scrambled block of " + std::to_string(data.size()) +
                 " bytes, announced " + std::to_string(size));
    }
    // The data block has already been taken, so returning here leaves the reader just behind it.
    if (!made) {
      in_.Note(in_.Offset(), "data of a channel of type " + GuidToString(type) +
                                 ", which is not made here: passed over");
      return;
    }
    // Works in place on the local copy and must come before the channel is read from it.
    ScrambleChannelData(data.data(), static_cast<uint32_t>(data.size()));
    Indent indent(in_);
    // The reader stands behind the block, so its first byte lies data.size() back: at offset 1000
    // with 200 bytes the base is 800. With it, items inside the block show their place in the
    // whole stream.
    uint64_t base = in_.Offset() - data.size();
    in_.InRegion(data, base, [&] { channels_.DumpChannel(type); });
    return;
  }
  in_.Note(in_.Offset(), "a " + ChannelTypeName(type) + " channel's own data");
  Indent indent(in_);
  channels_.DumpChannel(type);
}

// `stored` is the index of the interface's definitions in the result.
void ModuleLayoutDecoder::DumpInterfaceChannelData(const Layout& layout,
                                                   size_t stored) {
  // Has one entry per slot of the definition, in the same order. Members that are not channels
  // have just their marker here.
  for (size_t m = 0; m < layout.size(); ++m) {
    std::string name = "member " + std::to_string(m);
    if (in_.Marker("INIT", name)) {
      const MemberLayout& member = layout[m];
      if (member.present && member.classType == kClassTypeChannel) {
        Indent indent(in_);
        Capture capture(in_);
        DumpChannelData(member.channelType);
        StoredValue data = Summarize(capture.Items());
        // The members are packed, so the slot must be searched for. The record is looked up by
        // index after the data is read, which holds even if reading it made the vector of
        // interfaces grow.
        for (StoredMember& kept : definitions_->interfaces[stored].members) {
          if (kept.slot == static_cast<int>(m)) kept.channelData = data;
        }
      }
    } else if (!in_.Marker("INNO", name + ": empty slot")) {
      in_.Unexpected(name + " channel data");
    }
  }
}

// ---- Combinations.

ModuleLayoutDecoder::CombinationLayout
ModuleLayoutDecoder::DumpCombinationDefinition() {
  StoredCombination stored;
  CombinationLayout layout;
  if (std::optional<GUID> guid = in_.Guid("ICID", "combination GUID")) {
    stored.guid = *guid;
  }
  if (std::optional<bool> isPrivate = in_.Bool("ICPC", "private")) {
    stored.isPrivate = *isPrivate;
  }
  if (std::optional<std::string> name =
          in_.Text("IIIN", "combination name", 79)) {
    stored.name = *name;
  }
  // "ICIC" also carries the interface count of the channel and the position count of a class
  // instance.
  int positions = in_.Count(in_.Int("ICIC", "position count"));
  stored.positionCount = positions;
  layout.positions.resize(static_cast<size_t>(positions));
  for (int p = 0; p < positions; ++p) {
    StoredPosition position;
    position.position = p;
    // An empty or unreadable position is not stored, but its layout stays in place as an empty
    // one, so indexes still match in the channel-data pass.
    if (!DumpPositionDef(p, &position)) continue;
    Indent indent(in_);
    // A reference and not a copy, because DumpInstanceData below writes into it the channel types
    // that the values name, and DumpCombinationChannelData needs them later.
    Layout& members = layout.positions[static_cast<size_t>(p)];
    members = DumpOptionalSignature();
    position.signature = ToStored(members);
    // Tells how many slots the signature has, which the packed list beside it cannot show.
    position.signatureSlots = static_cast<int>(members.size());
    in_.Note(in_.Offset(), "template instance");
    Indent inner(in_);
    DumpInstanceData(&members, &position.values);
    stored.positions.push_back(std::move(position));
  }
  definitions_->combinations.push_back(std::move(stored));
  return layout;
}

void ModuleLayoutDecoder::DumpCombinationChannelData(
    CombinationLayout& layout) {
  // This pass repeats the positions' heads and signatures. They are read to get past them and to
  // be dumped; the records were stored in the definition pass, so the position here is dropped.
  int positions = in_.Count(in_.Int("ICIC", "position count"));
  for (int p = 0; p < positions; ++p) {
    StoredPosition position;
    if (!DumpPositionDef(p, &position)) continue;
    Indent indent(in_);
    Layout members = DumpOptionalSignature();
    if (static_cast<size_t>(p) < layout.positions.size()) {
      // The template's channel members hold channels of the types its
      // data named in the definition pass.
      const Layout& stored = layout.positions[static_cast<size_t>(p)];
      // The two signatures are read separately and may differ in length, so the loop stops at the
      // shorter one.
      for (size_t m = 0; m < members.size() && m < stored.size(); ++m) {
        // A zero GUID means that the definition pass found no channel type for this slot; the type
        // from the signature is then kept.
        if (!IsZeroGuid(stored[m].channelType)) {
          members[m].channelType = stored[m].channelType;
        }
      }
    }
    in_.Note(in_.Offset(), "template instance channel data");
    Indent inner(in_);
    DumpInstanceChannelData(members);
  }
}

// A combination position's head: false for an empty position ("ICNI") or
// one whose InterfaceDef is missing (marked), true when its data follows.
bool ModuleLayoutDecoder::DumpPositionDef(int p, StoredPosition* position) {
  std::string name = "position " + std::to_string(p);
  if (in_.Marker("ICNI", name + ": empty")) return false;
  if (DumpInterfaceDef("ICID", name, position)) return true;
  in_.Unexpected(name);
  return false;
}

bool ModuleLayoutDecoder::DumpInterfaceDef(const char* tag,
                                           const std::string& label,
                                           StoredPosition* position) {
  // The block holds two GUIDs of 16 bytes, the channel's first and the interface's from byte 16
  // on. The same tag with a single GUID is the combination's own.
  std::optional<Bytes> bytes = in_.Expect(tag, label, 32);
  if (!bytes) return false;
  GUID channel = StreamItemReader::ValueOf<GUID>(*bytes);
  GUID iface;
  std::memcpy(&iface, bytes->data() + 16, 16);
  position->channelGuid = channel;
  position->interfaceGuid = iface;
  JsonValue def = JsonValue::Object();
  def.Set("channel", JsonValue::String(GuidToString(channel)));
  def.Set("interface", JsonValue::String(GuidToString(iface)));
  in_.Tagged(in_.ItemStart(), tag, 32, label,
             "interface " + GuidToString(iface) + " of channel " +
                 GuidToString(channel),
             std::move(def));
  return true;
}

// The interface signature a saved position may carry ("ICSI"), or none.
ModuleLayoutDecoder::Layout ModuleLayoutDecoder::DumpOptionalSignature() {
  // No signature and a signature with no members both give an empty layout. A caller that must
  // tell them apart has to look for the tag before this call.
  if (!in_.Marker("ICSI", "interface signature")) return Layout();
  Indent indent(in_);
  return DumpSignature();
}

// Like the members of an interface definition, but without default values after them.
ModuleLayoutDecoder::Layout ModuleLayoutDecoder::DumpSignature() {
  int members = in_.Count(in_.Int("INIC", "member count"));
  Layout layout(static_cast<size_t>(members));
  for (int m = 0; m < members; ++m) {
    std::string name = "member " + std::to_string(m);
    // The slot is counted but not marked as present, so later slots keep their numbers and
    // ToStored leaves this one out.
    if (in_.Marker("SKIP", name + ": function member left out")) continue;
    if (in_.Marker("INIT", name)) {
      Indent indent(in_);
      layout[static_cast<size_t>(m)] = DumpMemberSignature();
    } else if (!in_.Marker("INNO", name + ": empty slot")) {
      in_.Unexpected(name);
    }
  }
  return layout;
}

// An interface instance's own values: one entry per member, as many as
// the signature names (or as many as follow when it names none).
// The values read are added to *values.
void ModuleLayoutDecoder::DumpInstanceData(Layout* members,
                                           std::vector<StoredValue>* values) {
  // Without a signature the number of entries is unknown, so the loop runs until a tag comes that
  // starts no entry.
  size_t limit = members->empty() ? SIZE_MAX : members->size();
  for (size_t m = 0; m < limit; ++m) {
    std::string name = "member " + std::to_string(m);
    if (in_.Marker("SKIP", name + ": function value left out")) continue;
    if (in_.Marker("IFNS", name + ": no value of its own")) continue;
    if (!in_.Marker("IFSI", name + ": its own value")) break;
    Indent indent(in_);
    // The class type stored with the value comes before the one in the signature. When neither
    // gives one, -1 stays and the value is shown raw.
    int classType = -1;
    if (std::optional<int32_t> typed = in_.Int("INCT", "class type")) {
      classType = *typed;
    } else if (m < members->size() && (*members)[m].present) {
      classType = (*members)[m].classType;
    }
    GUID channelType = {};
    if (classType >= kClassTypeFunction && classType <= kClassTypeChannel) {
      Capture capture(in_);
      DumpValueData(classType, &channelType);
      values->push_back(Summarize(capture.Items()));
      // Only members with a value of their own are added, so each value needs its slot: own values
      // in members 0 and 2 give two values, with slots 0 and 2.
      values->back().slot = static_cast<int>(m);
      // Replaces the type from the signature with what the value names, for
      // DumpInstanceChannelData to use. For a value that is not a channel this is the zero GUID.
      if (m < members->size()) (*members)[m].channelType = channelType;
    } else {
      in_.Note(in_.Offset(), "value of a member the signature does not name");
      // Goes up to the end tag, which the check below then takes, so the next member is read from
      // the right place.
      in_.DumpRaw("ENDL");
    }
    if (!in_.Marker("ENDL", "end of the value"))
      in_.Unexpected("end of the value");
  }
}

// Must run after DumpInstanceData for the same instance, which leaves the channel types in the
// members. A slot beyond the members gets the zero GUID as its type.
void ModuleLayoutDecoder::DumpInstanceChannelData(const Layout& members) {
  size_t limit = members.empty() ? SIZE_MAX : members.size();
  for (size_t m = 0; m < limit; ++m) {
    std::string name = "member " + std::to_string(m);
    if (in_.Marker("IFNS", name + ": no value of its own")) continue;
    if (!in_.Marker("IFSI", name + ": its own value")) break;
    Indent indent(in_);
    GUID type = m < members.size() ? members[m].channelType : GUID{};
    if (in_.Marker("CHAC", "channel data")) {
      Indent inner(in_);
      DumpChannelData(type);
    } else if (!in_.Marker("OCHA", "not a channel member, no channel data")) {
      // An entry with neither marker gives its class type instead, followed by channel data if it
      // is a channel. An end tag is taken if there is one, but its absence is not reported.
      std::optional<int32_t> typed = in_.Int("INCT", "class type");
      if (!typed) {
        in_.Unexpected(name);
        continue;
      }
      if (*typed == kClassTypeChannel) DumpChannelData(type);
      in_.Marker("ENDL", "end of the value");
    }
  }
}

// ---- Class instances, as a holding module saves them one after another.

void ModuleLayoutDecoder::DumpClassInstances() {
  // Instances follow one another without a count, so the loop ends with the data. k also counts
  // instances that were not saved, so the index is the place in the stream.
  for (int k = 0; in_.Remaining() > 0; ++k) {
    std::string name = "class instance " + std::to_string(k);
    StoredClassInstance stored;
    stored.index = k;
    stored.offset = in_.Offset();
    if (in_.Marker("ICNS", name + ": not saved")) {
      stored.notSaved = true;
      stored.end = in_.Offset();
      definitions_->classInstances.push_back(std::move(stored));
      continue;
    }
    std::optional<int32_t> count = in_.Int("ICIC", name + ", position count");
    // Without a position count there is no way to find where the next instance starts, so reading
    // ends here and this one is not stored.
    if (!count) return;
    Indent indent(in_);
    int positions = in_.Count(count);
    stored.positionCount = positions;
    for (int p = 0; p < positions; ++p) {
      std::string position = "position " + std::to_string(p);
      if (in_.Marker("ICNF", position + ": empty")) continue;
      std::optional<GUID> guid = in_.Guid("ICTD", position + ", interface");
      if (!guid) {
        in_.Unexpected(position);
        continue;
      }
      Indent inner(in_);
      StoredClassInstancePosition kept;
      kept.position = p;
      kept.interfaceGuid = *guid;
      // Must be asked before the next line takes the tag; afterwards an empty signature looks the
      // same as none.
      kept.hasSignature = in_.NextIsTag("ICSI");
      Layout members = DumpOptionalSignature();
      // Copied before DumpInterfaceInstance, which may fill an empty layout from a known
      // definition. The record thus shows what the stream held and not what was borrowed.
      kept.signature = ToStored(members);
      kept.signatureSlots = static_cast<int>(members.size());
      DumpInterfaceInstance(*guid, &members, &kept.values);
      if (!in_.Marker("ENDI", "end of the position")) {
        in_.Unexpected("end of the position");
      }
      stored.positions.push_back(std::move(kept));
    }
    // With the offset taken at the start this bounds the instance's bytes, the end not included.
    stored.end = in_.Offset();
    definitions_->classInstances.push_back(std::move(stored));
  }
}

// A class instance's instance of one interface. Its entries are as many
// as the signature stored before it counts; without one (or with an
// empty one) as many as the interface's definition has member slots,
// which only the group that defines it tells.
void ModuleLayoutDecoder::DumpInterfaceInstance(
    const GUID& guid, Layout* members, std::vector<StoredValue>* values) {
  // Without this marker the position has no values, and the caller goes on to look for its end.
  if (!in_.Marker("ICIF", "interface instance")) return;
  if (members->empty()) {
    const StoredInterface* defined =
        known_ != nullptr ? known_->FindInterface(guid) : nullptr;
    if (defined == nullptr) {
      in_.Note(in_.Offset(),
               "saved without a signature: its values are read by the "
               "definition of interface " +
                   GuidToString(guid) +
                   ", which no group file given holds (brindle dump --groups "
                   "FILE names one); shown raw");
      // Reads up to the end tag of the position, which the caller then takes, so the positions
      // after it can still be decoded.
      Indent raw(in_);
      in_.DumpRaw("ENDI");
      return;
    }
    *members = FromStored(*defined);
    in_.Note(in_.Offset(),
             "read by the definition of interface " +
                 QuoteText(defined->name.c_str(), defined->name.size()) + " (" +
                 std::to_string(defined->slotCount) + " member slots)");
  }
  // The values come first and their channel data second, as two runs over the same slots. The
  // first run also writes the channel types into *members, so the two calls cannot be swapped.
  Indent indent(in_);
  DumpInstanceData(members, values);
  in_.Note(in_.Offset(), "its channel data");
  Indent channels(in_);
  DumpInstanceChannelData(*members);
}
