/*
 * Predicts what becomes of each stored value when data saved with the OLD definitions is loaded
 * with the NEW ones. Judge builds two sets of Definitions, before and after the change, and walks
 * the saved class instances and the combination templates of OLD. It finds out for each position
 * whether the load gets that far, then JudgePosition picks the rule for each value, with or
 * without a signature. Add words the finished verdict and collects it. Definitions hold pointers
 * into the files passed in, so those must stay alive and unchanged while Judge works.
 */
#include "tools/CompatibilityCheck.h"

#include <set>

#include "brindle/GuidText.h"
#include "interfacecreation/ItemTypes.h"
#include "tools/Describe.h"

namespace {

std::string Quote(const std::string& text) {
  return QuoteText(text.c_str(), text.size());
}

// The describing function is passed in so that item, environment and class types share one format:
// the number, then its description in parentheses.
std::string TypeText(int number, std::string (*describe)(int)) {
  return std::to_string(number) + " (" + describe(number) + ")";
}

// The definitions a load finds: by GUID, in the files of one side.
class Definitions {
 public:
  // Stores addresses of the elements, not copies. The lookups answer the first match, so when two
  // files define the same GUID, the one added earlier wins.
  void Add(const StoredDefinitions& definitions, const std::string& file) {
    for (const StoredInterface& iface : definitions.interfaces) {
      interfaces_.push_back(&iface);
    }
    for (const StoredCombination& combination : definitions.combinations) {
      combinations_.push_back({&combination, file});
    }
  }

  const StoredInterface* Interface(const GUID& guid) const {
    for (const StoredInterface* iface : interfaces_) {
      if (iface->guid == guid) return iface;
    }
    return nullptr;
  }

  const StoredCombination* Combination(const GUID& guid) const {
    for (const auto& [combination, file] : combinations_) {
      if (combination->guid == guid) return combination;
    }
    return nullptr;
  }

  // The first combination whose positions hold the interfaces a class
  // instance names, at the positions it names them.
  const StoredCombination* HolderOf(const StoredClassInstance& stored) const {
    for (const auto& [combination, file] : combinations_) {
      // An instance without positions fits nothing; otherwise it would match the first combination
      // whatever that holds.
      bool fits = !stored.positions.empty();
      for (const StoredClassInstancePosition& position : stored.positions) {
        const StoredPosition* held =
            PositionOf(*combination, position.position);
        // The test for null comes before the GUID is read, since the combination may have nothing
        // at that position. Only the instance's positions are compared, so a combination that has
        // further ones still fits.
        fits = fits && held != nullptr &&
               held->interfaceGuid == position.interfaceGuid;
      }
      if (fits) return combination;
    }
    return nullptr;
  }

  const std::vector<std::pair<const StoredCombination*, std::string>>&
  Combinations() const {
    return combinations_;
  }

  static const StoredPosition* PositionOf(const StoredCombination& combination,
                                          int position) {
    for (const StoredPosition& held : combination.positions) {
      if (held.position == position) return &held;
    }
    return nullptr;
  }

