/*
 * Turns a stream of 32-bit choices into a project in the running engine. MakeProject works from
 * the top down: groups, channels, interfaces with their members, combinations, then class
 * instances. The steps all draw from the same Choices object, so the order of the draws is part of
 * the result, and a draw put in the middle shifts what follows it. Interfaces of the top-level
 * channels collect in one list, from which later combinations pick. The GeneratedProject records
 * groups and class instances, and Note raises its counts along the way.
 */
#include "testing/ProjectGenerator.h"

#include <algorithm>

#include <cmath>
#include <cstring>

#include "brindle/EngineInterface.h"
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
#include "interfacecreation/ItemTypes.h"

// Case 0 gives whole numbers from -100 to 99, case 1 eighths from 0 to 124.875, both exact in a
// float. An input that is used up draws 0 twice and so gives -100, not 0.
float Choices::Number() {
  switch (Below(4)) {
    case 0:
      return static_cast<float>(static_cast<int>(Below(200)) - 100);
    case 1:
      return static_cast<float>(Below(1000)) / 8.0f;
    case 2: {
      const uint32_t bits = Bits();
      float number = 0;
      // Copies the bits instead of converting the number, so very small and very large values turn
      // up too. NaN and the infinities become -0.0, which compares equal to 0 but has a bit
      // pattern of its own.
      std::memcpy(&number, &bits, sizeof(number));
      return std::isfinite(number) ? number : -0.0f;
    }
    default:
      return 0.0f;
  }
}

std::string Choices::Text(size_t length) {
  // Drawn once for the whole text: in a wide text about one byte in three lies between 0x80 and
  // 0xFF, the others between 0x20 and 0x7E. No byte is zero, so c_str() gives the callers the full
  // length.
  const bool wide = OneIn(8);
  std::string text;
  for (size_t i = 0; i < length; ++i) {
    text += wide && OneIn(3) ? static_cast<char>(0x80 + Below(0x80))
                             : static_cast<char>(0x20 + Below(0x5F));
  }
  return text;
}

GUID Choices::Guid() {
  GUID guid = {};
  guid.Data1 = Bits();
  guid.Data2 = static_cast<uint16_t>(Bits());
  guid.Data3 = static_cast<uint16_t>(Bits());
  // Each byte uses up a whole draw and keeps its lowest 8 bits, so one GUID takes eleven draws, or
  // 44 bytes of an input.
  for (unsigned char& byte : guid.Data4)
    byte = static_cast<unsigned char>(Bits());
  return guid;
}

uint32_t SeededChoices::Bits() {
  // The state moves on by the same odd step each time, wrapping at 64 bits, and only the copy in z
  // is mixed. The result is bits 16 to 47 of the mixed value.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
}

uint32_t InputChoices::Bits() {
  uint32_t bits = 0;
  // Takes the lowest byte first, whatever the platform's byte order: the bytes 1, 2, 0, 0 give
  // 513. If the input ends inside a choice, the missing high bytes stay 0.
  for (int i = 0; i < 4 && next_ < size_; ++i) {
    bits |= static_cast<uint32_t>(data_[next_++]) << (8 * i);
  }
  return bits;
}

namespace {

// How deep InterfaceCreation channels nest in channel members (the
// top-level channels are at depth 0).
constexpr int kMostDepth = 2;

// Keeps references to the choices and the project, so both must outlive it.
class Generator {
 public:
  Generator(Choices& choices, GeneratedProject* project)
      : c_(choices), project_(*project) {}

