/*
 * Turns live project objects into plain structs and compares two such descriptions. Describing
 * goes from groups through channels to interfaces, combinations and values; since a value can hold
 * a channel, which is described like any other, the walk is recursive. Empty positions are kept as
 * empty optionals, so an index in a description equals the index in the running object. Comparing
 * walks both descriptions in step, extends a text path at each level and collects differences in
 * one shared list up to a limit. A separate trimming pass works on descriptions alone and predicts
 * what a load returns.
 */
#include "testing/ProjectModel.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "brindle/ClassInstance.h"
#include "brindle/EngineInterface.h"
#include "brindle/GuidText.h"
#include "brindle/HostChannelTypes.h"
#include "brindle/InterfaceRegistry.h"
#include "brindle/Zel_ChannelGroup.h"
#include "brindle/Zel_DataChannel.h"
#include "brindle/Zel_SkipMarkerChannel.h"
#include "brindle/Zel_TextChannel.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/IItemFunction.h"
#include "interfacecreation/IItemMatrix.h"
#include "interfacecreation/IItemText.h"
#include "interfacecreation/IItemValue.h"
#include "interfacecreation/IItemVector.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/InterfaceMember.h"

namespace model {
namespace {

// The text up to its first zero, and at most `size` bytes.
std::string TextOf(const char* text, size_t size) {
  // The name need not end in a zero: an 80-byte field with no zero in it gives all 80 bytes, while
  // "abc" followed by a zero gives 3. Null gives an empty string, so it can't be told from an
  // empty name.
  if (text == nullptr) return std::string();
  const void* zero = std::memchr(text, 0, size);
  return std::string(
      text, zero != nullptr
                ? static_cast<size_t>(static_cast<const char*>(zero) - text)
                : size);
}

}  // namespace

Interface DescribeInterface(::Interface* iface) {
  Interface described;
  const InterfaceDef def = iface->GetInterfaceDef();
  described.channelGuid = def.interfaceCreationGuid;
  described.guid = def.interfaceGuid;
  described.name = TextOf(iface->GetName(), 80);
  described.isPrivate = iface->GetInterfaceIsPrivate();
  for (int m = 0; m < iface->GetMemberCount(); ++m) {
    InterfaceMember* member = iface->GetMember(m);
    if (member == nullptr) {
      // A missing member still takes a slot, otherwise later members would move down and be
      // compared with the wrong ones.
      described.members.emplace_back();
      continue;
    }
    Member slot;
    slot.number = member->GetMemberIndexNr();
    slot.itemType = member->GetItemType();
    slot.envType = member->GetEnvType();
    slot.classType = member->GetClassType();
    slot.name = TextOf(member->GetName(), 80);
    slot.isPrivate = member->GetIsMemberPrivate();
    // The member's own value object goes into a list of zero or one elements. If it is a channel
    // value that holds a channel, DescribeValue goes on into that channel and may come back here
    // for its interfaces.
    if (MemberInstance* internal = member->GetInternalInstance()) {
      slot.internal.push_back(DescribeValue(internal));
    }
    described.members.emplace_back(std::move(slot));
  }
  return described;
}

namespace {

Combination DescribeCombination(InterfaceCombination* combination) {
  Combination described;
  described.guid = combination->GetClassDef().classGuid;
  described.name = TextOf(combination->GetName(), 79);
  described.isPrivate = combination->GetClassIsPrivate();
  for (int p = 0; p < combination->GetInterfaceCount(); ++p) {
    ::Interface* iface = combination->GetInterface(p);
    if (iface == nullptr) {
      described.positions.emplace_back();
      continue;
    }
    Position position;
    const InterfaceDef def = iface->GetInterfaceDef();
    position.channelGuid = def.interfaceCreationGuid;
    position.interfaceGuid = def.interfaceGuid;
    // The internal instance is itself a template, so it is described with template -1. Its entries
    // can therefore be none, default or owned, but not kTemplate.
    position.internal =
        DescribeInstance(iface, combination->GetInternalInstanceNr(p), -1);
    described.positions.emplace_back(std::move(position));
  }
  return described;
}

// Removes empty positions from the end only. A hole before a filled position must stay, because it
// fixes the numbers of those after it: [A, empty, B, empty, empty] becomes [A, empty, B], and a
// list of nothing but holes becomes empty.
template <typename T>
void TrimTrailing(std::vector<std::optional<T>>* list) {
  while (!list->empty() && !list->back().has_value()) list->pop_back();
}

// Declared ahead because values and channels contain each other: TrimValue calls TrimChannel,
// which reaches TrimValue again through default values and internal instances.
void TrimValue(Value* value);

// The entries list keeps its length, since there is one entry per member slot. The trimming
// applies to the values inside, which DescribeInstance fills in for owned entries.
void TrimInstance(Instance* instance) {
  for (Entry& entry : instance->entries) {
    for (Value& value : entry.value) TrimValue(&value);
  }
}

// Trims a channel at every depth. An interface or combination that is present stays even if
// nothing is left inside it: a combination whose positions are all empty ends with zero positions
// but keeps its own place in the list.
void TrimChannel(Channel* channel) {
  TrimTrailing(&channel->interfaces);
  TrimTrailing(&channel->combinations);
  for (std::optional<Interface>& iface : channel->interfaces) {
    if (!iface) continue;
    // The member list is walked but not shortened, because empty member slots at its end survive a
    // load.
    for (std::optional<Member>& member : iface->members) {
      if (!member) continue;
      for (Value& value : member->internal) TrimValue(&value);
    }
  }
  for (std::optional<Combination>& combination : channel->combinations) {
    if (!combination) continue;
    TrimTrailing(&combination->positions);
    for (std::optional<Position>& position : combination->positions) {
      if (position) TrimInstance(&position->internal);
    }
  }
}

// No test of the kind is needed: parameters and channel are empty lists unless DescribeValue found
// a function or a channel.
void TrimValue(Value* value) {
  TrimTrailing(&value->parameters);
  for (Channel& channel : value->channel) TrimChannel(&channel);
}

// Collects differences under a path.
class Comparison {
 public:
  // The list is borrowed, not owned, so it must outlive the comparison. Differences already in it
  // count towards the limit.
  Comparison(std::vector<std::string>* found, size_t limit)
      : found_(found), limit_(limit) {}