 private:
  std::vector<const StoredInterface*> interfaces_;
  std::vector<std::pair<const StoredCombination*, std::string>> combinations_;
};

// Searches by slot number, which need not equal the index in the vector. Null means the slot has
// no member, and callers give that a meaning of its own.
const StoredMember* MemberAt(const std::vector<StoredMember>& members,
                             int slot) {
  for (const StoredMember& member : members) {
    if (member.slot == slot) return &member;
  }
  return nullptr;
}

bool HasValueObject(int classType) {
  // A range test, so it depends on the numeric order of the constants: every class type numbered
  // between these two counts as having a value object.
  return classType >= kClassTypeFunction && classType <= kClassTypeChannel;
}

// A value stored with a signature entry `stored`, read into the member now
// in its slot of `present`: the module's test, difference by difference in
// its order.
void JudgeWithSignature(const StoredMember* stored,
                        const StoredInterface& present, int slot,
                        CompatVerdict* verdict) {
  verdict->verdict = "kept";
  // With no signature entry for the slot there is nothing to compare, and the value stays kept
  // without a reason.
  if (stored == nullptr) return;
  const StoredMember* now = MemberAt(present.members, slot);
  if (now == nullptr) {
    verdict->verdict = "dropped";
    verdict->reason = "member removed";
    // The name is looked up only to explain the loss; the value is dropped either way. If "Gain"
    // stood in slot 2 and now stands in slot 4 with slot 2 empty, the reason says it moved to slot
    // 4. If another member had taken slot 2, the value would be compared with that member below
    // instead.
    for (const StoredMember& other : present.members) {
      if (other.name == stored->name) {
        verdict->reason = "member moved to slot " + std::to_string(other.slot) +
                          " (values follow slots, not names)";
      }
    }
    return;
  }
  auto reset = [&](const std::string& reason) {
    verdict->verdict = "reset";
    verdict->reason = reason;
  };
  // Each test returns at the first difference, so a verdict names one reason even when several
  // apply. Changing the order changes the reason reported, not whether the value is reset.
  if (stored->itemType != now->itemType) {
    return reset(
        "item type changed: " + TypeText(stored->itemType, ItemTypeName) +
        " -> " + TypeText(now->itemType, ItemTypeName));
  }
  if (stored->envType != now->envType) {
    return reset(
        "environment type changed: " + TypeText(stored->envType, EnvTypeName) +
        " -> " + TypeText(now->envType, EnvTypeName));
  }
  if (stored->classType != now->classType) {
    return reset(
        "class type changed: " + TypeText(stored->classType, ClassTypeName) +
        " -> " + TypeText(now->classType, ClassTypeName));
  }
  // The class types are equal by now, so this resets a value although its member has not changed.
  if (!HasValueObject(now->classType)) {
    return reset("no value object for class type " +
                 std::to_string(now->classType));
  }
  if (stored->overloaded != now->overloaded) {
    return reset(std::string("overloaded flag changed: ") +
                 (stored->overloaded ? "true -> false" : "false -> true"));
  }
  if (stored->kindGuid != now->kindGuid) {
    return reset(std::string(now->classType == kClassTypeFunction
                                 ? "function GUID"
                                 : "channel type") +
                 " changed: " + stored->kindGuid + " -> " + now->kindGuid);
  }
  // A new name alone loses nothing, because values are matched by slot. The verdict remains kept
  // and the reason just tells the reader of the rename.
  if (stored->name != now->name) {
    verdict->reason = "now named " + Quote(now->name);
  }
}

// A value stored without a signature: read by the slot's present member
// with no check, as many entries as the present definition counts.
void JudgeWithoutSignature(const StoredInterface* saved,
                           const StoredInterface& present, int slot,
                           CompatVerdict* verdict) {
  verdict->verdict = "kept";
  verdict->reason = "saved without a signature: read with no check";
  const StoredMember* now = MemberAt(present.members, slot);
  // Null when OLD does not define the interface or had no member in the slot. The class types
  // cannot be compared then, and the value is kept unless another test below finds a misread.
  const StoredMember* then =
      saved != nullptr ? MemberAt(saved->members, slot) : nullptr;
  // Comes first because it concerns the whole position: if 5 slots were saved and 6 are read, each
  // value of the position is judged misread, even one whose own member is unchanged.
  if (saved != nullptr && saved->slotCount != present.slotCount) {
    verdict->verdict = "misread";
    verdict->reason =
        "saved without a signature for " + std::to_string(saved->slotCount) +
        " member slots, read for " + std::to_string(present.slotCount);
  } else if (now == nullptr) {
    verdict->verdict = "misread";
    verdict->reason =
        "saved without a signature; no member in its slot now, so the rest "
        "of the position is read at the wrong place";
  } else if (then != nullptr && then->classType != now->classType) {
    // Only the class type is compared here. Other differences between the two members leave the
    // verdict at kept, with the reason that no check is made.
    verdict->verdict = "misread";
    verdict->reason = "saved without a signature as a " +
                      ClassTypeName(then->classType) + ", read as a " +
                      ClassTypeName(now->classType);
  }
}

// Holds the definitions before and after the change and gathers the verdicts. An object is meant
// for one Run, with the same OLD files it was constructed from.
class Judge {
 public:
  Judge(const std::vector<CompatFile>& oldFiles,
        const std::vector<CompatFile>& newFiles) {
    std::set<std::string> replaced;
    for (const CompatFile& file : newFiles) {
      after_.Add(file.definitions, file.name);
      // A NEW file that defines nothing and has a zero group GUID replaces nothing. Were it
      // counted, the zero GUID would enter the set and every OLD file with a zero group GUID would
      // be taken as replaced.
      if (!file.definitions.interfaces.empty() ||
          !file.definitions.combinations.empty() ||
          !IsZeroGuid(file.definitions.group.guid)) {
        replaced.insert(GuidToString(file.definitions.group.guid));
      }
    }
    for (const CompatFile& file : oldFiles) {
      before_.Add(file.definitions, file.name);
      // An OLD group that NEW does not bring stays loaded beside the new ones. With groups Base
      // and Extra in OLD and only Base in NEW, after_ holds the new Base and the old Extra, and
      // the templates of Extra are judged against the new Base. NEW files were added first, so
      // their definitions win over an OLD one with the same GUID.
      if (replaced.count(GuidToString(file.definitions.group.guid)) == 0) {
        after_.Add(file.definitions, file.name);
        kept_.push_back(&file);
      }
    }
  }