  // Each group is filled before the next one begins, and `usable` only grows, so a combination can
  // hold interfaces of its own or an earlier group but not of a later one. Member changes come
  // last, when the class instances they are meant to affect exist.
  void MakeProject() {
    const int groups = 1 + static_cast<int>(c_.Below(3));
    if (groups > 1) Note("several groups");
    // Interfaces combinations may hold: those of the channels made so far.
    std::vector<Interface*> usable;
    for (int g = 0; g < groups; ++g) {
      auto* group = new Zel_ChannelGroup();
      globalEngine->AddChannelGroup(group);
      group->SetPoolName(c_.Text(c_.Below(12)).c_str());
      group->SetPoolNr(static_cast<int>(c_.Below(2)));
      project_.groups.push_back(group);
      const int channels = 1 + (c_.OneIn(4) ? 1 : 0);
      for (int k = 0; k < channels; ++k) {
        Zel_Channel* channel =
            globalEngine->CreateChannelOfType(kInterfaceCreationTypeGuid, 0, 0);
        const int position = group->AddChannel(channel);
        // Marks where the earlier channels' interfaces end. What MakeChannel appends behind it
        // belongs to the new channel and must not count as an earlier channel's.
        const size_t before = usable.size();
        MakeChannel(static_cast<InterfaceCreation*>(channel), &usable, 0);
        for (size_t i = 0; i < before; ++i) {
          if (UsedBy(static_cast<InterfaceCreation*>(channel), usable[i])) {
            Note("combination of an earlier channel's interface");
          }
        }
        MakeClassInstances(g, position,
                           static_cast<InterfaceCreation*>(channel), usable);
      }
    }
    if (!usable.empty() && c_.OneIn(4)) MakeSmallChannels(usable);
    ChangeMembersUnderClassInstances();
  }

 private:
  // A name noted for the first time enters the map with 0 and is then raised to 1.
  void Note(const char* what) { ++project_.reach[what]; }

  // Passes over removed combinations, whose slot is null. Empty positions give null and so cannot
  // match an interface from the usable list.
  static bool UsedBy(InterfaceCreation* channel, Interface* iface) {
    for (int j = 0; j < channel->GetInterfaceClassCount(); ++j) {
      InterfaceCombination* combination = channel->GetInterfaceComb(j);
      for (int p = 0;
           combination != nullptr && p < combination->GetInterfaceCount();
           ++p) {
        if (combination->GetInterface(p) == iface) return true;
      }
    }
    return false;
  }

  // A name through the setter: any length up to and past the field,
  // sometimes set over a longer one first (its tail stays in the field).
  template <typename SetName>
  void MakeName(SetName set) {
    // Half of the names have 0 to 19 bytes, the others one of these lengths, which crowd around
    // the limit: 77 and 78 fit, 79 and 120 are cut.
    static const size_t kLengths[] = {0, 1, 7, 30, 77, 78, 79, 120};
    const size_t length = c_.OneIn(2) ? c_.Below(20) : kLengths[c_.Below(8)];
    if (length == 78) Note("name of 78 bytes");
    if (length > 78) Note("name cut to 78 bytes");
    // The first name is 1 to 40 bytes longer than the second: for a length of 7 it has 8 to 47
    // bytes.
    if (c_.OneIn(4)) {
      set(c_.Text(length + 1 + c_.Below(40)).c_str());
      Note("renamed over a longer name");
    }
    set(c_.Text(length).c_str());
  }

  // Interfaces are removed before the remaining ones go into `usable`, so no combination is
  // offered a removed one. The channel must be new, because the loops take the interface or
  // combination just created to be at index i or j.
  void MakeChannel(InterfaceCreation* channel, std::vector<Interface*>* usable,
                   int depth) {
    // A top-level channel starts with 0 to 4 interfaces, a nested one with 1 to 3.
    const int interfaces =
        static_cast<int>(c_.Below(depth == 0 ? 5 : 3)) + (depth > 0 ? 1 : 0);
    for (int i = 0; i < interfaces; ++i) {
      channel->CreateNewInterface();
      MakeInterface(channel->GetInterface(i), depth);
    }
    for (int i = 0; i < channel->GetInterfaceCount(); ++i) {
      if (c_.OneIn(6)) {
        channel->RemoveInterface(i);
        // A removed interface leaves a null slot behind, and the count is read after the removal.
        // With three slots, removing index 2 is therefore noted as the end.
        Note(i + 1 == channel->GetInterfaceCount()
                 ? "removed interface at the end"
                 : "removed interface");
      }
    }
    for (int i = 0; i < channel->GetInterfaceCount(); ++i) {
      if (Interface* iface = channel->GetInterface(i)) usable->push_back(iface);
    }
    // 0 to 3 combinations at the top level, 0 or 1 in a nested channel.
    const int combinations = static_cast<int>(c_.Below(depth == 0 ? 4 : 2));
    for (int j = 0; j < combinations; ++j) {
      channel->CreateNewInterfaceComb();
      MakeCombination(channel->GetInterfaceComb(j), *usable, depth);
      if (depth > 0) Note("combination in a nested channel");
    }
    for (int j = 0; j < channel->GetInterfaceClassCount(); ++j) {
      if (c_.OneIn(6)) {
        channel->RemoveInterfaceCombination(j);
        Note(j + 1 == channel->GetInterfaceClassCount()
                 ? "removed combination at the end"
                 : "removed combination");
      }
    }
  }

