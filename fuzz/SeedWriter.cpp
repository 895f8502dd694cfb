// Writes the fuzz targets' seed files into FOLDER/<target>/ (normally
// fuzz/seeds): the same bytes in every run, since every GUID the host and
// the module make comes from a fixed sequence (fuzz::GuidSequence). Files of
// other names in those folders are left as they are.
//
//   fuzz_seed_writer FOLDER
//
// channel_group_fuzz: a group whose InterfaceCreation channel holds channel
// members of every host channel type and of the InterfaceCreation type, the
// nested channel holding interfaces with members and a combination; host
// channels and an empty position beside it; a variant whose combination
// copies a nested channel into its instance; and the two groups of the
// class-instance project. Each is saved as into a named file (SaveToFile,
// the "SAPR" form of channel members) and into memory (the plain form).
// class_instance_fuzz: a class instance of each combination of the
// project, with and without signatures, behind the byte that selects them.
// Also small instances of the hostile structures of testing/HostileFiles.h,
// among them groups of many small channels.
// stream_loader_fuzz: an operation program over a small stream.
// project_round_trip_fuzz: the choices of a few seeds of the round-trip
// test, as bytes.
#include <sys/stat.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "brindle/EngineInterface.h"
#include "brindle/HostChannelTypes.h"
#include "brindle/ZelFileSaver.h"
#include "brindle/Zel_ChannelGroup.h"
#include "brindle/Zel_DataChannel.h"
#include "brindle/Zel_SkipMarkerChannel.h"
#include "brindle/Zel_TextChannel.h"
#include "fuzz/FuzzProject.h"
#include "fuzz/FuzzSupport.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/ItemTypes.h"
#include "testing/HostileFiles.h"
#include "testing/MemberValues.h"
#include "testing/ProjectGenerator.h"