  std::vector<CompatVerdict> Run(const std::vector<CompatFile>& oldFiles) {
    bool data = false;
    for (const CompatFile& file : oldFiles) {
      for (const StoredClassInstance& stored :
           file.definitions.classInstances) {
        data = true;
        JudgeClassInstance(file.name, stored);
      }
    }
    // Without saved instances in OLD, the question becomes what would happen to any instance of
    // each OLD combination. A single saved instance is enough to switch this off.
    if (!data) {
      for (const auto& [combination, file] : before_.Combinations()) {
        JudgeAnyClassInstance(*combination);
      }
    }
    // Only templates in groups that stay are judged; those of a replaced group are not carried
    // over, as NEW brings its own.
    for (const CompatFile* file : kept_) {
      for (const StoredCombination& combination :
           file->definitions.combinations) {
        JudgeTemplate(file->name, combination);
      }
    }
    // A member is not moved on return by itself, so the explicit move saves copying the list. It
    // leaves verdicts_ without its contents.
    return std::move(verdicts_);
  }

 private:
  std::string InterfaceName(const GUID& guid) const {
    // The name after the change is preferred, so a renamed interface appears under its new name,
    // and one that was removed under its old name.
    const StoredInterface* iface = after_.Interface(guid);
    if (iface == nullptr) iface = before_.Interface(guid);
    return iface != nullptr ? iface->name : "";
  }

  // An interface that no file given defines, OLD or NEW, lies outside the
  // change: it is taken as it was.
  bool OutsideTheChange(const GUID& guid) const {
    return after_.Interface(guid) == nullptr &&
           before_.Interface(guid) == nullptr;
  }

  // Completes a verdict whose position, interface GUID, member, verdict and reason are already
  // set, since the line is put together from them. The interface's GUID stands in when no name is
  // known, and the parentheses are left out when there is no reason.
  void Add(CompatVerdict verdict) {
    verdict.interfaceName = InterfaceName(verdict.interfaceGuid);
    const std::string named = verdict.interfaceName.empty()
                                  ? GuidToString(verdict.interfaceGuid)
                                  : Quote(verdict.interfaceName);
    verdict.line = "position " + std::to_string(verdict.position) + " " +
                   named + ", member " + std::to_string(verdict.member) + " " +
                   Quote(verdict.memberName) + ": " + verdict.verdict;
    if (!verdict.reason.empty()) verdict.line += " (" + verdict.reason + ")";
    verdicts_.push_back(std::move(verdict));
  }

  static std::string CombinationText(const StoredCombination& combination) {
    return "combination " + Quote(combination.name) + " " +
           GuidToString(combination.guid);
  }

