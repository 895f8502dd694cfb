/*
 * Compares two sets of stored definitions and produces a flat list of change records, each with a
 * text line, or just added or removed for a whole object, and typed old and new values where a
 * field differs. The entry point pairs interfaces and combinations by GUID and class instances by
 * index, then hands each pair to a function that walks its fields, members or positions. These
 * write through a collector that stamps its heading and identity onto each record and appends to
 * one shared vector, so call order is output order. Equal fields add nothing, so identical inputs
 * give an empty list.
 */
#include "tools/DefinitionDiff.h"

#include <map>
#include <set>

#include "brindle/GuidText.h"
#include "tools/Describe.h"

namespace {

std::string Quote(const std::string& text) {
  return QuoteText(text.c_str(), text.size());
}

// An empty text becomes the word none, so a default that appears reads "default: none -> 5"
// instead of leaving one side of the arrow blank.
std::string ValueText(const StoredValue& value) {
  return value.text.empty() ? "none" : value.text;
}

// One heading's changes, collected in order.
class Collector {
 public:
  // Keeps the pointer to the caller's vector, which must outlive the collector. What is set on
  // base_ here is copied into each later record, so several collectors can append to the same
  // vector, each under its own heading.
  Collector(std::vector<DefinitionChange>* changes, std::string heading,
            std::string object, GUID guid, std::string name)
      : changes_(changes), heading_(std::move(heading)) {
    base_.object = std::move(object);
    base_.guid = guid;
    base_.name = std::move(name);
    base_.heading = heading_;
  }

  // The whole object added or removed.
  void Whole(const char* change) {
    // No line is written: the heading already names the object, and the change word says the rest.
    DefinitionChange record = base_;
    record.change = change;
    changes_->push_back(record);
  }

  // A change inside it: `label` starts the line ("member 1 \"Color\"").
  DefinitionChange& Add(const char* change, const std::string& object,
                        const std::string& label, const std::string& rest) {
    // Starting from a copy of base_ keeps the GUID and name of the enclosing object, while object
    // is narrowed to the part that changed. A member record therefore still tells which interface
    // it belongs to.
    DefinitionChange record = base_;
    record.change = change;
    record.object = object;
    // An empty label means the field belongs to the headed object itself, so the line is just
    // "name: ..." with no leading colon.
    record.line = label.empty() ? rest : label + ": " + rest;
    changes_->push_back(record);
    // The reference points into the vector and is valid only until the next record is appended.
    // Callers fill in the remaining fields at once and don't keep it.
    return changes_->back();
  }

  // A field that differs, with its text and typed values.
  void Field(const std::string& object, const std::string& label,
             const std::string& field, const std::string& oldText,
             const std::string& newText, JsonValue oldValue, JsonValue newValue,
             int position, int member) {
    // Both forms must agree before the field counts as unchanged. A difference in the typed values
    // alone is still recorded, even when both sides print the same text.
    if (oldText == newText && oldValue == newValue) return;
    DefinitionChange& record = Add("changed", object, label,
                                   field + ": " + oldText + " -> " + newText);
    record.field = field;
    record.oldValue = std::move(oldValue);
    record.newValue = std::move(newValue);
    record.position = position;
    record.member = member;
  }

  // The common kinds of field: a name, a flag, a number, a GUID.
  void Name(const std::string& object, const std::string& label,
            const std::string& field, const std::string& before,
            const std::string& after, int member = -1) {
    // Passes -1 for the position, as names are compared on whole objects and on interface members,
    // never on a position.
    Field(object, label, field, Quote(before), Quote(after),
          JsonValue::String(before), JsonValue::String(after), -1, member);
  }
  void Flag(const std::string& object, const std::string& label,
            const std::string& field, bool before, bool after,
            int member = -1) {
    Field(object, label, field, before ? "true" : "false",
          after ? "true" : "false", JsonValue::Bool(before),
          JsonValue::Bool(after), -1, member);
  }
  void Number(const std::string& object, const std::string& label,
              const std::string& field, int before, int after,
              std::string (*describe)(int) = nullptr, int member = -1) {
    // With a describe function that returns "value" for 2, the number 2 prints as "2 (value)";
    // without one it prints as "2". The typed values stay plain integers either way, so the
    // wording never decides whether a number changed.
    auto text = [describe](int number) {
      return describe == nullptr
                 ? std::to_string(number)
                 : std::to_string(number) + " (" + describe(number) + ")";
    };
    Field(object, label, field, text(before), text(after),
          JsonValue::Integer(before), JsonValue::Integer(after), -1, member);
  }
  void Guid(const std::string& object, const std::string& field,
            const GUID& before, const GUID& after) {
    // The label is empty because GUID fields are compared only on the headed object, not on a
    // member.
    Field(object, "", field, GuidToString(before), GuidToString(after),
          JsonValue::String(GuidToString(before)),
          JsonValue::String(GuidToString(after)), -1, -1);
  }