  // With a limit of 0 this is true from the start and nothing is recorded. The walk itself isn't
  // cut short by a full list; Field and Note just stop adding to it.
  bool Full() const { return found_->size() >= limit_; }

  template <typename T>
  void Field(const std::string& path, const T& expected, const T& actual) {
    // The limit is tested first, so that once the list is full neither the comparison nor the text
    // formatting is done.
    if (Full() || Same(expected, actual)) return;
    std::ostringstream line;
    line << path << ": expected " << Show(expected) << ", found "
         << Show(actual);
    found_->push_back(line.str());
  }
  void Note(const std::string& path, const std::string& what) {
    if (!Full()) found_->push_back(path + ": " + what);
  }

 private:
  // Floats are compared by their bits, as a saved number must come back exactly. A NaN equals an
  // identical NaN, which == would deny, and 0 differs from -0, which == would call equal. Being no
  // template, this overload is preferred to the one below for floats.
  static bool Same(float a, float b) {
    return std::memcmp(&a, &b, sizeof(float)) == 0;
  }
  template <typename T>
  static bool Same(const T& a, const T& b) {
    return a == b;
  }
  static std::string Show(const GUID& guid) { return GuidToString(guid); }
  static std::string Show(const std::string& text) {
    std::string shown = "\"";
    // Taking the bytes as unsigned matters for those from 0x80 up: as a negative char, such a byte
    // would be widened by the format call to more than two hex digits.
    for (unsigned char c : text) {
      // Quotes and backslashes are escaped along with unprintable bytes, so the shown text can't
      // be misread: a tab appears as \x09 and a quote as \x22.
      if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
        shown += static_cast<char>(c);
      } else {
        // Room for a backslash, an x, two hex digits and the closing zero.
        char escaped[5];
        std::snprintf(escaped, sizeof(escaped), "\\x%02X", c);
        shown += escaped;
      }
    }
    return shown + "\"";
  }
  // Without this overload the template below would print a bool as 1 or 0.
  static std::string Show(bool value) { return value ? "true" : "false"; }
  template <typename T>
  static std::string Show(const T& value) {
    std::ostringstream text;
    text << value;
    return text.str();
  }