  void MakeInterface(Interface* iface, int depth) {
    MakeName([iface](const char* name) { iface->SetName(name); });
    iface->SetInterfaceIsPrivate(c_.OneIn(3));
    const int members = static_cast<int>(c_.Below(depth == 0 ? 7 : 4));
    for (int m = 0; m < members; ++m) MakeMember(iface, depth);
    for (int m = 0; m < iface->GetMemberCount(); ++m) {
      if (c_.OneIn(5)) iface->RemoveItem(m);
    }
    // The last slot more often: a list that ends in a hole.
    if (iface->GetMemberCount() > 0 && c_.OneIn(3)) {
      iface->RemoveItem(iface->GetMemberCount() - 1);
    }
    // Holes are counted only after both rounds of removal, so an empty slot counts once however it
    // came about.
    for (int m = 0; m < iface->GetMemberCount(); ++m) {
      if (iface->GetMember(m) == nullptr) {
        Note(m + 1 == iface->GetMemberCount() ? "member list ending in a hole"
                                              : "member hole");
      }
    }
  }

  InterfaceMember* MakeMember(Interface* iface, int depth) {
    // The first two lie directly below and above the valid range of 0 to kItemTypeCount - 1, the
    // third is meant as one further off.
    static const int kOutsideTheTable[] = {-1, kItemTypeCount, 99};
    const bool outside = c_.OneIn(12);
    const int itemType = outside ? kOutsideTheTable[c_.Below(3)]
                                 : static_cast<int>(c_.Below(kItemTypeCount));
    InterfaceMember* member = iface->AddNewMember(itemType);
    if (outside) Note("item type outside the table");
    MakeName([member](const char* name) { member->SetName(name); });
    member->SetIsMemberPrivate(c_.OneIn(3));
    if (c_.OneIn(8)) {
      // 6 is no class type: the member has no value object then.
      member->SetClassType(static_cast<int>(c_.Below(7)));
      Note("changed class type");
    }
    // Read only after the class type was possibly changed, since the change decides whether the
    // member has a value object.
    MemberInstance* internal = member->GetInternalInstance();
    if (internal == nullptr) {
      Note("member without a value object");
      return member;
    }
    Note(("environment " + std::to_string(member->GetEnvType())).c_str());
    if (!c_.OneIn(4)) MakeValue(internal, depth);
    if (c_.OneIn(4)) {
      internal->SetOverloaded(true);
      Note("overloaded default");
    }
    return member;
  }

  // A channel item leads through MakeHeldChannel and MakeChannel back to this method, so `depth`
  // has to be passed along for the nesting to end.
  void MakeValue(MemberInstance* object, int depth) {
    if (auto* value = dynamic_cast<IItemValue*>(object)) {
      value->SetValue(c_.Number());
      Note("value");
    } else if (auto* vector = dynamic_cast<IItemVector*>(object)) {
      // A braced list evaluates its parts from left to right, so the three draws land in the same
      // elements under every compiler. Arguments in parentheses would not promise that order.
      vector->SetVector(VectorValue{c_.Number(), c_.Number(), c_.Number()});
      Note("vector");
    } else if (auto* matrix = dynamic_cast<IItemMatrix*>(object)) {
      MatrixValue m = matrix->GetMatrix();
      // About one element in three gets a new number; the others keep what GetMatrix returned.
      for (float& element : m.elements) {
        if (c_.OneIn(3)) element = c_.Number();
      }
      matrix->SetMatrix(m);
      Note("matrix");
    } else if (auto* text = dynamic_cast<IItemText*>(object)) {
      text->SetText(c_.Text(c_.Below(200)).c_str());
      Note("text");
    } else if (auto* function = dynamic_cast<IItemFunction*>(object)) {
      MakeFunction(function);
    } else if (auto* channel = dynamic_cast<IItemChannel*>(object)) {
      MakeHeldChannel(channel, depth);
    }
  }