  // The values of one position, judged with its signature (or without),
  // against what the combination after the change holds there. Answers
  // false when the load stops at this position.
  template <typename Values>
  bool JudgePosition(const CompatVerdict& base, bool stopped,
                     const std::string& stopReason, const GUID& interfaceGuid,
                     bool hasSignature,
                     const std::vector<StoredMember>& signature,
                     const Values& values) {
    // Null both for an interface that was removed and for one that no given file defines; the
    // tests below tell the two apart.
    const StoredInterface* present = after_.Interface(interfaceGuid);
    for (const auto& [slot, name] : values) {
      CompatVerdict verdict = base;
      verdict.interfaceGuid = interfaceGuid;
      verdict.member = slot;
      verdict.memberName = name;
      // The order matters. A stopped load outweighs everything else, and an interface outside the
      // change must be recognised before the null test, which would otherwise report its values as
      // dropped.
      if (stopped) {
        verdict.verdict = "dropped";
        verdict.reason = stopReason;
      } else if (OutsideTheChange(interfaceGuid)) {
        verdict.verdict = "kept";
        verdict.reason =
            "no file given defines the interface; taken as unchanged";
      } else if (present == nullptr) {
        verdict.verdict = "dropped";
        verdict.reason = "no group defines the interface now";
      } else if (hasSignature) {
        JudgeWithSignature(MemberAt(signature, slot), *present, slot, &verdict);
      } else {
        // Without a signature, the OLD definition is the only evidence of how the value was
        // written.
        JudgeWithoutSignature(before_.Interface(interfaceGuid), *present, slot,
                              &verdict);
      }
      Add(std::move(verdict));
    }
    return !stopped;
  }

  void JudgeClassInstance(const std::string& file,
                          const StoredClassInstance& stored) {
    // Such an instance contributes no verdicts, though Run still counts it as data.
    if (stored.notSaved) return;
    CompatVerdict base;
    base.source = "class instance";
    base.file = file;
    base.instance = stored.index;
    // The combination is found by the interfaces the instance names. The OLD side is asked first
    // because the instance was saved with it; the other is a fallback for a combination only NEW
    // defines.
    const StoredCombination* was = before_.HolderOf(stored);
    if (was == nullptr) was = after_.HolderOf(stored);
    const StoredCombination* now =
        was != nullptr ? after_.Combination(was->guid) : nullptr;
    if (was != nullptr) {
      base.combinationGuid = was->guid;
      base.combinationName = was->name;
    }
    base.heading = file + ", class instance " + std::to_string(stored.index) +
                   (was != nullptr ? " (" + CombinationText(*was) + ")" : "");
    // Once set, the reason stays for the remaining positions. If position 2 of 1, 2 and 3 no
    // longer holds its interface, the values of 1 are judged normally and those of 2 and 3 are
    // dropped with the same reason.
    std::string stop;
    if (was == nullptr) {
      stop = "no combination of OLD or NEW holds its interfaces";
    } else if (now == nullptr) {
      stop = "combination removed";
    }
    for (const StoredClassInstancePosition& position : stored.positions) {
      base.position = position.position;
      // The test also protects *now: whenever now is null, one of the two reasons above has been
      // set.
      if (stop.empty())
        stop = PositionStop(*now, position.position, position.interfaceGuid);
      std::vector<std::pair<int, std::string>> values;
      for (const StoredValue& value : position.values) {
        const StoredMember* member = MemberAt(position.signature, value.slot);
        // The name comes from the saved signature or, failing that, from the OLD definition of the
        // interface. If neither knows the slot, the name stays empty and the value is judged all
        // the same.
        if (member == nullptr) {
          const StoredInterface* then =
              before_.Interface(position.interfaceGuid);
          member =
              then != nullptr ? MemberAt(then->members, value.slot) : nullptr;
        }
        values.emplace_back(value.slot,
                            member != nullptr ? member->name : std::string());
      }
      // A signature that is present but has no slots is treated like a missing one.
      const bool withSignature =
          position.hasSignature && position.signatureSlots > 0;
      JudgePosition(base, !stop.empty(), stop, position.interfaceGuid,
                    withSignature, position.signature, values);
    }
  }