  std::vector<std::string>* found_;
  size_t limit_;
};

// Every overload, so that the list comparisons below find each of them.
void Compare(Comparison& c, const std::string& path, const float& expected,
             const float& actual);
void Compare(Comparison& c, const std::string& path, const Parameter& expected,
             const Parameter& actual);
void Compare(Comparison& c, const std::string& path, const Value& expected,
             const Value& actual);
void Compare(Comparison& c, const std::string& path, const Entry& expected,
             const Entry& actual);
void Compare(Comparison& c, const std::string& path, const Instance& expected,
             const Instance& actual);
void Compare(Comparison& c, const std::string& path, const Member& expected,
             const Member& actual);
void Compare(Comparison& c, const std::string& path, const Interface& expected,
             const Interface& actual);
void Compare(Comparison& c, const std::string& path, const Position& expected,
             const Position& actual);
void Compare(Comparison& c, const std::string& path,
             const Combination& expected, const Combination& actual);
void Compare(Comparison& c, const std::string& path, const Channel& expected,
             const Channel& actual);
void Compare(Comparison& c, const std::string& path, const Group& expected,
             const Group& actual);
void Compare(Comparison& c, const std::string& path,
             const ClassInstance& expected, const ClassInstance& actual);
template <typename T>
void Compare(Comparison& c, const std::string& path,
             const std::optional<T>& expected, const std::optional<T>& actual);

template <typename T>
void CompareList(Comparison& c, const std::string& path,
                 const std::vector<T>& expected, const std::vector<T>& actual) {
  // A difference in length is one finding, after which the positions both lists have are still
  // compared. With 3 expected and 2 found, the count is reported and then positions 0 and 1 are
  // checked; position 2 gets no line of its own.
  c.Field(path + " count", expected.size(), actual.size());
  for (size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
    Compare(c, path + "[" + std::to_string(i) + "]", expected[i], actual[i]);
  }
}

template <typename T>
void Compare(Comparison& c, const std::string& path,
             const std::optional<T>& expected, const std::optional<T>& actual) {
  // If just one side is filled, a single note stands for the whole subtree and the comparison
  // stops there. Two empty positions are equal and give nothing.
  if (expected.has_value() != actual.has_value()) {
    c.Note(path, expected ? "expected an entry, found an empty position"
                          : "expected an empty position, found an entry");
    return;
  }
  if (expected) Compare(c, path, *expected, *actual);
}

void Compare(Comparison& c, const std::string& path, const Parameter& expected,
             const Parameter& actual) {
  c.Field(path + " name", expected.name, actual.name);
  c.Field(path + " type", expected.type, actual.type);
}

void Compare(Comparison& c, const std::string& path, const float& expected,
             const float& actual) {
  c.Field(path, expected, actual);
}

void Compare(Comparison& c, const std::string& path, const Value& expected,
             const Value& actual) {
  c.Field(path + " kind", expected.kind, actual.kind);
  // The remaining fields depend on the kind, so after a mismatch they would only add noise.
  if (expected.kind != actual.kind) return;
  c.Field(path + " overloaded", expected.overloaded, actual.overloaded);
  switch (expected.kind) {
    case kClassTypeValue:
      c.Field(path + " value", expected.number, actual.number);
      break;
    case kClassTypeVector:
      for (int i = 0; i < 3; ++i) {
        c.Field(path + " vector[" + std::to_string(i) + "]", expected.vector[i],
                actual.vector[i]);
      }
      break;
    case kClassTypeMatrix:
      for (int i = 0; i < 16; ++i) {
        c.Field(path + " matrix[" + std::to_string(i) + "]", expected.matrix[i],
                actual.matrix[i]);
      }
      break;
    case kClassTypeText:
      // Compared apart from the text, because a text member without text and one holding an empty
      // string both have an empty text field.
      c.Field(path + " has text", expected.hasText, actual.hasText);
      c.Field(path + " text", expected.text, actual.text);
      break;
    case kClassTypeFunction:
      c.Field(path + " function", expected.functionGuid, actual.functionGuid);
      c.Field(path + " pool", expected.poolName, actual.poolName);
      c.Field(path + " public", expected.publicName, actual.publicName);
      CompareList(c, path + " parameter", expected.parameters,
                  actual.parameters);
      break;
    case kClassTypeChannel:
      c.Field(path + " channel type", expected.channelType, actual.channelType);
      CompareList(c, path + " channel", expected.channel, actual.channel);
      break;
    // Objects of another class have kind -1; for them only the kind and the overloaded flag are
    // compared.
    default:
      break;
  }
}

void Compare(Comparison& c, const std::string& path, const Entry& expected,
             const Entry& actual) {
  // Indexed by Entry::Kind, so the words must stay in the order of that enum, and a new kind needs
  // its word here.
  static const char* const kKinds[] = {"none", "default", "template", "owned"};
  if (expected.kind != actual.kind) {
    c.Note(path, std::string("expected ") + kKinds[expected.kind] + ", found " +
                     kKinds[actual.kind]);
    return;
  }
  // Adds only an index to the path: the value owned for member 2 is reported under "member[2][0]".
  // For the other kinds DescribeInstance leaves both lists empty, so equal kinds are enough.
  CompareList(c, path, expected.value, actual.value);
}

void Compare(Comparison& c, const std::string& path, const Instance& expected,
             const Instance& actual) {
  CompareList(c, path + " member", expected.entries, actual.entries);
}

void Compare(Comparison& c, const std::string& path, const Member& expected,
             const Member& actual) {
  // The member's number is a field of its own, apart from its position in the list, so a change of
  // either shows up separately.
  c.Field(path + " number", expected.number, actual.number);
  c.Field(path + " item type", expected.itemType, actual.itemType);
  c.Field(path + " environment type", expected.envType, actual.envType);
  c.Field(path + " class type", expected.classType, actual.classType);
  c.Field(path + " name", expected.name, actual.name);
  c.Field(path + " private", expected.isPrivate, actual.isPrivate);
  CompareList(c, path + " default", expected.internal, actual.internal);
}

void Compare(Comparison& c, const std::string& path, const Interface& expected,
             const Interface& actual) {
  c.Field(path + " channel GUID", expected.channelGuid, actual.channelGuid);
  c.Field(path + " GUID", expected.guid, actual.guid);
  c.Field(path + " name", expected.name, actual.name);
  c.Field(path + " private", expected.isPrivate, actual.isPrivate);
  CompareList(c, path + " member", expected.members, actual.members);
}

void Compare(Comparison& c, const std::string& path, const Position& expected,
             const Position& actual) {
  c.Field(path + " channel GUID", expected.channelGuid, actual.channelGuid);
  c.Field(path + " interface GUID", expected.interfaceGuid,
          actual.interfaceGuid);
  Compare(c, path + " internal instance", expected.internal, actual.internal);
}

void Compare(Comparison& c, const std::string& path,
             const Combination& expected, const Combination& actual) {
  c.Field(path + " GUID", expected.guid, actual.guid);
  c.Field(path + " name", expected.name, actual.name);
  c.Field(path + " private", expected.isPrivate, actual.isPrivate);
  CompareList(c, path + " position", expected.positions, actual.positions);
}

void Compare(Comparison& c, const std::string& path, const Channel& expected,
             const Channel& actual) {
  // Fields are compared whatever the channel's type: those that a type doesn't use have their
  // defaults on both sides and so give no difference. Unlike for values, a type mismatch doesn't
  // end the comparison.
  c.Field(path + " type", expected.type, actual.type);
  c.Field(path + " name", expected.name, actual.name);
  c.Field(path + " interface type", expected.interfaceType,
          actual.interfaceType);
  CompareList(c, path + " number", expected.numbers, actual.numbers);
  c.Field(path + " text", expected.text, actual.text);
  c.Field(path + " has payload", expected.hasPayload, actual.hasPayload);
  c.Field(path + " payload", expected.payload, actual.payload);
  c.Field(path + " GUID", expected.guid, actual.guid);
  CompareList(c, path + " interface", expected.interfaces, actual.interfaces);
  CompareList(c, path + " combination", expected.combinations,
              actual.combinations);
}

void Compare(Comparison& c, const std::string& path, const Group& expected,
             const Group& actual) {
  c.Field(path + " GUID", expected.guid, actual.guid);
  c.Field(path + " pool number", expected.poolNr, actual.poolNr);
  c.Field(path + " pool name", expected.poolName, actual.poolName);
  // Each level adds to the path it was given, so a changed default value can be reported as
  // "group[0] channel[2] interface[1] member[3] default[0] value: expected 1, found 2".
  CompareList(c, path + " channel", expected.channels, actual.channels);
}

void Compare(Comparison& c, const std::string& path,
             const ClassInstance& expected, const ClassInstance& actual) {
  c.Field(path + " group", expected.group, actual.group);
  c.Field(path + " channel", expected.channel, actual.channel);
  c.Field(path + " combination", expected.combination, actual.combination);
  CompareList(c, path + " position", expected.positions, actual.positions);
}

}  // namespace

