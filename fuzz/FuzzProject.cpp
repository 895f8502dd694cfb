/*
 * Builds a project of two channel groups in the running global engine, with one combination in
 * each group and an interface that has a member of every item type below kItemTypeCount.
 * BuildProject works in order of dependence: group, channel, interface, members, then
 * combinations, whose template values can be reached only once the interfaces are in them. The
 * helpers pass on plain pointers to objects that live in the engine. A step that fails its Require
 * ends the process, so no caller goes on with a project that failed a check.
 */
#include "fuzz/FuzzProject.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "brindle/EngineInterface.h"
#include "brindle/HostChannelTypes.h"
#include "brindle/InterfaceRegistry.h"
#include "brindle/Zel_ChannelGroup.h"
#include "brindle/Zel_DataChannel.h"
#include "brindle/Zel_SkipMarkerChannel.h"
#include "brindle/Zel_TextChannel.h"
#include "fuzz/FuzzSupport.h"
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
#include "testing/MemberValues.h"

namespace fuzz {
namespace {

// Unlike assert, this also runs in builds with NDEBUG, so a condition may hold calls that do the
// work, as the Combine calls do.
void Require(bool done, const char* step) {
  if (done) return;
  std::fprintf(stderr, "fuzz: the project cannot be built: %s\n", step);
  std::abort();
}

// The engine owns the group from AddChannelGroup on, so nothing here deletes it.
Zel_ChannelGroup* AddGroup(const char* poolName, int poolNr) {
  auto* group = new Zel_ChannelGroup();
  group->SetPoolName(poolName);
  group->SetPoolNr(poolNr);
  globalEngine->AddChannelGroup(group);
  return group;
}

// Replaces a channel member's channel by one of the type, with contents.
void GiveChannel(InterfaceMember* member, const GUID& type, float seed) {
  auto* value = dynamic_cast<IItemChannel*>(member->GetInternalInstance());
  Require(value != nullptr, "a channel member without a channel value");
  value->SetChannelType(type, -1);
  // Fetched after SetChannelType, because setting the type replaces the channel.
  Zel_Channel* channel = value->GetChannel();
  Require(channel != nullptr, "a channel member made no channel");
  // A channel of none of these three classes stays as it was made.
  if (auto* text = dynamic_cast<Zel_TextChannel*>(channel)) {
    text->SetText(("text of " + std::to_string(seed)).c_str());
  } else if (auto* marker = dynamic_cast<Zel_SkipMarkerChannel*>(channel)) {
    // The payload is an integer: a seed of 30.0 gives 3000.
    marker->SetPayload(static_cast<int>(seed * 100));
  } else if (auto* data = dynamic_cast<Zel_DataChannel*>(channel)) {
    data->AddNumber(seed);
  }
}

bool Combine(InterfaceCombination* combination, Interface* iface,
             int position) {
  InterfaceDef def = iface->GetInterfaceDef();
  return combination->AddInterface(&def, position);
}

}  // namespace

InterfaceCreation* AddChannel(Zel_ChannelGroup* group) {
  Zel_Channel* channel =
      globalEngine->CreateChannelOfType(kInterfaceCreationTypeGuid, 0, 0);
  Require(channel != nullptr, "no InterfaceCreation channel");
  group->AddChannel(channel);
  return static_cast<InterfaceCreation*>(channel);
}

Interface* AddInterface(InterfaceCreation* channel, const char* name) {
  channel->CreateNewInterface();
  // The new interface is taken to be the last one, so nothing may be added between the two calls.
  Interface* iface = channel->GetInterface(channel->GetInterfaceCount() - 1);
  Require(iface != nullptr, "no interface");
  iface->SetName(name);
  return iface;
}

// The name comes from the item type alone, so two members of one type in the same interface would
// share it.
InterfaceMember* AddMember(Interface* iface, int itemType, float seed) {
  InterfaceMember* member = iface->AddNewMember(itemType);
  Require(member != nullptr && member->GetInternalInstance() != nullptr,
          "a member without a value object");
  member->SetName(("member " + std::to_string(itemType)).c_str());
  SetDistinctValue(member->GetInternalInstance(), seed);
  return member;
}

// Answers the index within the combination, not the registry's number, which stays in the
// instance; -1 when the registry has no entry for that number.
int CreateClassInstance(InterfaceCombination* combination,
                        HeldClassInstance* instance) {
  instance->SetInstanceNr(combination->CreateInstance(instance));
  ClassInstanceEntry* entry =
      globalEngine->GetInterfaceRegistry()->GetClassInstanceEntry(
          instance->GetInstanceNr(0));
  return entry != nullptr ? entry->instanceIndex : -1;
}

Project BuildProject() {
  // Stays alive until the function returns, so it spans every creation below.
  GuidSequence guids(kProjectGuids);
  Project project;

  project.groupA = AddGroup("PoolA", 0);
  InterfaceCreation* channelA = AddChannel(project.groupA);
  Interface* everything = AddInterface(channelA, "Everything");
  // Adding the types in ascending order makes each member's number equal its item type, which the
  // GetMember calls below rely on. Seeds run 1.5, 2.5, 3.5 and so on.
  for (int itemType = 0; itemType < kItemTypeCount; ++itemType) {
    InterfaceMember* member = AddMember(everything, itemType, 1.5f + itemType);
    // Types 0, 3, 6 and so on become private, the others public.
    member->SetIsMemberPrivate(itemType % 3 == 0);
  }
  GiveChannel(everything->GetMember(kItemChannelPerCombination),
              kTextChannelTypeGuid, 12.0f);
  everything->GetMember(kItemVectorPerInstance)
      ->GetInternalInstance()
      ->SetOverloaded(true);

  Interface* second = AddInterface(channelA, "Second");
  second->SetInterfaceIsPrivate(true);
  AddMember(second, kItemTextPerInstance, 20.0f);
  AddMember(second, kItemValuePerInstance, 21.0f);
  AddMember(second, kItemMatrixPerInstance, 22.0f);
  GiveChannel(AddMember(second, kItemChannelShared, 23.0f),
              kSkipDataChannelTypeGuid, 23.0f);
  // Takes out the matrix member; numbers are slots, so the channel member stays number 3 behind
  // the gap.
  second->RemoveItem(2);

  channelA->CreateNewInterfaceComb();
  InterfaceCombination* combined = channelA->GetInterfaceComb(0);
  Require(combined != nullptr, "no combination in group A");
  combined->SetName("Combined");
  // Position 2 skips position 1, so the template of Second is asked for by 2 further down.
  Require(Combine(combined, everything, 0) && Combine(combined, second, 2),
          "group A's combination refused an interface");

  project.groupB = AddGroup("PoolB", 1);
  InterfaceCreation* channelB = AddChannel(project.groupB);
  Interface* local = AddInterface(channelB, "Local");
  GiveChannel(AddMember(local, kItemChannelPerInstance, 30.0f),
              kSkipMarkerChannelTypeGuid, 30.0f);
  AddMember(local, kItemValuePerInstance, 31.0f);
  AddMember(local, kItemFunctionPerCombination, 32.0f);
  channelB->CreateNewInterfaceComb();
  InterfaceCombination* cross = channelB->GetInterfaceComb(0);
  Require(cross != nullptr, "no combination in group B");
  cross->SetName("Cross");
  // With -1 each goes to the end: Local gets position 0 and Everything, an interface of group A,
  // position 1.
  Require(Combine(cross, local, -1) && Combine(cross, everything, -1),
          "group B's combination refused an interface");

  // The combinations' own values, which their class instances start from.
  const int internalNr = cross->GetInternalInstanceNr(1);
  for (int m = 0; m < everything->GetMemberCount(); ++m) {
    MemberInstance* value =
        everything->GetInstanceInterfaceMember(internalNr, m);
    // A member without a value here is passed over, and the seeds still follow the member number:
    // member 4 gets 54.
    if (value != nullptr) SetDistinctValue(value, 50.0f + m);
  }
  MemberInstance* label =
      second->GetInstanceInterfaceMember(combined->GetInternalInstanceNr(2), 0);
  Require(label != nullptr, "group A's combination has no template value");
  // New class instances take a per-instance template value only when it is marked overloaded.
  label->SetOverloaded(true);
  SetDistinctValue(label, 60.0f);

  project.everything = everything;
  project.second = second;
  project.local = local;
  // Each index pairs a combination with the group that holds its channel.
  project.combinations[0] = combined;
  project.combinationGroups[0] = project.groupA;
  project.combinations[1] = cross;
  project.combinationGroups[1] = project.groupB;
  return project;
}

}  // namespace fuzz