  void MakeFunction(IItemFunction* function) {
    Note("function");
    function->SetFunctionGuid(c_.Guid());
    MakeName([function](const char* name) { function->SetPoolName(name); });
    MakeName([function](const char* name) { function->SetPublicName(name); });
    const int parameters = static_cast<int>(c_.Below(4));
    for (int i = 0; i < parameters; ++i) {
      // Position 100 leaves a long run of holes before it. Otherwise the position is 0 to 5, and
      // the same one can be drawn more than once.
      const int index = c_.OneIn(6) ? 100 : static_cast<int>(c_.Below(6));
      if (index == 100) Note("parameter at position 100");
      // Drawn once, ahead of MakeName, which may call the setter twice: both calls then pass the
      // same type, and the longer first name differs only in its text.
      GUID type = c_.Guid();
      MakeName(
          [&](const char* name) { function->SetParameter(name, type, index); });
    }
    for (int i = 0; i < function->GetParameterCount(); ++i) {
      if (function->GetParameter(i) != nullptr && c_.OneIn(4)) {
        function->RemoveParameter(i);
      }
    }
    for (int i = 0; i < function->GetParameterCount(); ++i) {
      if (function->GetParameter(i) == nullptr) {
        Note(i + 1 == function->GetParameterCount()
                 ? "parameter hole at the end"
                 : "parameter hole");
      }
    }
  }

  void MakeHeldChannel(IItemChannel* member, int depth) {
    // The number of cases sets the nesting limit. At depth 0 and 1 the draw can reach 7, the
    // default case, which nests a channel; at depth 2 it stops at 6, so the recursion ends.
    switch (c_.Below(depth < kMostDepth ? 8 : 7)) {
      case 0:
        Note("channel member without a channel");
        return;
      case 1:
        member->SetChannelType(kDataChannelTypeGuid, -1);
        // Contents can be set only after SetChannelType, through the channel the member then
        // holds. If there is no channel of this class, the numbers are not drawn either.
        if (auto* data = dynamic_cast<Zel_DataChannel*>(member->GetChannel())) {
          const int numbers = static_cast<int>(c_.Below(5));
          for (int i = 0; i < numbers; ++i) data->AddNumber(c_.Number());
        }
        Note("data channel");
        break;
      case 2:
        member->SetChannelType(kTextChannelTypeGuid, -1);
        if (auto* text = dynamic_cast<Zel_TextChannel*>(member->GetChannel())) {
          text->SetText(c_.Text(c_.Below(60)).c_str());
        }
        Note("text channel");
        break;
      case 3:
        member->SetChannelType(kSkipDataChannelTypeGuid, -1);
        Note("skip-data channel");
        break;
      case 4:
        member->SetChannelType(kSkipMarkerChannelTypeGuid, -1);
        if (auto* marker =
                dynamic_cast<Zel_SkipMarkerChannel*>(member->GetChannel())) {
          // About half of the markers get no payload here, so channels with and without a set
          // payload both occur.
          if (c_.OneIn(2)) marker->SetPayload(static_cast<int>(c_.Bits()));
        }
        Note("skip-marker channel");
        break;
      case 5:
        member->SetChannelType(c_.Guid(), -1);
        Note("channel of an unknown type");
        break;
      case 6:
        member->SetChannelType(GUID{}, -1);
        Note("channel of the zero type");
        break;
      default: {
        member->SetChannelType(kInterfaceCreationTypeGuid, -1);
        auto* nested = dynamic_cast<InterfaceCreation*>(member->GetChannel());
        if (nested == nullptr) return;
        // The nested channel starts with an empty list of its own, so its combinations hold only
        // its own interfaces. The list ends with this case, which keeps nested interfaces out of
        // reach of the outer channels' combinations.
        std::vector<Interface*> own;
        MakeChannel(nested, &own, depth + 1);
        Note(depth + 1 == kMostDepth ? "InterfaceCreation channel two deep"
                                     : "InterfaceCreation channel");
        break;
      }
    }
    // Asks the member again instead of relying on the case taken, as the cases with an unknown or
    // zero type may leave it without a channel.
    if (Zel_Channel* held = member->GetChannel()) {
      if (c_.OneIn(4)) {
        MakeName([held](const char* name) { held->SetChannelName(name); });
      }
      if (c_.OneIn(4)) {
        held->SetChannelInterfaceType(static_cast<int>(c_.Below(8)));
      }
    }
  }