  // Why a class instance's load stops at a position, or "".
  std::string PositionStop(const StoredCombination& now, int position,
                           const GUID& interfaceGuid) const {
    // The position must still exist and hold the same interface. If nothing is at position 2 any
    // more, the answer is "position 2 is empty now: the load stops there".
    const StoredPosition* held = Definitions::PositionOf(now, position);
    if (held != nullptr && held->interfaceGuid == interfaceGuid) return "";
    std::string reason = "position " + std::to_string(position) + " ";
    if (held == nullptr) {
      reason += "is empty now";
    } else {
      const std::string name = InterfaceName(held->interfaceGuid);
      reason += "holds " + (name.empty() ? "" : Quote(name) + " ") +
                GuidToString(held->interfaceGuid) + " now";
    }
    return reason + ": the load stops there";
  }

  // Judges the members an instance would store instead of real values, one verdict per member that
  // is per instance. No file or instance number is set, because the result holds for any instance
  // of the combination.
  void JudgeAnyClassInstance(const StoredCombination& combination) {
    CompatVerdict base;
    base.source = "class instances";
    base.combinationGuid = combination.guid;
    base.combinationName = combination.name;
    base.heading = "class instances of " + CombinationText(combination);
    const StoredCombination* now = after_.Combination(combination.guid);
    std::string stop = now == nullptr ? "combination removed" : "";
    for (const StoredPosition& position : combination.positions) {
      base.position = position.position;
      // As in JudgeClassInstance, a removed combination has already set the reason, so now is not
      // null where it is dereferenced.
      if (stop.empty())
        stop = PositionStop(*now, position.position, position.interfaceGuid);
      // A class instance owns, and so stores, its per-instance values.
      std::vector<std::pair<int, std::string>> values;
      for (const StoredMember& member : position.signature) {
        if (member.envType == kEnvPerInstance) {
          values.emplace_back(member.slot, member.name);
        }
      }
      JudgePosition(base, !stop.empty(), stop, position.interfaceGuid, true,
                    position.signature, values);
    }
  }

  void JudgeTemplate(const std::string& file,
                     const StoredCombination& combination) {
    CompatVerdict base;
    base.source = "template";
    base.file = file;
    base.combinationGuid = combination.guid;
    base.combinationName = combination.name;
    base.heading =
        "template of " + CombinationText(combination) + " (" + file + ")";
    // The combination finds each interface by GUID in any group loaded; one
    // that none defines fails its group's load.
    std::string stop;
    // The whole combination is searched before any value is judged, because one missing interface
    // fails the group. If only the interface of position 3 is gone, the template values of
    // positions 1 and 2 are dropped too, unlike those of a class instance, which survive up to the
    // stop.
    for (const StoredPosition& position : combination.positions) {
      if (stop.empty() && after_.Interface(position.interfaceGuid) == nullptr &&
          !OutsideTheChange(position.interfaceGuid)) {
        stop = "position " + std::to_string(position.position) +
               ": no group defines its interface now, so the group does not "
               "load";
      }
    }
    for (const StoredPosition& position : combination.positions) {
      base.position = position.position;
      std::vector<std::pair<int, std::string>> values;
      for (const StoredValue& value : position.values) {
        const StoredMember* member = MemberAt(position.signature, value.slot);
        values.emplace_back(value.slot,
                            member != nullptr ? member->name : std::string());
      }
      JudgePosition(base, !stop.empty(), stop, position.interfaceGuid, true,
                    position.signature, values);
    }
  }

  // Holds the OLD definitions alone, while after_ mixes NEW with the OLD groups that stay.
  Definitions before_;
  Definitions after_;
  std::vector<const CompatFile*> kept_;  // OLD files NEW does not replace
  std::vector<CompatVerdict> verdicts_;
};

}  // namespace

// Verdicts come back with class instances first, in file order, then templates, and the values of
// one instance or template stay together. Both calls get the same OLD files, since the lookups in
// Run depend on what the constructor gathered from them.
std::vector<CompatVerdict> JudgeCompatibility(
    const std::vector<CompatFile>& oldFiles,
    const std::vector<CompatFile>& newFiles) {
  Judge judge(oldFiles, newFiles);
  return judge.Run(oldFiles);
}