Value DescribeValue(MemberInstance* object) {
  Value value;
  // Null gives the default Value, with kind -1.
  if (object == nullptr) return value;
  value.overloaded = object->GetOverloaded();
  // The kind is decided by the first cast that succeeds, not by a class type the object reports.
  // An object that matches none of the six keeps kind -1 but still has its overloaded flag.
  if (auto* number = dynamic_cast<IItemValue*>(object)) {
    value.kind = kClassTypeValue;
    value.number = number->GetValue();
  } else if (auto* vector = dynamic_cast<IItemVector*>(object)) {
    value.kind = kClassTypeVector;
    const VectorValue v = vector->GetVector();
    value.vector[0] = v.x;
    value.vector[1] = v.y;
    value.vector[2] = v.z;
  } else if (auto* matrix = dynamic_cast<IItemMatrix*>(object)) {
    value.kind = kClassTypeMatrix;
    const MatrixValue m = matrix->GetMatrix();
    // Copies as many bytes as the 16 floats of the description take, which keeps their exact bits
    // for the later comparison.
    std::memcpy(value.matrix, m.elements, sizeof(value.matrix));
  } else if (auto* text = dynamic_cast<IItemText*>(object)) {
    value.kind = kClassTypeText;
    const char* held = text->GetText();
    value.hasText = held != nullptr;
    if (held != nullptr) value.text = held;
  } else if (auto* function = dynamic_cast<IItemFunction*>(object)) {
    value.kind = kClassTypeFunction;
    value.functionGuid = function->GetFunctionGuid();
    value.poolName = TextOf(function->GetPoolName(), 100);
    value.publicName = TextOf(function->GetPublicName(), 100);
    for (int i = 0; i < function->GetParameterCount(); ++i) {
      FunctionParameter* parameter = function->GetParameter(i);
      if (parameter == nullptr) {
        // An empty parameter position is recorded as such, so the parameters after it keep their
        // numbers.
        value.parameters.emplace_back();
      } else {
        value.parameters.emplace_back(
            Parameter{TextOf(parameter->name, sizeof(parameter->name)),
                      parameter->typeGuid});
      }
    }
  } else if (auto* channel = dynamic_cast<IItemChannel*>(object)) {
    value.kind = kClassTypeChannel;
    value.channelType = channel->GetChannelTypeGuid();
    if (Zel_Channel* held = channel->GetChannel()) {
      // Describes the held channel in full, including any interfaces whose members hold further
      // channels. The recursion ends at a channel with no such members or with members that hold
      // nothing.
      value.channel.push_back(DescribeChannel(held));
    }
  }
  return value;
}

