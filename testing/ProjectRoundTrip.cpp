#include "testing/ProjectRoundTrip.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>

#include "brindle/EngineInterface.h"
#include "brindle/InterfaceRegistry.h"
#include "brindle/ZelFileSaver.h"
#include "brindle/Zel_ChannelGroup.h"
#include "brindle/Zel_List.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/IItemFunction.h"
#include "interfacecreation/InstanceInfo.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/ItemTypes.h"
#include "interfacecreation/ModuleEntry.h"
#include "testing/StreamBuilder.h"

namespace {

// The file name the named form carries when it is made in memory.
constexpr char kNamedFile[] = "round_trip.grp";
constexpr char kCombinationGuidTaken[] =
    "The channel group was loaded with the same interface as an already "
    "loaded channelgroup";
constexpr char kSavedDifferently[] =
    "Interface was saved differently then at loading time for class: ";

enum class Form { kNamed, kMemory };

const char* NameOf(Form form) {
  return form == Form::kNamed ? "named file" : "memory saver";
}

void StartEngine() {
  EngineInterface::StartGlobalEngine();
  globalEngine->pluginManager.RegisterType(*GetType(), &InitDLL);
}

// What one form of a project saved into.
struct Saved {
  std::vector<Bytes> groups;
  std::vector<Bytes> withSignatures;  // per class instance
  std::vector<Bytes> withoutSignatures;
};

// Which of its saved forms a holding module loads its class instances from.
// One engine loads one of them: loading the same data twice gives the
// second load's nested interfaces new GUIDs (the first load's are taken).
enum class Instances { kNone, kWithSignatures, kWithoutSignatures };

// A project loaded into the running engine, with the holding module's
// class instances made anew and loaded from one of their saved forms.
struct Loaded {
  std::vector<Zel_ChannelGroup*> groups;
  std::vector<std::unique_ptr<HeldClassInstance>> instances;
  std::vector<model::HeldInstance> held;
};

Bytes ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file),
               std::istreambuf_iterator<char>());
}

// Where two byte strings first differ, with the bytes around it.
std::string FirstDifference(const Bytes& expected, const Bytes& found) {
  size_t at = 0;
  while (at < expected.size() && at < found.size() &&
         expected[at] == found[at]) {
    ++at;
  }
  const size_t from = at >= 24 ? at - 24 : 0;
  auto window = [&](const Bytes& bytes) {
    const size_t end = bytes.size() < at + 24 ? bytes.size() : at + 24;
    return DescribeBytes(Bytes(bytes.begin() + static_cast<long>(from),
                               bytes.begin() + static_cast<long>(end)));
  };
  return "sizes " + std::to_string(expected.size()) + " and " +
         std::to_string(found.size()) + ", first difference at byte " +
         std::to_string(at) + ": expected ..." + window(expected) +
         "... found ..." + window(found) + "...";
}

class Run {
 public:
  Run(const RoundTripOptions& options, std::vector<std::string>* failures)
      : options_(options), failures_(failures) {}

  void SetStage(const std::string& stage) { stage_ = stage + ": "; }
  void Fail(const std::string& what) { failures_->push_back(stage_ + what); }
  void Expect(bool holds, const std::string& what) {
    if (!holds) Fail(what);
  }
  void ExpectNone(const std::vector<std::string>& differences,
                  const std::string& what) {
    for (const std::string& difference : differences) {
      Fail(what + ": " + difference);
    }
  }
  void ExpectSame(const Bytes& expected, const Bytes& found,
                  const std::string& what) {
    if (expected != found) Fail(what + ": " + FirstDifference(expected, found));
  }
  // Every message but those of the copies a load makes: a combination's
  // internal instance, made while its group loads, copies a channel
  // member's channel of a group or channel loaded before, whose interfaces
  // and combinations are already loaded (the copy meets their GUIDs), and
  // the copy is made by saving that channel (which reports a member of it
  // without a value object); the values stored for the internal instance
  // then replace the copy.
  void ExpectNoMessages(const ShowDebugMessage& facility, const char* which) {
    static const char* const kCopyMeetsItsSource[] = {
        "Changing interface GUID!", "Interface name already available",
        "Interface name to load new", kCombinationGuidTaken, "Member = NULL!!"};
    const std::vector<DebugMessage>& messages = facility.GetMessages();
    const std::vector<std::string> lines = facility.GetLines();
    for (size_t i = 0; i < messages.size(); ++i) {
      bool expected = false;
      for (const char* text : kCopyMeetsItsSource) {
        expected = expected || messages[i].text == text;
      }
      if (!expected) {
        Fail(std::string(which) + " message while loading: " + lines[i]);
      }
    }
  }