  // Affects only records made afterwards, since each one copies base_ when it is created. It has
  // to be called before the first change is reported.
  void SetInstance(int instance) { base_.instance = instance; }

 private:
  std::vector<DefinitionChange>* changes_;
  std::string heading_;
  DefinitionChange base_;
};

// The member as a line of its own: kind and default.
std::string MemberSummary(const StoredMember& member) {
  std::string text = ItemTypeName(member.itemType) + " (item type " +
                     std::to_string(member.itemType) + ")";
  // The default is left out when its text is empty. Item type 1 with the default text 5 gives a
  // summary ending in "(item type 1), default 5".
  if (!member.value.text.empty()) text += ", default " + member.value.text;
  return text;
}

std::string MemberLabel(int slot, const std::string& name) {
  return "member " + std::to_string(slot) + " " + Quote(name);
}

// Expects two members of the same slot; the slot and label come from the newer one. A member in
// slot 0 renamed from Size to Length thus reads: member 0 "Length": name: "Size" -> "Length", and
// its other changes carry the new name too.
void DiffMember(Collector& out, const StoredMember& before,
                const StoredMember& after) {
  const std::string label = MemberLabel(after.slot, after.name);
  const int slot = after.slot;
  out.Name("member", label, "name", before.name, after.name, slot);
  out.Flag("member", label, "private", before.isPrivate, after.isPrivate, slot);
  out.Number("member", label, "item type", before.itemType, after.itemType,
             ItemTypeName, slot);
  out.Number("member", label, "environment type", before.envType, after.envType,
             EnvTypeName, slot);
  out.Number("member", label, "class type", before.classType, after.classType,
             ClassTypeName, slot);
  out.Flag("member", label, "overloaded", before.overloaded, after.overloaded,
           slot);
  // Default and channel contents go straight to Field because they carry their own typed values.
  // The -1 is the position: a member of an interface definition has none.
  out.Field("member", label, "default", ValueText(before.value),
            ValueText(after.value), before.value.typed, after.value.typed, -1,
            slot);
  out.Field("member", label, "channel contents", ValueText(before.channelData),
            ValueText(after.channelData), before.channelData.typed,
            after.channelData.typed, -1, slot);
}

// What interfaces and combinations both have: a name and a private flag.
template <typename Stored>
void DiffNameAndFlag(Collector& out, const char* object, const Stored& before,
                     const Stored& after) {
  out.Name(object, "", "name", before.name, after.name);
  out.Flag(object, "", "private", before.isPrivate, after.isPrivate);
}

// Either side may be null, meaning the interface exists only on the other, but not both, since the
// heading is taken from whichever is present.
void DiffInterface(std::vector<DefinitionChange>* changes,
                   const StoredInterface* before,
                   const StoredInterface* after) {
  const StoredInterface& shown = after != nullptr ? *after : *before;
  Collector out(
      changes,
      "interface " + Quote(shown.name) + " " + GuidToString(shown.guid),
      "interface", shown.guid, shown.name);
  // An interface that is wholly new or gone gets a single record; its members are not listed one
  // by one.
  if (before == nullptr || after == nullptr) {
    out.Whole(before == nullptr ? "added" : "removed");
    return;
  }
  DiffNameAndFlag(out, "interface", *before, *after);
  out.Guid("interface", "channel", before->channelGuid, after->channelGuid);
  // Members are matched by slot and not by name. A member that moves from slot 0 to slot 5 under
  // the same name is therefore reported as added in slot 5 and removed from slot 0, not as
  // changed.
  std::map<int, const StoredMember*> old;
  for (const StoredMember& member : before->members) old[member.slot] = &member;
  std::set<int> seen;
  for (const StoredMember& member : after->members) {
    seen.insert(member.slot);
    auto found = old.find(member.slot);
    if (found == old.end()) {
      // The slot is written into the record just appended, through the reference Add returns.
      out.Add("added", "member", MemberLabel(member.slot, member.name),
              "added: " + MemberSummary(member))
          .member = member.slot;
    } else {
      DiffMember(out, *found->second, member);
    }
  }
  // Removed members come after the added and changed ones, in the older list's order.
  for (const StoredMember& member : before->members) {
    if (seen.count(member.slot) != 0) continue;
    out.Add("removed", "member", MemberLabel(member.slot, member.name),
            "removed")
        .member = member.slot;
  }
}

// A stored interface's name where either file defines it, else its GUID.
std::string InterfaceText(const GUID& guid, const StoredDefinitions& before,
                          const StoredDefinitions& after) {
  // The newer side is searched first, so an interface that was renamed is shown under its present
  // name wherever a position refers to it.
  for (const StoredDefinitions* side : {&after, &before}) {
    if (const StoredInterface* found = side->FindInterface(guid)) {
      return Quote(found->name) + " " + GuidToString(guid);
    }
  }
  return GuidToString(guid);
}

std::string SlotName(const std::vector<StoredMember>& signature, int slot) {
  for (const StoredMember& member : signature) {
    if (member.slot == slot) return member.name;
  }
  // A slot the signature doesn't list gets an empty name; the slot number in the label still
  // identifies the value.
  return "";
}

// The values one instance owns, slot by slot.
void DiffValues(Collector& out, const char* object, const std::string& prefix,
                int position, const std::vector<StoredValue>& before,
                const std::vector<StoredValue>& after,
                const std::vector<StoredMember>& oldSignature,
                const std::vector<StoredMember>& signature) {
  // Holds pointers into the vector passed as before, which must stay alive and unchanged for the
  // whole call.
  std::map<int, const StoredValue*> old;
  for (const StoredValue& value : before) old[value.slot] = &value;
  std::set<int> seen;
  for (const StoredValue& value : after) {
    seen.insert(value.slot);
    // Present values are named from the newer signature, while removed ones below use the older,
    // the one they were stored with. A full label reads like: template, position 0, member 1
    // "Label".
    const std::string label =
        prefix + MemberLabel(value.slot, SlotName(signature, value.slot));
    auto found = old.find(value.slot);
    if (found == old.end()) {
      DefinitionChange& record =
          out.Add("added", object, label, "added: " + ValueText(value));
      record.position = position;
      record.member = value.slot;
      record.newValue = value.typed;
    } else {
      // Same slot on both sides: Field drops the pair when text and typed value agree, so only
      // values that differ are listed.
      out.Field(object, label, "value", ValueText(*found->second),
                ValueText(value), found->second->typed, value.typed, position,
                value.slot);
    }
  }
  for (const StoredValue& value : before) {
    if (seen.count(value.slot) != 0) continue;
    DefinitionChange& record = out.Add(
        "removed", object,
        prefix + MemberLabel(value.slot, SlotName(oldSignature, value.slot)),
        "removed: " + ValueText(value));
    record.position = position;
    record.member = value.slot;
    record.oldValue = value.typed;
  }
}

// Positions of a combination or a class instance: the interface each
// holds, then the values it owns.
template <typename Position, typename Values>
void DiffPositions(Collector& out, const std::vector<Position>& before,
                   const std::vector<Position>& after,
                   const StoredDefinitions& beforeAll,
                   const StoredDefinitions& afterAll, const char* valueObject,
                   const char* valuePrefix, Values values) {
  // Positions are matched by their number, not by the interface they hold. An interface that moves
  // from position 0 to position 1 shows up as a change at each of the two.
  std::map<int, const Position*> old;
  for (const Position& position : before) old[position.position] = &position;
  std::set<int> seen;
  for (const Position& position : after) {
    seen.insert(position.position);
    const std::string label = "position " + std::to_string(position.position);
    const std::string now =
        InterfaceText(position.interfaceGuid, beforeAll, afterAll);
    auto found = old.find(position.position);
    if (found == old.end()) {
      out.Add("added", "position", label, "added: interface " + now).position =
          position.position;
      // A new position is reported with its interface only; the values stored there are not
      // listed. The same holds for removed positions further down.
      continue;
    }
    const Position& was = *found->second;
    // When the interface itself differs, the values are not compared: equal slot numbers would
    // then refer to members of two unrelated definitions, and pairing them would report
    // meaningless changes.
    if (!(was.interfaceGuid == position.interfaceGuid)) {
      out.Field("position", label, "interface",
                InterfaceText(was.interfaceGuid, beforeAll, afterAll), now,
                JsonValue::String(GuidToString(was.interfaceGuid)),
                JsonValue::String(GuidToString(position.interfaceGuid)),
                position.position, -1);
      continue;
    }
    // The values callbacks used here return copies. Those temporaries last until this call ends,
    // which is long enough for the pointers DiffValues keeps into them.
    DiffValues(out, valueObject, valuePrefix + label + ", ", position.position,
               values(was), values(position), was.signature,
               position.signature);
  }
  for (const Position& position : before) {
    if (seen.count(position.position) != 0) continue;
    out.Add("removed", "position",
            "position " + std::to_string(position.position),
            "removed: interface " +
                InterfaceText(position.interfaceGuid, beforeAll, afterAll))
        .position = position.position;
  }
}

void DiffCombination(std::vector<DefinitionChange>* changes,
                     const StoredCombination* before,
                     const StoredCombination* after,
                     const StoredDefinitions& beforeAll,
                     const StoredDefinitions& afterAll) {
  const StoredCombination& shown = after != nullptr ? *after : *before;
  Collector out(
      changes,
      "combination " + Quote(shown.name) + " " + GuidToString(shown.guid),
      "combination", shown.guid, shown.name);
  if (before == nullptr || after == nullptr) {
    out.Whole(before == nullptr ? "added" : "removed");
    return;
  }
  DiffNameAndFlag(out, "combination", *before, *after);
  // The count is compared separately from the listed positions, so a combination whose count goes
  // from 2 to 3 gets "positions: 2 -> 3" besides any record for the position itself.
  out.Number("combination", "", "positions", before->positionCount,
             after->positionCount);
  DiffPositions(out, before->positions, after->positions, beforeAll, afterAll,
                "template value", "template, ",
                [](const StoredPosition& position) { return position.values; });
}

void DiffClassInstance(std::vector<DefinitionChange>* changes,
                       const StoredClassInstance* before,
                       const StoredClassInstance* after,
                       const StoredDefinitions& beforeAll,
                       const StoredDefinitions& afterAll) {
  const StoredClassInstance& shown = after != nullptr ? *after : *before;
  Collector out(changes, "class instance " + std::to_string(shown.index),
                "class instance", GUID{}, "");
  // Comes before the whole-object check so that added and removed records also carry the index. A
  // class instance has no GUID or name here, which leaves the index as its only identity.
  out.SetInstance(shown.index);
  if (before == nullptr || after == nullptr) {
    out.Whole(before == nullptr ? "added" : "removed");
    return;
  }
  // The stored flag is negative and is inverted on both sides, so an instance that stops being
  // saved reads "saved: true -> false".
  out.Flag("class instance", "", "saved", !before->notSaved, !after->notSaved);
  out.Number("class instance", "", "positions", before->positionCount,
             after->positionCount);
  DiffPositions(out, before->positions, after->positions, beforeAll, afterAll,
                "value", "", [](const StoredClassInstancePosition& position) {
                  return position.values;
                });
}

// Matches two lists by a key, in the order of `after` and then what only
// `before` holds, calling diff(before or null, after or null).
template <typename Item, typename Key, typename Diff>
void Match(const std::vector<Item>& before, const std::vector<Item>& after,
           Key key, Diff diff) {
  // Keys of the newer items, collected during the first loop so the second can pick out what only
  // the older list holds. That is why the loops can't be swapped.
  std::set<std::string> inAfter;
  for (const Item& item : after) {
    inAfter.insert(key(item));
    const Item* match = nullptr;
    for (const Item& old : before) {
      // The scan doesn't stop at a hit, so if several older items share a key the last one is
      // compared, and the others are passed over without a record.
      if (key(old) == key(item)) match = &old;
    }
    // At least one of the two pointers handed to diff is non-null, which the interface,
    // combination and class instance functions depend on.
    diff(match, &item);
  }
  for (const Item& old : before) {
    if (inAfter.count(key(old)) == 0) diff(&old, nullptr);
  }
}

}  // namespace