Channel DescribeChannel(Zel_Channel* channel) {
  Channel described;
  described.type = channel->GetChannelType().typeGuid;
  // A skip-data channel saves nothing of itself: a load makes it anew.
  if (described.type == kSkipDataChannelTypeGuid) return described;
  described.name = TextOf(channel->GetChannelName(), 80);
  described.interfaceType = channel->GetChannelInterfaceType();
  // A channel that matches none of these casts is described by its type, name and interface type
  // alone.
  if (auto* data = dynamic_cast<Zel_DataChannel*>(channel)) {
    for (int i = 0; i < data->GetNumberCount(); ++i) {
      described.numbers.push_back(data->GetNumber(i));
    }
  } else if (auto* text = dynamic_cast<Zel_TextChannel*>(channel)) {
    // A null text leaves the field empty, so for a text channel null and "" look the same, unlike
    // for a text member, which has hasText.
    if (const char* held = text->GetText()) described.text = held;
  } else if (auto* marker = dynamic_cast<Zel_SkipMarkerChannel*>(channel)) {
    described.hasPayload = marker->HasPayload();
    // The payload is read only if there is one. Otherwise it is 0, so two markers without a
    // payload compare equal.
    described.payload = described.hasPayload ? marker->GetPayload() : 0;
  } else if (auto* creation = dynamic_cast<InterfaceCreation*>(channel)) {
    described.guid = creation->GetInterfaceCreationGuid();
    for (int i = 0; i < creation->GetInterfaceCount(); ++i) {
      ::Interface* iface = creation->GetInterface(i);
      if (iface == nullptr) {
        described.interfaces.emplace_back();
      } else {
        described.interfaces.emplace_back(DescribeInterface(iface));
      }
    }
    for (int j = 0; j < creation->GetInterfaceClassCount(); ++j) {
      InterfaceCombination* combination = creation->GetInterfaceComb(j);
      if (combination == nullptr) {
        described.combinations.emplace_back();
      } else {
        described.combinations.emplace_back(DescribeCombination(combination));
      }
    }
  }
  return described;
}

