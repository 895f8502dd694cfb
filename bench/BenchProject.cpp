/*
 * Builds the benchmark project through the module's own channel, saves it to memory and loads it
 * back. A round trip starts with SaveNew; then, in a started engine, LoadGroup reads the group,
 * CreateClassInstances makes the holders and LoadClassInstances fills them from the same loader.
 * The saved bytes carry no marks between the parts here, so saving and loading must go through the
 * class instances in the same order and number.
 */
#include "bench/BenchProject.h"

#include "brindle/EngineInterface.h"
#include "brindle/ZelFileSaver.h"
#include "brindle/Zel_ChannelGroup.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/ItemTypes.h"
#include "interfacecreation/ModuleEntry.h"

void AddBenchmarkDefinitions(InterfaceCreation* channel, int interfaceCount) {
  for (int i = 0; i < interfaceCount; ++i) {
    channel->CreateNewInterface();
    Interface* iface = channel->GetInterface(i);
    for (int m = 0; m < kMembersPerInterface; ++m) {
      iface->AddNewMember(m % kItemTypeCount);
    }
  }
  // Rounds up: 25 interfaces make three combinations, the last with the five that remain, where
  // the inner loop breaks off.
  for (int c = 0; c * kInterfacesPerCombination < interfaceCount; ++c) {
    channel->CreateNewInterfaceComb();
    InterfaceCombination* combination = channel->GetInterfaceComb(c);
    for (int k = 0; k < kInterfacesPerCombination; ++k) {
      const int position = c * kInterfacesPerCombination + k;
      if (position >= interfaceCount) break;
      InterfaceDef def = channel->GetInterface(position)->GetInterfaceDef();
      combination->AddInterface(&def, -1);
    }
  }
}

void BenchProject::StartEngine() {
  EngineInterface::StartGlobalEngine();
  globalEngine->pluginManager.RegisterType(*GetType(), &InitDLL);
}

void BenchProject::StopEngine() {
  if (globalEngine != nullptr) EngineInterface::StopGlobalEngine();
}

// The group is saved twice: first alone, to learn its size, then as part of the whole project. The
// bytes are copied out before the memory is closed, and the engine stops while the project still
// holds its class instances.
SavedProject BenchProject::SaveNew(int interfaceCount) {
  StopEngine();
  StartEngine();
  std::unique_ptr<BenchProject> project = Build(interfaceCount);
  SavedProject saved;
  ZelFileSaver saver;
  saver.OpenMemory();
  project->group_->Save(saver);
  saved.groupSize = static_cast<size_t>(saver.GetBufferSize());
  saver.CloseMemory();
  saver.OpenMemory();
  project->Save(&saver);
  saved.bytes.assign(saver.GetBuffer(),
                     saver.GetBuffer() + saver.GetBufferSize());
  saver.CloseMemory();
  StopEngine();
  return saved;
}

std::unique_ptr<BenchProject> BenchProject::Build(int interfaceCount) {
  auto* group = new Zel_ChannelGroup();
  globalEngine->AddChannelGroup(group);
  group->AddChannel(
      globalEngine->CreateChannelOfType(kInterfaceCreationTypeGuid, 0, 0));
  std::unique_ptr<BenchProject> project(new BenchProject(group));
  AddBenchmarkDefinitions(project->Channel(), interfaceCount);
  project->CreateClassInstances(ClassInstanceCount(interfaceCount));
  return project;
}

std::unique_ptr<BenchProject> BenchProject::LoadGroup(SavedProject& saved) {
  auto* group = new Zel_ChannelGroup();
  globalEngine->AddChannelGroup(group);
  std::unique_ptr<BenchProject> project(new BenchProject(group));
  project->loader_.SetBuffer(saved.bytes.data(),
                             static_cast<int>(saved.bytes.size()), false);
  project->loaded_ = group->Load(project->loader_);
  return project;
}

// Needs at least one combination when count is above zero, as the position is a remainder: with
// 100 combinations, instance 205 goes to number 5. The three vectors grow together, so one index
// serves them all.
void BenchProject::CreateClassInstances(int count) {
  InterfaceCreation* channel = Channel();
  const int combinations = channel->GetInterfaceClassCount();
  instances_.reserve(instances_.size() + static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int position = i % combinations;
    InterfaceCombination* combination = channel->GetInterfaceComb(position);
    auto instance = std::make_unique<HeldClassInstance>();
    // The combination gets the holder's address before the vector takes ownership; moving the
    // unique_ptr does not move the holder.
    instance->SetInstanceNr(combination->CreateInstance(instance.get()));
    instances_.push_back(std::move(instance));
    combinationOf_.push_back(position);
    indexOf_.push_back(combination->GetInstanceCount() - 1);
  }
}

bool BenchProject::LoadClassInstances() {
  InterfaceCreation* channel = Channel();
  for (size_t i = 0; i < instances_.size(); ++i) {
    // The load stands before the && so that it runs even after an earlier failure; the other way
    // round, the first failure would skip the rest.
    loaded_ = channel->GetInterfaceComb(combinationOf_[i])
                  ->LoadInstance(&loader_, instances_[i].get(), group_) &&
              loaded_;
  }
  // Leftover bytes mean that fewer instances were made than saved, or that one read too little.
  loaded_ = loaded_ && loader_.GetRemainingBytes() == 0;
  return loaded_;
}

void BenchProject::Save(ZelFileSaver* saver) const {
  group_->Save(*saver);
  InterfaceCreation* channel = Channel();
  for (size_t i = 0; i < instances_.size(); ++i) {
    channel->GetInterfaceComb(combinationOf_[i])
        ->SaveInstance(saver, indexOf_[i]);
  }
}

InterfaceCreation* BenchProject::Channel() const {
  return static_cast<InterfaceCreation*>(group_->GetChannel(0));
}