  Saved Save(const std::vector<Zel_ChannelGroup*>& groups,
             const std::vector<model::HeldInstance>& held, Form form) {
    Saved saved;
    for (size_t g = 0; g < groups.size(); ++g) {
      saved.groups.push_back(SaveGroup(groups[g], g, form));
    }
    for (const model::HeldInstance& instance : held) {
      InterfaceCombination* combination =
          model::CombinationOf(groups, instance);
      const int index = IndexOf(instance);
      if (combination == nullptr || index < 0) {
        Fail("a class instance to save has no record");
        saved.withSignatures.emplace_back();
        saved.withoutSignatures.emplace_back();
        continue;
      }
      saved.withSignatures.push_back(SaveInstance(form, [&](ZelFileSaver* s) {
        combination->SaveInstanceWithSignatures(s, index);
      }));
      saved.withoutSignatures.push_back(SaveInstance(
          form, [&](ZelFileSaver* s) { combination->SaveInstance(s, index); }));
    }
    return saved;
  }

  // Loads the saved groups into a fresh engine, then makes the class
  // instances anew and loads each from the form asked for.
  Loaded Load(const Saved& saved, const std::vector<model::HeldInstance>& held,
              Form form, Instances instances) {
    StartEngine();
    Loaded loaded;
    for (size_t g = 0; g < saved.groups.size(); ++g) {
      auto* group = new Zel_ChannelGroup();
      globalEngine->AddChannelGroup(group);
      if (form == Form::kNamed) group->SetChannelGroupFileName(kNamedFile);
      BytesLoader loader(saved.groups[g]);
      Expect(group->Load(*loader), "group " + std::to_string(g) + " loads");
      Expect(loader.remaining() == 0,
             "group " + std::to_string(g) + " is read to its end");
      loaded.groups.push_back(group);
    }
    ExpectNoMessages(globalEngine->errorMessage, "error");
    ExpectNoMessages(globalEngine->warningMessage, "warning");
    if (instances == Instances::kNone) return loaded;
    const bool withSignatures = instances == Instances::kWithSignatures;
    for (size_t i = 0; i < held.size(); ++i) {
      loaded.held.push_back(LoadInstance(
          &loaded, held[i],
          withSignatures ? saved.withSignatures[i] : saved.withoutSignatures[i],
          withSignatures, i));
    }
    return loaded;
  }

  // A new class instance of the combination the held one belongs to.
  model::HeldInstance MakeInstance(Loaded* loaded,
                                   const model::HeldInstance& where) {
    model::HeldInstance made = where;
    made.instance = nullptr;
    InterfaceCombination* combination =
        model::CombinationOf(loaded->groups, where);
    if (combination == nullptr) {
      Fail("a class instance's combination is missing");
      return made;
    }
    loaded->instances.push_back(std::make_unique<HeldClassInstance>());
    HeldClassInstance* instance = loaded->instances.back().get();
    instance->SetInstanceNr(combination->CreateInstance(instance));
    made.instance = instance;
    return made;
  }

  model::HeldInstance LoadInstance(Loaded* loaded,
                                   const model::HeldInstance& where,
                                   const Bytes& bytes, bool withSignatures,
                                   size_t i) {
    model::HeldInstance made = MakeInstance(loaded, where);
    if (made.instance == nullptr) return made;
    InterfaceCombination* combination =
        model::CombinationOf(loaded->groups, where);
    Zel_ChannelGroup* group = loaded->groups[static_cast<size_t>(where.group)];
    BytesLoader loader(bytes);
    const bool answer =
        withSignatures
            ? combination->LoadInstanceWithSignatures(loader.get(),
                                                      made.instance, group)
            : combination->LoadInstance(loader.get(), made.instance, group);
    const std::string what = "class instance " + std::to_string(i) +
                             (withSignatures ? " with" : " without") +
                             " signatures";
    Expect(answer, what + " loads");
    Expect(loader.remaining() == 0, what + " is read to its end");
    return made;
  }