// Classifies each object by its address, not its contents: two separate objects with equal values
// are still a template's and an owned one. Shared objects aren't described here, since their
// values already stand in the member's defaults or in the combination's internal instance.
Instance DescribeInstance(::Interface* iface, int instanceNr, int templateNr) {
  Instance instance;
  for (int m = 0; m < iface->GetMemberCount(); ++m) {
    Entry entry;
    MemberInstance* object = iface->GetInstanceInterfaceMember(instanceNr, m);
    InterfaceMember* member = iface->GetMember(m);
    if (object == nullptr) {
      entry.kind = Entry::kNone;
    } else if (member != nullptr && object == member->GetInternalInstance()) {
      entry.kind = Entry::kDefault;
    } else if (templateNr >= 0 &&
               object == iface->GetInstanceInterfaceMember(templateNr, m)) {
      entry.kind = Entry::kTemplate;
    } else {
      entry.kind = Entry::kOwned;
      entry.value.push_back(DescribeValue(object));
    }
    instance.entries.push_back(std::move(entry));
  }
  return instance;
}

ClassInstance DescribeClassInstance(
    const std::vector<Zel_ChannelGroup*>& groups, const HeldInstance& held) {
  ClassInstance described;
  // Copied before any lookup, so if the combination or the registry entry can't be found, the
  // result still says where the instance belongs, with an empty positions list.
  described.group = held.group;
  described.channel = held.channel;
  described.combination = held.combination;
  InterfaceCombination* combination = CombinationOf(groups, held);
  // The path to the values has three steps: the held instance gives its number, the registry turns
  // that into an entry, and the entry's instanceIndex selects, for each position of the
  // combination, an instance number of the interface there.
  ClassInstanceEntry* entry =
      globalEngine != nullptr && held.instance != nullptr
          ? globalEngine->GetInterfaceRegistry()->GetClassInstanceEntry(
                held.instance->GetInstanceNr(-1))
          : nullptr;
  if (combination == nullptr || entry == nullptr) return described;
  for (int p = 0; p < combination->GetInterfaceCount(); ++p) {
    ::Interface* iface = combination->GetInterface(p);
    const int instanceNr =
        combination->GetInterfaceInstanceNr(p, entry->instanceIndex);
    // A negative instance number means there is no instance at this position. It is recorded as
    // empty, just like a position without an interface.
    if (iface == nullptr || instanceNr < 0) {
      described.positions.emplace_back();
      continue;
    }
    described.positions.emplace_back(DescribeInstance(
        iface, instanceNr, combination->GetInternalInstanceNr(p)));
  }
  return described;
}

InterfaceCombination* CombinationOf(
    const std::vector<Zel_ChannelGroup*>& groups, const HeldInstance& held) {
  // The group number is checked before it is used as an index, so the default of -1 in
  // HeldInstance gives null here. The cast also gives null for an empty channel position or a
  // channel of another type.
  if (held.group < 0 || static_cast<size_t>(held.group) >= groups.size()) {
    return nullptr;
  }
  auto* channel = dynamic_cast<InterfaceCreation*>(
      groups[static_cast<size_t>(held.group)]->GetChannel(held.channel));
  return channel != nullptr ? channel->GetInterfaceComb(held.combination)
                            : nullptr;
}