  // Many small channels in the last group, each holding one combination of
  // an interface made before: the saved form of what a hostile file
  // multiplies (every internal instance copies that interface's values),
  // which loads whole.
  void MakeSmallChannels(const std::vector<Interface*>& usable) {
    // Makes 2 to 31 channels. The list must not be empty, since AddPosition picks from it without
    // a check; MakeProject tests that first.
    Zel_ChannelGroup* group = project_.groups.back();
    const int channels = 2 + static_cast<int>(c_.Below(30));
    for (int k = 0; k < channels; ++k) {
      auto* channel = static_cast<InterfaceCreation*>(
          globalEngine->CreateChannelOfType(kInterfaceCreationTypeGuid, 0, 0));
      group->AddChannel(channel);
      channel->CreateNewInterfaceComb();
      AddPosition(channel->GetInterfaceComb(0), usable, 0);
    }
    Note("small channels combining earlier interfaces");
  }

  // Positions filled from the usable interfaces, at the end or further on
  // (leaving empty positions), some emptied again.
  void MakeCombination(InterfaceCombination* combination,
                       const std::vector<Interface*>& usable, int depth) {
    MakeName([combination](const char* name) { combination->SetName(name); });
    combination->SetClassIsPrivate(c_.OneIn(3));
    const int positions = static_cast<int>(c_.Below(4));
    // Up to three attempts. The test for an empty list guards AddPosition, and occurs in practice
    // when the first channel has no interfaces left.
    for (int p = 0; p < positions && !usable.empty(); ++p) {
      AddPosition(combination, usable, depth);
    }
    for (int p = 0; p < combination->GetInterfaceCount(); ++p) {
      Interface* iface = combination->GetInterface(p);
      if (iface != nullptr && c_.OneIn(6)) {
        InterfaceDef def = iface->GetInterfaceDef();
        combination->RemoveInterface(&def);
      }
    }
    for (int p = 0; p < combination->GetInterfaceCount(); ++p) {
      if (combination->GetInterface(p) == nullptr) {
        Note(p + 1 == combination->GetInterfaceCount()
                 ? "position hole at the end"
                 : "position hole");
      }
    }
  }

  void AddPosition(InterfaceCombination* combination,
                   const std::vector<Interface*>& usable, int depth) {
    Interface* iface = usable[c_.Below(static_cast<uint32_t>(usable.size()))];
    InterfaceDef def = iface->GetInterfaceDef();
    // With -1 the combination chooses the place. Otherwise, with two positions present, 2 adds
    // directly behind them and 3 leaves position 2 empty.
    const int position = c_.OneIn(3) ? -1
                                     : combination->GetInterfaceCount() +
                                           static_cast<int>(c_.Below(2));
    if (!combination->AddInterface(&def, position)) return;
    if (depth == 0 && iface->GetInterfaceCreation() != nullptr &&
        iface->GetInterfaceCreation()->GetChannelGroup() !=
            combination->GetInterfaceCreation()->GetChannelGroup()) {
      Note("combination of another group's interface");
    }
    // The template: values and flags of its own objects.
    for (int p = 0; p < combination->GetInterfaceCount(); ++p) {
      // AddInterface reports only whether it took the interface, not where, so the position is
      // found again by comparing pointers.
      if (combination->GetInterface(p) != iface) continue;
      const int templateNr = combination->GetInternalInstanceNr(p);
      for (int m = 0; m < iface->GetMemberCount(); ++m) {
        // The object asked for is the template's own, so there is no further template to compare
        // with and -1 turns that check off.
        MemberInstance* object = OwnedObject(iface, templateNr, -1, m);
        if (object == nullptr) continue;
        // One level deeper than the combination, which limits channels made inside template
        // values: from depth 0 they start at 1 and can nest once more.
        if (c_.OneIn(2)) MakeValue(object, depth + 1);
        if (c_.OneIn(3)) {
          object->SetOverloaded(true);
          Note("overloaded template value");
        }
      }
    }
  }

