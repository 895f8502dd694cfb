// Every kind of verdict, proven by the module: class-instance data is saved
// under OLD's definitions, the definitions are changed to NEW's, and the
// data is loaded through the module under NEW's into a fresh engine. A kept
// value must come back as it was saved; a reset or dropped one must leave
// the member at the default a new class instance has; a misread position
// must not come back whole.
#include "tools/CompatibilityCheck.h"

#include <functional>
#include <map>

#include "brindle/HostChannelTypes.h"
#include "brindle/ZelFileLoader.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/ItemTypes.h"
#include "interfacecreation/ModuleEntry.h"
#include "testing/MemberValues.h"
#include "testing/ModuleTest.h"
#include "tools/Describe.h"
#include "tools/Host.h"
#include "tools/StreamDecoder.h"

namespace {

// Members of "Part", all per instance, so that a class instance stores a
// value for each: a value, a text, a vector, a matrix and a channel.
constexpr int kPartItemTypes[] = {1, 4, 9, 7, 13};
constexpr int kPartMembers = 5;

// The value of each (position, member) a class instance holds, described.
using Values = std::map<std::pair<int, int>, std::string>;

struct Project {
  Interface* part = nullptr;
  Interface* extra = nullptr;
  InterfaceCombination* holder = nullptr;
};

class CompatibilityCheckTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    project_.part = AddInterface();
    project_.part->SetName("Part");
    for (int itemType : kPartItemTypes) project_.part->AddNewMember(itemType);
    const char* names[] = {"Size", "Label", "Offset", "Frame", "Feed"};
    for (int m = 0; m < kPartMembers; ++m) {
      project_.part->GetMember(m)->SetName(names[m]);
    }
    static_cast<IItemChannel*>(
        project_.part->GetMember(4)->GetInternalInstance())
        ->SetChannelType(kDataChannelTypeGuid, -1);
    project_.extra = AddInterface();
    project_.extra->SetName("Extra");
    project_.extra->AddNewMember(1)->SetName("Weight");
    channel_->CreateNewInterfaceComb();
    project_.holder = channel_->GetInterfaceComb(0);
    project_.holder->SetName("Holder");
    for (Interface* iface : {project_.part, project_.extra}) {
      InterfaceDef def = iface->GetInterfaceDef();
      project_.holder->AddInterface(&def, -1);
    }
    holderGuid_ = project_.holder->GetClassDef().classGuid;
  }

  int IndexOf(TestClassInstance& instance) {
    return registry()
        ->GetClassInstanceEntry(instance.GetInstanceNr(0))
        ->instanceIndex;
  }

  Values Describe(InterfaceCombination* combination, int index) {
    Values values;
    for (int p = 0; p < combination->GetInterfaceCount(); ++p) {
      Interface* iface = combination->GetInterface(p);
      for (int m = 0; iface != nullptr && m < iface->GetMemberCount(); ++m) {
        InterfaceMember* member = iface->GetMember(m);
        if (member == nullptr) continue;
        values[{p, m}] = DescribeValue(combination->GetInstanceInterfaceMember(
                                           iface->GetUniqueId(), index, m),
                                       member->GetClassType());
      }
    }
    return values;
  }

  // Saves a class instance with values of its own under the definitions as
  // they are, then lets `change` make NEW's, judges, and loads the data
  // through the module under NEW's definitions in a fresh engine.
  void Run(const std::function<void(Project&)>& change, bool signatures) {
    TestClassInstance saved;
    saved.SetInstanceNr(project_.holder->CreateInstance(&saved));
    const int index = IndexOf(saved);
    float seed = 3;
    for (int p = 0; p < project_.holder->GetInterfaceCount(); ++p) {
      Interface* iface = project_.holder->GetInterface(p);
      for (int m = 0; m < iface->GetMemberCount(); ++m) {
        SetDistinctValue(project_.holder->GetInstanceInterfaceMember(
                             iface->GetUniqueId(), index, m),
                         seed++);
      }
    }
    stored_ = Describe(project_.holder, index);
    Bytes oldGroup =
        SaveToBytes([&](ZelFileSaver* saver) { group_->Save(*saver); });
    Bytes data = SaveToBytes([&](ZelFileSaver* saver) {
      if (signatures) {
        project_.holder->SaveInstanceWithSignatures(saver, index);
      } else {
        project_.holder->SaveInstance(saver, index);
      }
    });
    project_.holder->RemoveInstance(index, false);
    change(project_);
    Bytes newGroup =
        SaveToBytes([&](ZelFileSaver* saver) { group_->Save(*saver); });

    CompatFile oldFile{"old.grp", DecodeDefinitions(oldGroup).definitions};
    CompatFile dataFile{
        "data.bin", DecodeDefinitions(data, &oldFile.definitions).definitions};
    CompatFile newFile{"new.grp", DecodeDefinitions(newGroup).definitions};
    for (const CompatVerdict& verdict :
         JudgeCompatibility({oldFile, dataFile}, {newFile})) {
      verdicts_[{verdict.position, verdict.member}] = verdict;
    }

    StopHost();
    EngineInterface::StartGlobalEngine();
    globalEngine->pluginManager.RegisterType(*GetType(), &InitDLL);
    Zel_ChannelGroup* group = AddGroup();
    ZelFileLoader loader;
    loader.SetBuffer(newGroup.data(), static_cast<int>(newGroup.size()), false);
    ASSERT_TRUE(group->Load(loader));
    InterfaceCombination* loaded =
        static_cast<InterfaceCreation*>(group->GetChannel(0))
            ->GetInterfaceComb(0);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetClassDef().classGuid, holderGuid_);
    TestClassInstance again;
    again.SetInstanceNr(loaded->CreateInstance(&again));
    fresh_ = Describe(loaded, IndexOf(again));
    ZelFileLoader dataLoader;
    dataLoader.SetBuffer(data.data(), static_cast<int>(data.size()), false);
    if (signatures) {
      loaded->LoadInstanceWithSignatures(&dataLoader, &again, group);
    } else {
      loaded->LoadInstance(&dataLoader, &again, group);
    }
    loaded_ = Describe(loaded, IndexOf(again));
  }

  // The verdict for a stored value, which the module must bear out.
  const CompatVerdict& Proven(int position, int member) {
    static const CompatVerdict kNone;
    auto found = verdicts_.find({position, member});
    if (found == verdicts_.end()) {
      ADD_FAILURE() << "no verdict for position " << position << " member "
                    << member;
      return kNone;
    }
    const CompatVerdict& verdict = found->second;
    const std::string where = verdict.line;
    const std::pair<int, int> key{position, member};
    if (verdict.verdict == "kept") {
      EXPECT_EQ(loaded_[key], stored_[key]) << where;
      EXPECT_NE(fresh_[key], stored_[key]) << where << ": a distinct value";
    } else if (verdict.verdict == "reset" || verdict.verdict == "dropped") {
      EXPECT_NE(loaded_[key], stored_[key]) << where;
      if (loaded_.count(key) != 0) {
        EXPECT_EQ(loaded_[key], fresh_[key]) << where;
      }
    }
    return verdict;
  }

  // Every stored value: one verdict each, each borne out.
  void ExpectAllProven() {
    for (const auto& [key, value] : stored_) {
      Proven(key.first, key.second);
    }
    EXPECT_EQ(verdicts_.size(), stored_.size());
  }

  Project project_;
  GUID holderGuid_ = {};
  Values stored_;
  Values fresh_;
  Values loaded_;
  std::map<std::pair<int, int>, CompatVerdict> verdicts_;
};