std::vector<DefinitionChange> DiffDefinitions(const StoredDefinitions& before,
                                              const StoredDefinitions& after) {
  std::vector<DefinitionChange> changes;
  // Group fields go first and have no GUID or name of their own in the record; a changed group
  // GUID appears as an ordinary field change.
  Collector group(&changes, "group", "group", GUID{}, "");
  group.Guid("group", "unique group GUID", before.group.guid, after.group.guid);
  group.Number("group", "", "pool number", before.group.poolNumber,
               after.group.poolNumber);
  group.Name("group", "", "pool name", before.group.poolName,
             after.group.poolName);
  Match(
      before.interfaces, after.interfaces,
      [](const StoredInterface& item) { return GuidToString(item.guid); },
      [&](const StoredInterface* was, const StoredInterface* now) {
        DiffInterface(&changes, was, now);
      });
  Match(
      before.combinations, after.combinations,
      [](const StoredCombination& item) { return GuidToString(item.guid); },
      [&](const StoredCombination* was, const StoredCombination* now) {
        // Both full definition sets are passed along because a position stores only an interface
        // GUID, and the name for it may be known to just one side.
        DiffCombination(&changes, was, now, before, after);
      });
  Match(
      before.classInstances, after.classInstances,
      [](const StoredClassInstance& item) {
        // Matching is by index alone, so instances that were renumbered between the two sides are
        // compared with whatever now holds their old index.
        return std::to_string(item.index);
      },
      [&](const StoredClassInstance* was, const StoredClassInstance* now) {
        DiffClassInstance(&changes, was, now, before, after);
      });
  return changes;
}