  void Compare(const Saved& expected, const Saved& found, const char* what) {
    for (size_t g = 0; g < expected.groups.size(); ++g) {
      ExpectSame(expected.groups[g], found.groups[g],
                 std::string(what) + ", group " + std::to_string(g));
    }
    for (size_t i = 0; i < expected.withSignatures.size(); ++i) {
      ExpectSame(expected.withSignatures[i], found.withSignatures[i],
                 std::string(what) + ", class instance " + std::to_string(i) +
                     " with signatures");
      ExpectSame(expected.withoutSignatures[i], found.withoutSignatures[i],
                 std::string(what) + ", class instance " + std::to_string(i) +
                     " without signatures");
    }
  }

 private:
  static int IndexOf(const model::HeldInstance& held) {
    ClassInstanceEntry* entry =
        held.instance != nullptr
            ? globalEngine->GetInterfaceRegistry()->GetClassInstanceEntry(
                  held.instance->GetInstanceNr(-1))
            : nullptr;
    return entry != nullptr ? entry->instanceIndex : -1;
  }

  Bytes SaveGroup(Zel_ChannelGroup* group, size_t g, Form form) {
    if (form == Form::kNamed && !options_.fileFolder.empty()) {
      const std::string path =
          options_.fileFolder + "/round_trip_" + std::to_string(g) + ".grp";
      Expect(group->SaveToFile(path.c_str()),
             "group " + std::to_string(g) + " saves to a file");
      Bytes bytes = ReadFile(path);
      std::remove(path.c_str());
      return bytes;
    }
    return SaveToBytes([&](ZelFileSaver* saver) {
      if (form == Form::kNamed) saver->SetSaveingFileName(kNamedFile);
      Expect(group->Save(*saver), "group " + std::to_string(g) + " saves");
    });
  }

  template <typename Write>
  static Bytes SaveInstance(Form form, Write write) {
    return SaveToBytes([&](ZelFileSaver* saver) {
      if (form == Form::kNamed) saver->SetSaveingFileName(kNamedFile);
      write(saver);
    });
  }

  const RoundTripOptions& options_;
  std::vector<std::string>* failures_;
  std::string stage_;
};

// Where an interface of the project is described, by its GUID.
const model::Interface* FindInterface(const model::Project& project,
                                      const GUID& guid) {
  for (const model::Group& group : project.groups) {
    for (const std::optional<model::Channel>& channel : group.channels) {
      if (!channel) continue;
      for (const std::optional<model::Interface>& iface : channel->interfaces) {
        if (iface && iface->guid == guid) return &*iface;
      }
    }
  }
  return nullptr;
}

const model::Combination* FindCombination(const model::Project& project,
                                          const model::HeldInstance& held) {
  const model::Group& group = project.groups[static_cast<size_t>(held.group)];
  const std::optional<model::Channel>& channel =
      group.channels[static_cast<size_t>(held.channel)];
  if (!channel ||
      static_cast<size_t>(held.combination) >= channel->combinations.size()) {
    return nullptr;
  }
  const std::optional<model::Combination>& combination =
      channel->combinations[static_cast<size_t>(held.combination)];
  return combination ? &*combination : nullptr;
}

// A member slot that holds a member, chosen, or -1; mostly one of a member
// per instance, whose values class instances store.
int SomeMember(Interface* iface, Choices& choices) {
  std::vector<int> slots;
  std::vector<int> perInstance;
  for (int m = 0; m < iface->GetMemberCount(); ++m) {
    InterfaceMember* member = iface->GetMember(m);
    if (member == nullptr) continue;
    slots.push_back(m);
    if (member->GetEnvType() == kEnvPerInstance) perInstance.push_back(m);
  }
  const std::vector<int>& from =
      !perInstance.empty() && !choices.OneIn(4) ? perInstance : slots;
  if (from.empty()) return -1;
  return from[choices.Below(static_cast<uint32_t>(from.size()))];
}