struct Case {
  const char* name;
  std::function<void(Project&)> change;
  int position;
  int member;
  const char* verdict;
  const char* reason;  // the start of its reason
};

TEST_F(CompatibilityCheckTest, EachVerdictIsWhatTheModuleDoes) {
  const Case cases[] = {
      {"unchanged", [](Project&) {}, 0, 0, "kept", ""},
      {"renamed", [](Project& p) { p.part->GetMember(0)->SetName("Length"); },
       0, 0, "kept", "now named \"Length\""},
      {"removed", [](Project& p) { p.part->RemoveItem(2); }, 0, 2, "dropped",
       "member removed"},
      {"class type",
       [](Project& p) {
         p.part->GetMember(0)->SetClassType(kClassTypeVector);
         p.part->UpdateInstances(0, kEveryOwner);
       },
       0, 0, "reset", "class type changed: 2 (value) -> 3 (vector)"},
      {"item type", [](Project& p) { p.part->GetMember(0)->SetItemType(2); }, 0,
       0, "reset", "item type changed: 1 (value, per instance) -> 2"},
      {"environment type",
       [](Project& p) {
         p.part->GetMember(1)->SetEnvType(kEnvPerCombination);
         p.part->UpdateInstances(1, kEveryOwner);
       },
       0, 1, "reset", "environment type changed: 2 (per instance) -> 1"},
      {"overloaded flag",
       [](Project& p) {
         p.part->GetMember(2)->GetInternalInstance()->SetOverloaded(true);
       },
       0, 2, "reset", "overloaded flag changed: false -> true"},
      {"channel type",
       [](Project& p) {
         static_cast<IItemChannel*>(p.part->GetMember(4)->GetInternalInstance())
             ->SetChannelType(kTextChannelTypeGuid, -1);
         p.part->UpdateInstances(4, kEveryOwner);
       },
       0, 4, "reset", "channel type changed"},
      {"position emptied",
       [](Project& p) {
         InterfaceDef def = p.extra->GetInterfaceDef();
         p.holder->RemoveInterface(&def);
       },
       1, 0, "dropped", "position 1 is empty now: the load stops there"},
      {"earlier position emptied",
       [](Project& p) {
         InterfaceDef def = p.part->GetInterfaceDef();
         p.holder->RemoveInterface(&def);
         def = p.extra->GetInterfaceDef();
         p.holder->RemoveInterface(&def);
         p.holder->AddInterface(&def, 1);
       },
       1, 0, "dropped", "position 0 is empty now: the load stops there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    verdicts_.clear();
    Run(c.change, true);
    const CompatVerdict& verdict = Proven(c.position, c.member);
    EXPECT_EQ(verdict.verdict, c.verdict) << verdict.line;
    EXPECT_EQ(verdict.reason.find(c.reason), 0u) << verdict.line;
    ExpectAllProven();
  }
}

// A member removed and added again under its name takes the next free slot:
// values follow slots, so its stored value has no member to go to, unless
// the host's list gives the new member the old slot back.
TEST_F(CompatibilityCheckTest,
       AMovedMemberLosesItsValueUnlessItsSlotComesBack) {
  int slot = -1;
  Run(
      [&](Project& p) {
        p.part->RemoveItem(0);
        InterfaceMember* member = p.part->AddNewMember(1);
        member->SetName("Size");
        slot = member->GetMemberIndexNr();
        p.part->UpdateInstances(slot, kEveryOwner);
      },
      true);
  const CompatVerdict& verdict = Proven(0, 0);
  if (slot == 0) {
    EXPECT_EQ(verdict.verdict, "kept") << verdict.line;
  } else {
    EXPECT_EQ(verdict.verdict, "dropped") << verdict.line;
    EXPECT_EQ(verdict.reason, "member moved to slot " + std::to_string(slot) +
                                  " (values follow slots, not names)");
  }
  ExpectAllProven();
}

TEST_F(CompatibilityCheckTest, WithoutSignaturesValuesAreReadByPosition) {
  Run([](Project&) {}, false);
  ExpectAllProven();
  for (const auto& [key, verdict] : verdicts_) {
    EXPECT_EQ(verdict.verdict, "kept") << verdict.line;
  }

  // A member added changes how many entries the reader takes.
  TearDown();
  SetUp();
  verdicts_.clear();
  Run(
      [](Project& p) {
        InterfaceMember* added = p.part->AddNewMember(1);
        p.part->UpdateInstances(added->GetMemberIndexNr(), kEveryOwner);
      },
      false);
  bool allBack = true;
  for (int m = 0; m < kPartMembers; ++m) {
    EXPECT_EQ(Proven(0, m).verdict, "misread");
    allBack = allBack && loaded_[{0, m}] == stored_[{0, m}];
  }
  EXPECT_FALSE(allBack) << "misread values do not all come back";
}

}  // namespace