// HeldInstance::group is an index into this same vector, so the groups must be passed in the order
// the held instances were recorded with. None of the group pointers may be null.
Project Describe(const std::vector<Zel_ChannelGroup*>& groups,
                 const std::vector<HeldInstance>& held) {
  Project project;
  for (Zel_ChannelGroup* group : groups) {
    Group described;
    described.guid = group->GetUniqueGroupGuid();
    described.poolNr = group->GetPoolNr();
    described.poolName = TextOf(group->GetPoolName(), 80);
    for (int c = 0; c < group->GetChannelCount(); ++c) {
      Zel_Channel* channel = group->GetChannel(c);
      if (channel == nullptr) {
        described.channels.emplace_back();
      } else {
        described.channels.emplace_back(DescribeChannel(channel));
      }
    }
    project.groups.push_back(std::move(described));
  }
  for (const HeldInstance& instance : held) {
    project.classInstances.push_back(DescribeClassInstance(groups, instance));
  }
  return project;
}

// Takes the project by value and trims that copy, so the caller's description stays as it was. A
// group's list of channels isn't shortened, only what the channels contain. Applying it twice
// gives the same as once.
Project AsLoaded(Project project) {
  for (Group& group : project.groups) {
    for (std::optional<Channel>& channel : group.channels) {
      if (channel) TrimChannel(&*channel);
    }
  }
  for (ClassInstance& instance : project.classInstances) {
    // Shortened as a combination's positions are, so that the two lists stay comparable after a
    // load.
    TrimTrailing(&instance.positions);
    for (std::optional<Instance>& position : instance.positions) {
      if (position) TrimInstance(&*position);
    }
  }
  return project;
}

bool LoadDropsPositions(const Project& project) {
  // Each dropped position changes a list's count, which the comparison reports; one finding
  // settles the question, hence the limit of 1. Comparing floats by their bits matters here: with
  // ==, a NaN in the project would differ from its own copy and give a false yes.
  return !Differences(project, AsLoaded(project), 1).empty();
}

// The order of the arguments matters: an empty stored slot fits anything, as it has no value to
// place, but a stored member doesn't fit an empty present slot.
bool StoredValueFits(const std::optional<Member>& stored,
                     const std::optional<Member>& present) {
  if (!stored) return true;
  if (!present) return false;
  if (stored->itemType != present->itemType ||
      stored->envType != present->envType ||
      stored->classType != present->classType) {
    return false;
  }
  // Both sides need a value object to compare, and this test also makes the front() calls below
  // valid.
  if (stored->internal.empty() || present->internal.empty()) return false;
  const Value& a = stored->internal.front();
  const Value& b = present->internal.front();
  if (a.kind != b.kind || a.overloaded != b.overloaded) return false;
  // Only the function's GUID has to agree; names and parameters may differ. In the same way a
  // channel value is judged by its channel type, not by what it holds, and for the other kinds the
  // numbers or text play no part.
  if (a.kind == kClassTypeFunction) return a.functionGuid == b.functionGuid;
  if (a.kind == kClassTypeChannel) return a.channelType == b.channelType;
  return true;
}

std::vector<std::string> Differences(const Project& expected,
                                     const Project& found, size_t limit) {
  std::vector<std::string> differences;
  Comparison c(&differences, limit);
  // Groups come first and share the limit with the class instances: if they already give 20
  // differences under a limit of 20, none is listed for the class instances.
  CompareList(c, "group", expected.groups, found.groups);
  CompareList(c, "class instance", expected.classInstances,
              found.classInstances);
  return differences;
}

std::vector<std::string> Differences(const ClassInstance& expected,
                                     const ClassInstance& found,
                                     const std::string& path, size_t limit) {
  std::vector<std::string> differences;
  Comparison c(&differences, limit);
  // The given path starts every reported line, so a caller that checks several instances can tell
  // them apart.
  Compare(c, path, expected, found);
  return differences;
}

}  // namespace model