// Changes the definitions as the signature rules cover, one change (or
// none) for each interface; the instances are updated for every member that
// changed.
void ChangeDefinitions(const std::vector<Interface*>& interfaces,
                       Choices& choices, std::map<std::string, int>* reach) {
  for (Interface* iface : interfaces) {
    const int m = SomeMember(iface, choices);
    InterfaceMember* member = m >= 0 ? iface->GetMember(m) : nullptr;
    switch (choices.Below(7)) {
      case 0:
        ++(*reach)["interface unchanged since saved"];
        break;
      case 1: {
        InterfaceMember* added = iface->AddNewMember(
            static_cast<int>(choices.Below(kItemTypeCount)));
        iface->UpdateInstances(added->GetMemberIndexNr(), kEveryOwner);
        ++(*reach)["member added since saved"];
        break;
      }
      case 2:
        if (member == nullptr) break;
        iface->RemoveItem(m);
        ++(*reach)["member removed since saved"];
        break;
      case 3:
        if (member == nullptr) break;
        member->SetClassType(
            (member->GetClassType() + 1 + static_cast<int>(choices.Below(5))) %
            6);
        iface->UpdateInstances(m, kEveryOwner);
        ++(*reach)["member given another class type since saved"];
        break;
      case 4:
        if (member == nullptr) break;
        if (choices.OneIn(2)) {
          member->SetItemType((member->GetItemType() + 1) % kItemTypeCount);
        } else {
          member->SetEnvType((member->GetEnvType() + 1) % 3);
          iface->UpdateInstances(m, kEveryOwner);
        }
        ++(*reach)["member given another item or environment type since saved"];
        break;
      case 5: {
        // Two members taken out and made again the other way round: with a
        // host list that fills free positions they swap places.
        const int other = SomeMember(iface, choices);
        if (member == nullptr || other == m) break;
        const int first = member->GetItemType();
        const int second = iface->GetMember(other)->GetItemType();
        iface->RemoveItem(m);
        iface->RemoveItem(other);
        for (int itemType : {second, first}) {
          InterfaceMember* made = iface->AddNewMember(itemType);
          iface->UpdateInstances(made->GetMemberIndexNr(), kEveryOwner);
        }
        ++(*reach)["members reordered since saved"];
        break;
      }
      case 6: {
        if (member == nullptr || member->GetInternalInstance() == nullptr)
          break;
        // What the value object's kind compares: its flag, and a function's
        // or a channel's type.
        MemberInstance* internal = member->GetInternalInstance();
        if (auto* function = dynamic_cast<IItemFunction*>(internal)) {
          function->SetFunctionGuid(choices.Guid());
        } else if (auto* channel = dynamic_cast<IItemChannel*>(internal)) {
          channel->SetChannelType(choices.Guid(), -1);
        } else {
          internal->SetOverloaded(!internal->GetOverloaded());
        }
        ++(*reach)["member's value type changed since saved"];
        break;
      }
    }
  }
}

// What a class instance made after the definitions changed holds once the
// data saved before is loaded into it with signatures: the stored value
// wherever the stored member still fits the present one and both have an
// object of their own, its own value everywhere else.
model::ClassInstance ExpectedAfterChange(
    const model::ClassInstance& stored, const model::ClassInstance& fresh,
    const std::vector<const model::Interface*>& storedInterfaces,
    const std::vector<model::Interface>& presentInterfaces, bool* anyDropped) {
  model::ClassInstance expected = fresh;
  for (size_t p = 0; p < expected.positions.size(); ++p) {
    if (!expected.positions[p] || p >= stored.positions.size() ||
        !stored.positions[p] || storedInterfaces[p] == nullptr) {
      continue;
    }
    const std::vector<std::optional<model::Member>>& before =
        storedInterfaces[p]->members;
    const std::vector<std::optional<model::Member>>& now =
        presentInterfaces[p].members;
    const std::vector<model::Entry>& storedEntries =
        stored.positions[p]->entries;
    std::vector<model::Entry>& entries = expected.positions[p]->entries;
    for (size_t m = 0; m < before.size() && m < storedEntries.size(); ++m) {
      if (storedEntries[m].kind != model::Entry::kOwned) continue;
      const std::optional<model::Member> present =
          m < now.size() ? now[m] : std::optional<model::Member>();
      if (!model::StoredValueFits(before[m], present)) {
        *anyDropped = true;
        continue;
      }
      if (m < entries.size() && entries[m].kind == model::Entry::kOwned) {
        entries[m] = storedEntries[m];
      }
    }
  }
  return expected;
}

