// Plays the host and an author for the Shapes module (ShapesModule.cpp):
// starts an engine and loads the InterfaceCreation and Shapes modules from
// their files, as the host does; defines the interface "Shape" and the
// combination "Box"; has a Shapes channel make and print its shapes; adds a
// member while shapes exist; saves the group into a file and loads it into
// a fresh engine.
//
//   shapes [FILE]      (FILE: where the group is saved; default shapes.grp)
#include <cstdio>
#include <string>
#include <vector>

#include "ShapesType.h"
#include "brindle/EngineInterface.h"
#include "brindle/ShowDebugMessage.h"
#include "brindle/ZelFileSaver.h"
#include "brindle/Zel_Channel.h"
#include "brindle/Zel_ChannelGroup.h"
#include "interfacecreation/IItemText.h"
#include "interfacecreation/IItemValue.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/InterfaceDef.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/ItemTypes.h"
#include "interfacecreation/MemberInstance.h"

namespace {

int Fail(const std::string& what) {
  std::fprintf(stderr, "shapes: %s\n", what.c_str());
  return 1;
}

// guide:begin start-engine
// The host's part: an engine, and both modules loaded from their files
// (the paths are compiled in: CMakeLists.txt defines them). Starting an
// engine ends the one before, with everything in it.
bool StartEngine(std::string* error) {
  EngineInterface::StartGlobalEngine();
  return globalEngine->pluginManager.LoadModule(INTERFACECREATION_MODULE,
                                                error) &&
         globalEngine->pluginManager.LoadModule(SHAPES_MODULE, error);
}
// guide:end start-engine

// guide:begin group
// A channel group holding an InterfaceCreation channel and, after it, a
// Shapes channel. The engine owns the group; the group owns its channels.
Zel_ChannelGroup* AddGroup() {
  auto* group = new Zel_ChannelGroup();
  group->SetPoolName("Shapes");
  globalEngine->AddChannelGroup(group);
  group->AddChannel(
      globalEngine->CreateChannelOfType(kInterfaceCreationTypeGuid, 0, 0));
  group->AddChannel(globalEngine->CreateChannelOfType(kShapesTypeGuid, 0, 0));
  return group;
}
// guide:end group

// guide:begin interface
// The author's part: the interface "Shape". A member's internal instance
// holds its default.
Interface* DefineShape(InterfaceCreation* channel) {
  channel->CreateNewInterface();
  Interface* shape = channel->GetInterface(channel->GetInterfaceCount() - 1);
  shape->SetName("Shape");
  shape->AddNewMember(kItemValuePerInstance)->SetName("Size");  // kSize
  shape->AddNewMember(kItemTextPerInstance)->SetName("Label");  // kLabel
  shape->AddNewMember(kItemValueShared)->SetName("Scale");      // kScale
  static_cast<IItemValue*>(shape->GetMember(kSize)->GetInternalInstance())
      ->SetValue(1.0f);
  static_cast<IItemText*>(shape->GetMember(kLabel)->GetInternalInstance())
      ->SetText("shape");
  static_cast<IItemValue*>(shape->GetMember(kScale)->GetInternalInstance())
      ->SetValue(2.0f);
  return shape;
}
// guide:end interface

// guide:begin combination
// The combination "Box", holding "Shape" at its first position. Its
// template instance holds the values its new class instances start from,
// but a per-instance value is taken from it only when it is marked
// overloaded: Size starts at 3, while Label starts at the member's default.
InterfaceCombination* DefineBox(InterfaceCreation* channel, Interface* shape) {
  channel->CreateNewInterfaceComb();
  InterfaceCombination* box =
      channel->GetInterfaceComb(channel->GetInterfaceClassCount() - 1);
  box->SetName("Box");
  InterfaceDef shapeDef = shape->GetInterfaceDef();
  if (!box->AddInterface(&shapeDef, -1)) return nullptr;  // -1: at the end
  const int templateNr = box->GetInternalInstanceNr(0);
  MemberInstance* size = shape->GetInstanceInterfaceMember(templateNr, kSize);
  static_cast<IItemValue*>(size)->SetValue(3.0f);
  size->SetOverloaded(true);
  static_cast<IItemText*>(shape->GetInstanceInterfaceMember(templateNr, kLabel))
      ->SetText("a box");  // not marked: new shapes read "shape"
  return box;
}
// guide:end combination

// guide:begin add-member
// A member added while class instances exist: they have no value for it,
// and cache links answer null for it, until the interface's UpdateInstances
// gives each instance one (kEveryOwner: the instances of every owner, the
// combinations' templates included).
int AddWeight(Interface* shape) {
  InterfaceMember* weight = shape->AddNewMember(kItemValuePerInstance);
  weight->SetName("Weight");
  static_cast<IItemValue*>(weight->GetInternalInstance())->SetValue(0.5f);
  return weight->GetMemberIndexNr();
}
// guide:end add-member

// guide:begin save-file
// The group into a file. OpenFile writes a temporary file beside it, which
// only CloseFile puts in its place: a saver that goes without CloseFile
// leaves the file as it was.
bool SaveGroup(Zel_ChannelGroup* group, const char* path) {
  ZelFileSaver saver;
  if (!saver.OpenFile(path)) return false;
  if (!group->Save(saver)) {
    saver.DiscardFile();
    return false;
  }
  return saver.CloseFile();
}
// guide:end save-file

int Run(const char* path) {
  std::string error;
  if (!StartEngine(&error)) return Fail(error);
  Zel_ChannelGroup* group = AddGroup();
  auto* channel = static_cast<InterfaceCreation*>(group->GetChannel(0));
  Zel_Channel* shapes = group->GetChannel(1);
  if (channel == nullptr || shapes == nullptr) {
    return Fail("a channel type is not registered");
  }
  Interface* shape = DefineShape(channel);
  if (DefineBox(channel, shape) == nullptr) return Fail("Box refused Shape");

  std::printf("made:\n");
  shapes->CallChannel();
  // guide:begin update
  const int weight = AddWeight(shape);
  std::printf("Weight added:\n");
  for (const std::string& line : globalEngine->traceMessage.GetLines()) {
    std::printf("trace: %s\n", line.c_str());
  }
  shapes->CallChannel();
  shape->UpdateInstances(weight, kEveryOwner);
  std::printf("Weight updated:\n");
  shapes->CallChannel();
  // guide:end update

  if (!SaveGroup(group, path)) return Fail(std::string("cannot save ") + path);
  std::printf("saved %s\n", path);

  // guide:begin fresh-engine
  // A fresh engine loads the file: the InterfaceCreation channel restores
  // "Shape" and "Box", then the Shapes channel finds "Box" by its ClassDef
  // and loads its shapes.
  if (!StartEngine(&error)) return Fail(error);
  auto* loaded = new Zel_ChannelGroup();
  globalEngine->AddChannelGroup(loaded);
  if (!loaded->LoadFromFile(path) || loaded->GetChannel(1) == nullptr) {
    return Fail(std::string("cannot load ") + path);
  }
  std::printf("loaded into a fresh engine:\n");
  loaded->GetChannel(1)->CallChannel();
  // guide:end fresh-engine
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int status = Run(argc > 1 ? argv[1] : "shapes.grp");
  // The engine destroys the groups, their channels and everything in them,
  // then unloads the modules.
  EngineInterface::StopGlobalEngine();
  return status;
}