namespace {

using fuzz::AddChannel;
using fuzz::AddInterface;
using fuzz::AddMember;
using fuzz::Bytes;

std::string folder;

void Require(bool done, const char* what) {
  if (done) return;
  std::fprintf(stderr, "fuzz_seed_writer: %s\n", what);
  std::exit(1);
}

std::string TargetFolder(const char* target) {
  const std::string path = folder + "/" + target;
  mkdir(path.c_str(), 0755);
  return path;
}

void WriteSeed(const char* target, const std::string& name,
               const Bytes& bytes) {
  const std::string path = TargetFolder(target) + "/" + name;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Require(static_cast<bool>(file), "cannot write a seed file");
  std::printf("%s (%zu bytes)\n", path.c_str(), bytes.size());
}

// The group in both forms: through a named file, and through memory.
void WriteGroupSeeds(Zel_ChannelGroup* group, const std::string& name) {
  const std::string named =
      TargetFolder("channel_group_fuzz") + "/" + name + "_named";
  Require(group->SaveToFile(named.c_str()), "a group did not save to a file");
  std::printf("%s\n", named.c_str());
  group->SetChannelGroupFileName(nullptr);
  WriteSeed("channel_group_fuzz", name + "_plain",
            fuzz::SaveGroup(group, nullptr));
}

// A channel member of the item type whose channel is of the given type.
Zel_Channel* AddChannelMember(Interface* iface, int itemType, const GUID& type,
                              const char* name) {
  InterfaceMember* member = iface->AddNewMember(itemType);
  Require(member != nullptr, "no channel member");
  member->SetName(name);
  auto* value = dynamic_cast<IItemChannel*>(member->GetInternalInstance());
  Require(value != nullptr, "a channel member without a channel value");
  value->SetChannelType(type, -1);
  Require(value->GetChannel() != nullptr, "a channel member made no channel");
  return value->GetChannel();
}

// Interfaces with members and a combination of them, in a channel held by
// a channel member.
void FillNested(InterfaceCreation* nested) {
  Interface* inner = AddInterface(nested, "Inner");
  AddMember(inner, kItemValuePerInstance, 70.0f);
  AddMember(inner, kItemTextPerCombination, 71.0f);
  AddMember(inner, kItemVectorPerInstance, 72.0f);
  AddMember(inner, kItemChannelShared, 73.0f);
  Interface* other = AddInterface(nested, "InnerOther");
  AddMember(other, kItemMatrixShared, 74.0f);
  AddMember(other, kItemFunctionShared, 75.0f);
  nested->CreateNewInterfaceComb();
  InterfaceCombination* pair = nested->GetInterfaceComb(0);
  Require(pair != nullptr, "no nested combination");
  pair->SetName("InnerPair");
  InterfaceDef innerDef = inner->GetInterfaceDef();
  InterfaceDef otherDef = other->GetInterfaceDef();
  Require(
      pair->AddInterface(&innerDef, -1) && pair->AddInterface(&otherDef, -1),
      "the nested combination refused an interface");
}

// A channel member of every host channel type and of the InterfaceCreation
// type, the host channel types also as channels of the group, and an empty
// position. With `copies`, the nested channel is a per-instance member of an
// interface that a combination holds, so its instance gets a copy of it.
void WriteChannelTypeSeeds(const std::string& name, uint32_t firstGuid,
                           bool copies) {
  fuzz::StartEngine();
  {
    fuzz::GuidSequence guids(firstGuid);
    auto* group = new Zel_ChannelGroup();
    group->SetPoolName("Seeds");
    globalEngine->AddChannelGroup(group);
    InterfaceCreation* channel = AddChannel(group);
    Interface* holder = AddInterface(channel, "Holder");
    static_cast<Zel_TextChannel*>(AddChannelMember(holder, kItemChannelShared,
                                                   kTextChannelTypeGuid,
                                                   "text"))
        ->SetText("line one\nline two");
    AddChannelMember(holder, kItemChannelPerCombination,
                     kSkipDataChannelTypeGuid, "skip data");
    static_cast<Zel_SkipMarkerChannel*>(
        AddChannelMember(holder, kItemChannelPerInstance,
                         kSkipMarkerChannelTypeGuid, "skip marker"))
        ->SetPayload(42);
    auto* numbers = static_cast<Zel_DataChannel*>(AddChannelMember(
        holder, kItemChannelShared, kDataChannelTypeGuid, "data"));
    numbers->AddNumber(0.5f);
    numbers->AddNumber(-2.0f);
    FillNested(static_cast<InterfaceCreation*>(AddChannelMember(
        holder, copies ? kItemChannelPerInstance : kItemChannelShared,
        kInterfaceCreationTypeGuid, "nested")));
    AddMember(holder, kItemValueShared, 3.0f);
    AddMember(holder, kItemFunctionShared, 4.0f);

    channel->CreateNewInterfaceComb();
    InterfaceCombination* outer = channel->GetInterfaceComb(0);
    Require(outer != nullptr, "no combination");
    outer->SetName("Outer");
    InterfaceDef holderDef = holder->GetInterfaceDef();
    Require(outer->AddInterface(&holderDef, -1),
            "the combination refused its interface");

    const int empty = group->AddChannel(
        globalEngine->CreateChannelOfType(kTextChannelTypeGuid, 0, 0));
    group->RemoveChannel(empty);
    static_cast<Zel_TextChannel*>(
        group->GetChannel(group->AddChannel(
            globalEngine->CreateChannelOfType(kTextChannelTypeGuid, 0, 0))))
        ->SetText("a text channel");
    auto* data =
        static_cast<Zel_DataChannel*>(group->GetChannel(group->AddChannel(
            globalEngine->CreateChannelOfType(kDataChannelTypeGuid, 0, 0))));
    data->AddNumber(1.0f);
    static_cast<Zel_SkipMarkerChannel*>(
        group->GetChannel(group->AddChannel(globalEngine->CreateChannelOfType(
            kSkipMarkerChannelTypeGuid, 0, 0))))
        ->SetPayload(7);
    group->AddChannel(
        globalEngine->CreateChannelOfType(kSkipDataChannelTypeGuid, 0, 0));
    WriteGroupSeeds(group, name);
  }
  fuzz::StopEngine();
}

// The project's groups, and one class instance of each combination in each
// saved form.
void WriteProjectSeeds() {
  fuzz::StartEngine();
  fuzz::Project project = fuzz::BuildProject();
  WriteGroupSeeds(project.groupA, "project_group_a");
  WriteGroupSeeds(project.groupB, "project_group_b");
  {
    fuzz::GuidSequence guids(0x5EED1000u);
    const char* const names[fuzz::Project::kCombinationCount] = {"combined",
                                                                 "cross"};
    for (int which = 0; which < fuzz::Project::kCombinationCount; ++which) {
      InterfaceCombination* combination = project.combinations[which];
      fuzz::HeldClassInstance instance;
      const int index = fuzz::CreateClassInstance(combination, &instance);
      Require(index >= 0, "no class instance");
      for (int p = 0; p < combination->GetInterfaceCount(); ++p) {
        Interface* iface = combination->GetInterface(p);
        if (iface == nullptr) continue;
        for (int m = 0; m < iface->GetMemberCount(); ++m) {
          MemberInstance* value = combination->GetInstanceInterfaceMember(
              iface->GetUniqueId(), index, m);
          if (value != nullptr) SetDistinctValue(value, 100.0f + m);
        }
      }
      for (int signatures = 0; signatures < 2; ++signatures) {
        ZelFileSaver saver;
        saver.OpenMemory();
        if (signatures != 0) {
          combination->SaveInstanceWithSignatures(&saver, index);
        } else {
          combination->SaveInstance(&saver, index);
        }
        Bytes bytes(1, static_cast<char>((which << 1) | signatures));
        if (saver.GetBuffer() != nullptr) {
          bytes.insert(bytes.end(), saver.GetBuffer(),
                       saver.GetBuffer() + saver.GetBufferSize());
        }
        saver.CloseMemory();
        WriteSeed("class_instance_fuzz",
                  std::string(names[which]) +
                      (signatures != 0 ? "_signatures" : "_no_signatures"),
                  bytes);
      }
    }
  }
  fuzz::StopEngine();
}

// Small instances of the structures that make loads multiply their work
// (testing/HostileFiles.h), in both forms of nested channels.
void WriteHostileSeeds() {
  for (bool scrambled : {false, true}) {
    const std::string form = scrambled ? "_named" : "_plain";
    WriteSeed("channel_group_fuzz", "shared_member_cycle" + form,
              HostileFiles::SharedMemberCycle(2, scrambled));
    WriteSeed("channel_group_fuzz", "per_combination_member_cycle" + form,
              HostileFiles::PerCombinationMemberCycle(2, scrambled));
    WriteSeed("channel_group_fuzz", "nested_channels" + form,
              HostileFiles::NestedChannels(3, scrambled));
    // Many small channels, each copying what the first one defines.
    WriteSeed("channel_group_fuzz", "small_channels_copying_a_channel" + form,
              HostileFiles::CombinationsCopyingAChannel(32, 8, scrambled));
    WriteSeed(
        "channel_group_fuzz", "small_channels_copying_nested_channels" + form,
        HostileFiles::CombinationsCopyingNestedChannels(32, 4, scrambled));
  }
  WriteSeed("channel_group_fuzz", "small_channels_wide_interface",
            HostileFiles::CombinationsOfAWideInterface(32, 12));
}

// Every operation of the stream loader's program with a few arguments,
// over the example stream of docs/stream-format.md.
void WriteStreamLoaderSeed() {
  Bytes program;
  for (int argument = 0; argument < 3; ++argument) {
    for (int operation = 0; operation < 11; ++operation) {
      program.push_back(static_cast<char>(operation + 11 * argument));
    }
  }
  ZelFileSaver saver;
  saver.OpenMemory();
  saver.SaveTag("ICIT");
  saver.SaveTaggedInt32("IINR", 7);
  saver.SaveTag("IIEM");
  const char field[4] = {'a', 'b', 0, 0};
  saver.SaveTaggedBlock("SAPR", field, sizeof(field));
  Bytes bytes(1, static_cast<char>(program.size()));
  bytes.insert(bytes.end(), program.begin(), program.end());
  bytes.insert(bytes.end(), saver.GetBuffer(),
               saver.GetBuffer() + saver.GetBufferSize());
  saver.CloseMemory();
  WriteSeed("stream_loader_fuzz", "every_operation", bytes);
}

// Inputs of the project round trip: the choices of a few fixed seeds of
// its test (testing/ProjectGenerator.h), as bytes, enough for a project
// of every part.
void WriteProjectRoundTripSeeds() {
  for (uint64_t seed : {1, 2, 3, 5, 8, 13}) {
    SeededChoices choices(seed);
    Bytes bytes;
    for (int i = 0; i < 1024; ++i) {
      const uint32_t bits = choices.Bits();
      for (int k = 0; k < 4; ++k) {
        bytes.push_back(static_cast<char>(bits >> (8 * k)));
      }
    }
    WriteSeed("project_round_trip_fuzz", "seed_" + std::to_string(seed), bytes);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  folder = argv[1];
  mkdir(folder.c_str(), 0755);
  fuzz::CheckGuidControl();
  WriteChannelTypeSeeds("channel_types", 0x5EED0000u, false);
  WriteChannelTypeSeeds("channel_types_copied", 0x5EED0100u, true);
  WriteProjectSeeds();
  WriteHostileSeeds();
  WriteStreamLoaderSeed();
  WriteProjectRoundTripSeeds();
  return 0;
}