// The interfaces the InterfaceCreation channels held in a value define
// (`defined`) and the ones their combinations hold (`held`), at every depth.
void CollectInterfaces(const std::vector<model::Value>& values,
                       std::vector<model::Position>* held,
                       std::vector<GUID>* defined) {
  for (const model::Value& value : values) {
    for (const model::Channel& channel : value.channel) {
      for (const std::optional<model::Interface>& iface : channel.interfaces) {
        if (!iface) continue;
        defined->push_back(iface->guid);
        for (const std::optional<model::Member>& member : iface->members) {
          if (member) CollectInterfaces(member->internal, held, defined);
        }
      }
      for (const std::optional<model::Combination>& combination :
           channel.combinations) {
        if (!combination) continue;
        for (const std::optional<model::Position>& position :
             combination->positions) {
          if (!position) continue;
          held->push_back(*position);
          for (const model::Entry& entry : position->internal.entries) {
            CollectInterfaces(entry.value, held, defined);
          }
        }
      }
    }
  }
}

// Whether a combination inside the stored class instance holds an
// interface that neither the running engine nor the stored data itself
// defines any more: a channel member's copy may hold an interface of the
// channel it was copied from, which a later change of its definitions
// destroys. Such a combination cannot be read (the rest of its data
// follows the interface's signature), so the load stops there and fails.
bool HoldsAnInterfaceGoneSinceSaved(const model::ClassInstance& stored) {
  std::vector<model::Position> held;
  std::vector<GUID> defined;
  for (const std::optional<model::Instance>& position : stored.positions) {
    if (!position) continue;
    for (const model::Entry& entry : position->entries) {
      CollectInterfaces(entry.value, &held, &defined);
    }
  }
  InterfaceRegistry* registry = globalEngine->GetInterfaceRegistry();
  for (const model::Position& position : held) {
    if (position.interfaceGuid == GUID{}) continue;
    InterfaceDef def{position.channelGuid, position.interfaceGuid};
    if (registry->ResolveInterface(&def) != nullptr) continue;
    bool definedThere = false;
    for (const GUID& guid : defined) {
      definedThere = definedThere || guid == position.interfaceGuid;
    }
    if (!definedThere) return true;
  }
  return false;
}

// In a fresh engine with the groups loaded: the definitions change, then
// every class instance saved with signatures is loaded into a new class
// instance of its combination. `asLoaded` is the saved project as a load
// gives it back.
void CheckSignatureRules(Run& run, Loaded& loaded, const Saved& saved,
                         const model::Project& asLoaded,
                         const std::vector<model::HeldInstance>& held,
                         Choices& choices, std::map<std::string, int>* reach) {
  std::vector<Interface*> interfaces;
  for (const model::HeldInstance& where : held) {
    InterfaceCombination* combination =
        model::CombinationOf(loaded.groups, where);
    for (int p = 0;
         combination != nullptr && p < combination->GetInterfaceCount(); ++p) {
      Interface* iface = combination->GetInterface(p);
      bool known = iface == nullptr;
      for (Interface* seen : interfaces) known = known || seen == iface;
      if (!known) interfaces.push_back(iface);
    }
  }
  ChangeDefinitions(interfaces, choices, reach);

  for (size_t i = 0; i < held.size(); ++i) {
    const model::HeldInstance& where = held[i];
    InterfaceCombination* combination =
        model::CombinationOf(loaded.groups, where);
    const model::Combination* before = FindCombination(asLoaded, where);
    if (combination == nullptr || before == nullptr) continue;
    model::HeldInstance made = run.MakeInstance(&loaded, where);
    if (made.instance == nullptr) continue;
    const model::ClassInstance fresh =
        model::DescribeClassInstance(loaded.groups, made);
    std::vector<const model::Interface*> storedInterfaces;
    std::vector<model::Interface> presentInterfaces;
    for (int p = 0; p < combination->GetInterfaceCount(); ++p) {
      const size_t position = static_cast<size_t>(p);
      const bool stored =
          position < before->positions.size() && before->positions[position];
      storedInterfaces.push_back(
          stored ? FindInterface(asLoaded,
                                 before->positions[position]->interfaceGuid)
                 : nullptr);
      Interface* iface = combination->GetInterface(p);
      presentInterfaces.push_back(iface != nullptr
                                      ? model::DescribeInterface(iface)
                                      : model::Interface());
    }
    bool anyDropped = false;
    const model::ClassInstance expected =
        ExpectedAfterChange(asLoaded.classInstances[i], fresh, storedInterfaces,
                            presentInterfaces, &anyDropped);

    const bool cannotLoad =
        HoldsAnInterfaceGoneSinceSaved(asLoaded.classInstances[i]);
    globalEngine->ClearMessages();
    BytesLoader loader(saved.withSignatures[i]);
    const std::string what = "class instance " + std::to_string(i) +
                             " loaded after its definitions changed";
    const bool answer = combination->LoadInstanceWithSignatures(
        loader.get(), made.instance,
        loaded.groups[static_cast<size_t>(where.group)]);
    if (cannotLoad) {
      ++(*reach)["class instance holding an interface gone since saved"];
      run.Expect(!answer, what + " answers false");
      run.Expect(
          globalEngine->traceMessage.Contains("Error interface not found!"),
          what + " tells that an interface was not found");
    } else {
      run.Expect(answer, what + " answers true");
      run.Expect(loader.remaining() == 0, what + " is read to its end");
      run.Expect(globalEngine->warningMessage.Contains(kSavedDifferently) ==
                     anyDropped,
                 what + (anyDropped ? " reports" : " reports nothing") +
                     " that it was saved differently");
      run.ExpectNone(
          model::Differences(expected,
                             model::DescribeClassInstance(loaded.groups, made),
                             what),
          "values");
    }
    // Made for this check alone: it goes before the next one is made, so
    // that their nested interfaces' GUIDs never meet.
    combination->RemoveInstance(
        globalEngine->GetInterfaceRegistry()
            ->GetClassInstanceEntry(made.instance->GetInstanceNr(-1))
            ->instanceIndex,
        false);
  }
}

}  // namespace