  // The instance's own value object for the member, or null when it has
  // none or shares one.
  static MemberInstance* OwnedObject(Interface* iface, int instanceNr,
                                     int templateNr, int memberNr) {
    MemberInstance* object =
        iface->GetInstanceInterfaceMember(instanceNr, memberNr);
    InterfaceMember* member = iface->GetMember(memberNr);
    // An object shared with the member is its default value. Writing to it here would change the
    // default instead of one instance's value.
    if (object == nullptr || member == nullptr ||
        object == member->GetInternalInstance()) {
      return nullptr;
    }
    // The same goes for an object shared with the template: a write would reach the template and
    // whatever else shares it.
    if (templateNr >= 0 &&
        object == iface->GetInstanceInterfaceMember(templateNr, memberNr)) {
      return nullptr;
    }
    return object;
  }

  // Works in two passes. The first makes 0 to 3 class instances per combination, may add an
  // interface under them, then removes some and gives values to the rest. The second changes
  // templates and makes one more instance from each changed set.
  void MakeClassInstances(int group, int channelPosition,
                          InterfaceCreation* channel,
                          const std::vector<Interface*>& usable) {
    for (int j = 0; j < channel->GetInterfaceClassCount(); ++j) {
      InterfaceCombination* combination = channel->GetInterfaceComb(j);
      if (combination == nullptr) continue;
      const int count = static_cast<int>(c_.Below(4));
      std::vector<HeldClassInstance*> made;
      for (int i = 0; i < count; ++i) {
        made.push_back(
            MakeClassInstance(combination, group, channelPosition, j));
      }
      if (!made.empty() && !usable.empty() && c_.OneIn(3)) {
        AddPosition(combination, usable, 0);
        Note("interface added after class instances");
      }
      // Runs after the possible new interface, so the older instances get values at that position
      // too.
      for (HeldClassInstance* instance : made) {
        // Looked up afresh for each instance, because a removal earlier in this loop can shift the
        // indexes of those that remain.
        const int index = IndexOf(instance);
        if (c_.OneIn(5)) {
          combination->RemoveInstance(index, c_.OneIn(2));
          // Has to follow RemoveInstance, since it destroys the held object. The loop can go on
          // because `made` is a separate list of plain pointers, and this one is not used again.
          Forget(instance);
          Note("removed class instance");
          continue;
        }
        for (int p = 0; p < combination->GetInterfaceCount(); ++p) {
          Interface* iface = combination->GetInterface(p);
          if (iface == nullptr) continue;
          const int nr = combination->GetInterfaceInstanceNr(p, index);
          for (int m = 0; m < iface->GetMemberCount(); ++m) {
            MemberInstance* object = OwnedObject(
                iface, nr, combination->GetInternalInstanceNr(p), m);
            if (object == nullptr) continue;
            MakeValue(object, 1);
            if (c_.OneIn(4)) object->SetOverloaded(true);
          }
        }
      }
    }
    // Class instances made after the templates they start from changed:
    // new values, overloaded flags set or cleared.
    for (int j = 0; j < channel->GetInterfaceClassCount(); ++j) {
      InterfaceCombination* combination = channel->GetInterfaceComb(j);
      // The draw stands last in the test, so removed combinations and those without class
      // instances use up no choice.
      if (combination == nullptr || combination->GetInstanceCount() == 0 ||
          !c_.OneIn(3)) {
        continue;
      }
      for (int p = 0; p < combination->GetInterfaceCount(); ++p) {
        Interface* iface = combination->GetInterface(p);
        if (iface == nullptr) continue;
        const int templateNr = combination->GetInternalInstanceNr(p);
        for (int m = 0; m < iface->GetMemberCount(); ++m) {
          MemberInstance* object = OwnedObject(iface, templateNr, -1, m);
          if (object == nullptr || !c_.OneIn(2)) continue;
          MakeValue(object, 1);
          // Unlike the earlier steps, which only set the flag, this one can also clear it.
          object->SetOverloaded(c_.OneIn(2));
        }
      }
      MakeClassInstance(combination, group, channelPosition, j);
      Note("class instance after its template changed");
    }
  }

