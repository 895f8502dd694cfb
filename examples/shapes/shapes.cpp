// A module that keeps shapes: each shape is a class instance of a "Box"
// combination of one interface, "Shape" (Size, Label, shared Scale). It
// reads the values through cache links, saves its class instances with
// signatures into its own data, and loads them back into new ones.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "brindle/ClassInstance.h"
#include "brindle/EngineInterface.h"
#include "brindle/InterfaceRegistry.h"
#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"
#include "brindle/Zel_ChannelGroup.h"
#include "interfacecreation/IItemText.h"
#include "interfacecreation/IItemValue.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCacheLink.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/ItemTypes.h"

namespace {

// The member numbers of "Shape", in the order they are added.
enum ShapeMember { kSize = 0, kLabel = 1, kScale = 2 };

// A class instance as this module holds it: the module keeps the number the
// registry gave it, which is how the InterfaceCreation module asks for it.
class Shape : public ClassInstance {
 public:
  explicit Shape(const char* name) : name_(name) {}
  int GetInstanceNr(int) override { return instanceNr_; }
  void SetInstanceNr(int instanceNr) { instanceNr_ = instanceNr; }
  const char* name() const { return name_; }

 private:
  const char* name_;
  int instanceNr_ = -1;
};

int Fail(const char* what) {
  std::fprintf(stderr, "shapes: %s\n", what);
  return 1;
}

// The index of the class instance in its combination, from the registry.
int IndexOf(Shape& shape) {
  ClassInstanceEntry* entry =
      globalEngine->GetInterfaceRegistry()->GetClassInstanceEntry(
          shape.GetInstanceNr(0));
  return entry != nullptr ? entry->instanceIndex : -1;
}

// Reads a shape's values the fast way: one cache link per member, kept by
// this module as long as it reads through it.
struct ShapeReader {
  InterfaceDef shape;
  InterfaceCacheLink size;
  InterfaceCacheLink label;
  InterfaceCacheLink scale;

  void Print(Shape& instance) {
    auto* sizeValue = static_cast<IItemValue*>(
        size.GetClassMemberInstance(kClassTypeValue, &instance, &shape, kSize));
    auto* labelText = static_cast<IItemText*>(label.GetClassMemberInstance(
        kClassTypeText, &instance, &shape, kLabel));
    auto* scaleValue = static_cast<IItemValue*>(scale.GetClassMemberInstance(
        kClassTypeValue, &instance, &shape, kScale));
    if (sizeValue == nullptr || labelText == nullptr || scaleValue == nullptr) {
      std::printf("%s: no values\n", instance.name());
      return;
    }
    std::printf("%s: Size %g, Label \"%s\", Scale %g\n", instance.name(),
                sizeValue->GetValue(), labelText->GetText(),
                scaleValue->GetValue());
  }
};

int Run() {
  std::string error;
  if (!globalEngine->pluginManager.LoadModule(MODULE_PATH, &error)) {
    return Fail(error.c_str());
  }

  // A channel group with one InterfaceCreation channel; the engine owns both.
  auto* group = new Zel_ChannelGroup();
  group->SetPoolName("Shapes");
  globalEngine->AddChannelGroup(group);
  Zel_Channel* made =
      globalEngine->CreateChannelOfType(kInterfaceCreationTypeGuid, 0, 0);
  if (made == nullptr) return Fail("no InterfaceCreation channel type");
  group->AddChannel(made);
  auto* channel = static_cast<InterfaceCreation*>(made);

  // The interface and the default value of each member.
  InterfaceDef shapeDef = channel->CreateNewInterface();
  Interface* shape = channel->GetInterface(channel->GetInterfaceCount() - 1);
  shape->SetName("Shape");
  shape->AddNewMember(kItemValuePerInstance)->SetName("Size");
  shape->AddNewMember(kItemTextPerInstance)->SetName("Label");
  shape->AddNewMember(kItemValueShared)->SetName("Scale");
  static_cast<IItemValue*>(shape->GetMember(kSize)->GetInternalInstance())
      ->SetValue(1.0f);
  static_cast<IItemText*>(shape->GetMember(kLabel)->GetInternalInstance())
      ->SetText("shape");
  static_cast<IItemValue*>(shape->GetMember(kScale)->GetInternalInstance())
      ->SetValue(2.0f);

  // A combination holding the interface, and two class instances of it.
  channel->CreateNewInterfaceComb();
  InterfaceCombination* box =
      channel->GetInterfaceComb(channel->GetInterfaceClassCount() - 1);
  box->SetName("Box");
  if (!box->AddInterface(&shapeDef, -1)) return Fail("Box refused Shape");
  std::vector<Shape> shapes{Shape("small"), Shape("large")};
  for (Shape& instance : shapes) {
    instance.SetInstanceNr(box->CreateInstance(&instance));
    if (instance.GetInstanceNr(0) < 0) return Fail("no class instance");
  }
  // A per-instance value of one class instance, set the long way.
  MemberInstance* largeSize = box->GetInstanceInterfaceMember(
      shape->GetUniqueId(), IndexOf(shapes[1]), kSize);
  MemberInstance* largeLabel = box->GetInstanceInterfaceMember(
      shape->GetUniqueId(), IndexOf(shapes[1]), kLabel);
  if (largeSize == nullptr || largeLabel == nullptr) return Fail("no values");
  static_cast<IItemValue*>(largeSize)->SetValue(10.0f);
  static_cast<IItemText*>(largeLabel)->SetText("large one");

  std::vector<char> saved;
  {
    ShapeReader reader{shapeDef, {}, {}, {}};
    std::printf("made:\n");
    for (Shape& instance : shapes) reader.Print(instance);

    // The module's own data: every class instance with its signatures, so
    // that it loads even after the interface has changed.
    ZelFileSaver saver;
    saver.OpenMemory();
    for (Shape& instance : shapes) {
      box->SaveInstanceWithSignatures(&saver, IndexOf(instance));
    }
    saved.assign(saver.GetBuffer(), saver.GetBuffer() + saver.GetBufferSize());
    saver.CloseMemory();
    std::printf("saved %zu bytes\n", saved.size());

    // Class instances this module no longer holds are removed; a link that
    // cached their values forgets them.
    for (Shape& instance : shapes) box->RemoveInstance(IndexOf(instance), true);
  }

  // Loading: a new class instance for each saved one, then its values.
  std::vector<Shape> loaded{Shape("small, loaded"), Shape("large, loaded")};
  ZelFileLoader loader;
  loader.SetBuffer(saved.data(), static_cast<int>(saved.size()), false);
  for (Shape& instance : loaded) {
    instance.SetInstanceNr(box->CreateInstance(&instance));
    if (!box->LoadInstanceWithSignatures(&loader, &instance, group)) {
      return Fail("a saved class instance did not load");
    }
  }
  {
    ShapeReader reader{shapeDef, {}, {}, {}};
    std::printf("loaded:\n");
    for (Shape& instance : loaded) reader.Print(instance);
  }
  // This module's class instances go before the objects that stand for
  // them.
  for (Shape& instance : loaded) box->RemoveInstance(IndexOf(instance), true);
  return 0;
}

}  // namespace

int main() {
  EngineInterface::StartGlobalEngine();
  const int status = Run();
  // The engine destroys the groups, their channels and everything in them.
  EngineInterface::StopGlobalEngine();
  return status;
}