RoundTripResult CheckRoundTrip(Choices& choices,
                               const RoundTripOptions& options) {
  RoundTripResult result;
  Run run(options, &result.failures);
  const bool loadingReuses = Zel_List::ReusesPositions();
  if (options.generateUnderTheOtherListMode) {
    Zel_List::SetReusesPositions(!loadingReuses);
  }
  StartEngine();
  GeneratedProject project = GenerateProject(choices);
  result.reach = project.reach;
  const model::Project original = model::Describe(project.groups, project.held);
  const Form forms[] = {Form::kNamed, Form::kMemory};
  Saved saved[2];
  for (int f = 0; f < 2; ++f) {
    run.SetStage(std::string("saving, ") + NameOf(forms[f]));
    saved[f] = run.Save(project.groups, project.held, forms[f]);
  }
  Zel_List::SetReusesPositions(loadingReuses);
  const model::Project expected = model::AsLoaded(original);
  const bool exactBytes = !model::LoadDropsPositions(original);
  if (!exactBytes) ++result.reach["empty positions a load drops"];

  for (int f = 0; f < 2; ++f) {
    const Form form = forms[f];
    run.SetStage(std::string("loaded from a ") + NameOf(form) +
                 ", class instances without signatures");
    {
      Loaded loaded =
          run.Load(saved[f], project.held, form, Instances::kWithoutSignatures);
      run.ExpectNone(model::Differences(
                         expected, model::Describe(loaded.groups, loaded.held)),
                     "loaded");
    }

    run.SetStage(std::string("loaded from a ") + NameOf(form));
    Loaded loaded =
        run.Load(saved[f], project.held, form, Instances::kWithSignatures);
    const model::Project found = model::Describe(loaded.groups, loaded.held);
    run.ExpectNone(model::Differences(expected, found), "loaded");

    run.SetStage(std::string("saved again, ") + NameOf(form));
    const Saved again = run.Save(loaded.groups, loaded.held, form);
    if (exactBytes) {
      run.Compare(saved[f], again, "the first save and the second");
      continue;
    }
    // The loaders dropped empty positions at the end of some list: the
    // second save is shorter, and must itself load and save as it is.
    run.SetStage(std::string("loaded again from a ") + NameOf(form));
    Loaded reloaded =
        run.Load(again, loaded.held, form, Instances::kWithSignatures);
    run.ExpectNone(model::Differences(
                       found, model::Describe(reloaded.groups, reloaded.held)),
                   "loaded twice");
    run.Compare(again, run.Save(reloaded.groups, reloaded.held, form),
                "the second save and the third");
  }

  run.SetStage("signatures");
  Loaded loaded =
      run.Load(saved[1], project.held, Form::kMemory, Instances::kNone);
  CheckSignatureRules(run, loaded, saved[1], expected, project.held, choices,
                      &result.reach);
  EngineInterface::StopGlobalEngine();
  return result;
}