  // Members added, removed or given another class type on interfaces whose
  // combinations have class instances, each followed by the update that
  // gives every instance its value object for the member.
  void ChangeMembersUnderClassInstances() {
    // Several class instances can lead to the same interface, and this list keeps it from being
    // changed twice. An interface whose draw failed is not listed and can be drawn again through a
    // later instance.
    std::vector<Interface*> changed;
    // ChangeMember adds no class instances and removes none, so the list does not change while it
    // is walked.
    for (const model::HeldInstance& held : project_.held) {
      InterfaceCombination* combination =
          model::CombinationOf(project_.groups, held);
      for (int p = 0;
           combination != nullptr && p < combination->GetInterfaceCount();
           ++p) {
        Interface* iface = combination->GetInterface(p);
        if (iface == nullptr ||
            std::find(changed.begin(), changed.end(), iface) != changed.end() ||
            !c_.OneIn(4)) {
          continue;
        }
        changed.push_back(iface);
        ChangeMember(iface);
      }
    }
  }

  void ChangeMember(Interface* iface) {
    const int count = iface->GetMemberCount();
    const int m = count > 0
                      ? static_cast<int>(c_.Below(static_cast<uint32_t>(count)))
                      : -1;
    InterfaceMember* member = m >= 0 ? iface->GetMember(m) : nullptr;
    // An interface without members gives m = -1, and a hole gives a null member. Both go to case
    // 0, the only one that needs no existing member, without a draw for the case.
    switch (member == nullptr ? 0 : c_.Below(3)) {
      case 0: {
        InterfaceMember* added = MakeMember(iface, 1);
        // Asks the new member for its index instead of assuming the last slot, and runs after
        // MakeMember has set its class type and value.
        iface->UpdateInstances(added->GetMemberIndexNr(), kEveryOwner);
        Note("member added under class instances");
        break;
      }
      case 1:
        iface->RemoveItem(m);
        Note("member removed under class instances");
        break;
      default:
        // 6 is no class type: the instances lose their value objects.
        member->SetClassType(static_cast<int>(c_.Below(7)));
        iface->UpdateInstances(m, kEveryOwner);
        Note("class type changed under class instances");
        break;
    }
  }

  // A class instance of the channel's combination j, held as a holding
  // module holds it.
  HeldClassInstance* MakeClassInstance(InterfaceCombination* combination,
                                       int group, int channelPosition, int j) {
    auto instance = std::make_unique<HeldClassInstance>();
    // The combination gets the pointer first, and the number it returns is stored in the instance,
    // where IndexOf later reads it to find the registry entry.
    instance->SetInstanceNr(combination->CreateInstance(instance.get()));
    HeldClassInstance* made = instance.get();
    // Moving the unique_ptr leaves the object at its address, so the pointers given out stay valid
    // while the vector grows. `instances` and `held` are extended together: equal indexes must
    // mean the same instance, as Forget relies on this.
    project_.instances.push_back(std::move(instance));
    project_.held.push_back(
        model::HeldInstance{group, channelPosition, j, made});
    Note("class instance");
    return made;
  }

  static int IndexOf(HeldClassInstance* instance) {
    ClassInstanceEntry* entry =
        globalEngine->GetInterfaceRegistry()->GetClassInstanceEntry(
            instance->GetInstanceNr(-1));
    // Returns -1 when the registry has no entry for the instance's number.
    return entry != nullptr ? entry->instanceIndex : -1;
  }

  void Forget(HeldClassInstance* instance) {
    for (size_t i = 0; i < project_.held.size(); ++i) {
      if (project_.held[i].instance == instance) {
        // Erases the same index from both lists to keep them in step; the second erase deletes the
        // object. It returns at once, as the later indexes have moved.
        project_.held.erase(project_.held.begin() + static_cast<long>(i));
        project_.instances.erase(project_.instances.begin() +
                                 static_cast<long>(i));
        return;
      }
    }
  }

  Choices& c_;
  GeneratedProject& project_;
};

}  // namespace

GeneratedProject GenerateProject(Choices& choices) {
  GeneratedProject project;
  // The Generator is a temporary that ends with this statement. The project can then be returned,
  // because the pointers in `held` lead to heap objects owned by `instances`, not into the project
  // itself.
  Generator(choices, &project).MakeProject();
  return project;
}
