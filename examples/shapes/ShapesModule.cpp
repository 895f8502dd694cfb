// The Shapes module: a library the host loads, adding the channel type
// "Shapes". A Shapes channel keeps shapes, each a class instance of the
// combination "Box" an author made of the interface "Shape"
// (ShapesType.h). It reads their values through cache links, copies a shape
// through a memory stream, and saves its shapes in its own channel data.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "ShapesType.h"
#include "brindle/ChannelType.h"
#include "brindle/ClassInstance.h"
#include "brindle/EngineInterface.h"
#include "brindle/InterfaceRegistry.h"
#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"
#include "brindle/Zel_Channel.h"
#include "brindle/Zel_ChannelGroup.h"
#include "interfacecreation/ClassDef.h"
#include "interfacecreation/IItemText.h"
#include "interfacecreation/IItemValue.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCacheLink.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/InterfaceDef.h"
#include "interfacecreation/ItemTypes.h"
#include "interfacecreation/MemberInstance.h"

// guide:begin export
// The host finds a module's two entry points by their plain names: declared
// extern "C" and exported from the library, which hides everything else.
#if defined(_WIN32)
#define SHAPES_ENTRY_POINT extern "C" __declspec(dllexport)
#else
#define SHAPES_ENTRY_POINT extern "C" __attribute__((visibility("default")))
#endif
// guide:end export

namespace {

// guide:begin class-instance
// A class instance as this module holds it. The InterfaceCreation module
// asks it only for the number the registry gave it; the argument says who
// asks (-1: a combination, 0: a cache link) and changes nothing.
class Shape final : public ClassInstance {
 public:
  explicit Shape(std::string name) : name_(std::move(name)) {}
  int GetInstanceNr(int /*context*/) override { return instanceNr_; }
  void SetInstanceNr(int instanceNr) { instanceNr_ = instanceNr; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  int instanceNr_ = -1;
};
// guide:end class-instance

// guide:begin index
// The registry's entry for a class instance number holds the class
// instance's index in its combination, which the combination's own
// operations take; -1 when there is none.
int IndexOf(Shape& shape) {
  ClassInstanceEntry* entry =
      globalEngine->GetInterfaceRegistry()->GetClassInstanceEntry(
          shape.GetInstanceNr(-1));
  return entry != nullptr ? entry->instanceIndex : -1;
}
// guide:end index

class ShapesChannel final : public Zel_Channel {
 public:
  ShapesChannel() = default;
  ShapesChannel(const ShapesChannel&) = delete;
  ShapesChannel& operator=(const ShapesChannel&) = delete;
  ~ShapesChannel() override;

  // Makes the shapes on the first call, then prints every shape's values.
  void CallChannel() override;
  // The base data, then the combination's ClassDef and every shape.
  bool SaveChannel(ZelFileSaver& saver) override;
  bool LoadChannel(ZelFileLoader& loader, Zel_ChannelGroup* group) override;

 private:
  bool FindBoxByName();
  InterfaceCombination* Box();
  Shape* AddShape(const std::string& name);
  MemberInstance* ValueTheLongWay(Shape& shape, int memberNr);
  void MakeShapes();
  Shape* Copy(Shape& from, const std::string& name);
  void Print(Shape& shape);

  ClassDef box_ = {};  // zero until the combination is found
  InterfaceDef shapeDef_ = {};
  std::vector<std::unique_ptr<Shape>> shapes_;
  // One cache link per member read, kept for as long as it is read.
  InterfaceCacheLink size_;
  InterfaceCacheLink label_;
  InterfaceCacheLink scale_;
  InterfaceCacheLink weight_;
};

// guide:begin teardown
ShapesChannel::~ShapesChannel() {
  // The class instances leave their combination before the objects that
  // stand for them go. A combination destroyed first (its channel went
  // before this one) has unregistered them already, and is not found.
  if (InterfaceCombination* box = Box()) {
    for (auto& shape : shapes_) {
      const int index = IndexOf(*shape);
      if (index >= 0) box->RemoveInstance(index, true);
    }
  }
}
// guide:end teardown

// guide:begin find-by-name
// The first time, the combination is found by its name among the
// InterfaceCreation channels of this channel's group; from then on by the
// ClassDef kept of it.
bool ShapesChannel::FindBoxByName() {
  Zel_ChannelGroup* group = GetChannelGroup();
  for (int c = 0; group != nullptr && c < group->GetChannelCount(); ++c) {
    Zel_Channel* channel = group->GetChannel(c);
    if (channel == nullptr ||
        !(channel->GetChannelType().typeGuid == kInterfaceCreationTypeGuid)) {
      continue;
    }
    auto* creation = static_cast<InterfaceCreation*>(channel);
    for (int i = 0; i < creation->GetInterfaceClassCount(); ++i) {
      InterfaceCombination* box = creation->GetInterfaceComb(i);
      if (box == nullptr || std::strcmp(box->GetName(), "Box") != 0 ||
          box->GetInterface(0) == nullptr) {
        continue;
      }
      box_ = box->GetClassDef();
      shapeDef_ = box->GetInterface(0)->GetInterfaceDef();
      return true;
    }
  }
  return false;
}
// guide:end find-by-name

// guide:begin find-by-def
// The combination, looked up by its ClassDef whenever it is needed: it
// belongs to its InterfaceCreation channel and may be gone, or be another
// object after a load, so no pointer to it is kept.
InterfaceCombination* ShapesChannel::Box() {
  if (globalEngine == nullptr || IsZeroGuid(box_.classGuid)) return nullptr;
  return globalEngine->GetInterfaceRegistry()->FindInterfaceComb(&box_);
}
// guide:end find-by-def

// guide:begin create
// A new class instance of the combination: it makes the class instance's
// interface instances from its template and registers the object; the
// number it answers is the object's from then on.
Shape* ShapesChannel::AddShape(const std::string& name) {
  InterfaceCombination* box = Box();
  if (box == nullptr) return nullptr;
  auto shape = std::make_unique<Shape>(name);
  shape->SetInstanceNr(box->CreateInstance(shape.get()));
  if (shape->GetInstanceNr(-1) < 0) return nullptr;
  shapes_.push_back(std::move(shape));
  return shapes_.back().get();
}
// guide:end create

// guide:begin long-way
// A value of one class instance the long way: through the registry, the
// combination and the interface. For setting values; reading goes through
// cache links.
MemberInstance* ShapesChannel::ValueTheLongWay(Shape& shape, int memberNr) {
  InterfaceCombination* box = Box();
  if (box == nullptr || box->GetInterface(0) == nullptr) return nullptr;
  return box->GetInstanceInterfaceMember(box->GetInterface(0)->GetUniqueId(),
                                         IndexOf(shape), memberNr);
}
// guide:end long-way

void ShapesChannel::MakeShapes() {
  AddShape("small");
  Shape* large = AddShape("large");
  if (large == nullptr) return;
  auto* size = static_cast<IItemValue*>(ValueTheLongWay(*large, kSize));
  auto* label = static_cast<IItemText*>(ValueTheLongWay(*large, kLabel));
  if (size != nullptr) size->SetValue(10.0f);
  if (label != nullptr) label->SetText("large one");
  Copy(*large, "copy of large");
}

// guide:begin copy
// A copy of a shape within one session, through a memory stream: saved
// without signatures (the interfaces cannot change in between) and loaded
// into a new class instance. The loader reads the saver's buffer where it
// is, so the saver stays open until the load is done.
Shape* ShapesChannel::Copy(Shape& from, const std::string& name) {
  InterfaceCombination* box = Box();
  Shape* copy = AddShape(name);
  if (box == nullptr || copy == nullptr) return nullptr;
  ZelFileSaver saver;
  saver.OpenMemory();
  box->SaveInstance(&saver, IndexOf(from));
  ZelFileLoader loader;
  loader.SetBuffer(saver.GetBuffer(), saver.GetBufferSize(), false);
  const bool loaded = box->LoadInstance(&loader, copy, GetChannelGroup());
  saver.CloseMemory();
  return loaded ? copy : nullptr;
}
// guide:end copy

// guide:begin links
// Reading through cache links: after a link's first use, one list access
// per read. A link answers null where the class instance has no value for
// the member (Weight, until the author has updated the instances).
void ShapesChannel::Print(Shape& shape) {
  auto* size = static_cast<IItemValue*>(
      size_.GetClassMemberInstance(kClassTypeValue, &shape, &shapeDef_, kSize));
  auto* label = static_cast<IItemText*>(label_.GetClassMemberInstance(
      kClassTypeText, &shape, &shapeDef_, kLabel));
  auto* scale = static_cast<IItemValue*>(scale_.GetClassMemberInstance(
      kClassTypeValue, &shape, &shapeDef_, kScale));
  auto* weight = static_cast<IItemValue*>(weight_.GetClassMemberInstance(
      kClassTypeValue, &shape, &shapeDef_, kWeight));
  if (size == nullptr || label == nullptr || scale == nullptr) {
    std::printf("%s: no values\n", shape.name().c_str());
    return;
  }
  std::printf("%s: Size %g, Label \"%s\", Scale %g, ", shape.name().c_str(),
              size->GetValue(), label->GetText(), scale->GetValue());
  if (weight != nullptr) {
    std::printf("Weight %g\n", weight->GetValue());
  } else {
    std::printf("no Weight\n");
  }
}
// guide:end links

void ShapesChannel::CallChannel() {
  if (shapes_.empty() && (Box() != nullptr || FindBoxByName())) MakeShapes();
  for (auto& shape : shapes_) Print(*shape);
}

// guide:begin save
// The channel's own data: its combination's ClassDef, then each shape's
// name and the class instance with its interfaces' signatures, so that it
// loads even after the author has changed the interfaces.
bool ShapesChannel::SaveChannel(ZelFileSaver& saver) {
  if (!Zel_Channel::SaveChannel(saver)) return false;
  InterfaceCombination* box = Box();
  saver.SaveTaggedBlock("SHBX", &box_, sizeof(box_));
  saver.SaveTaggedInt32("SHNR", static_cast<int32_t>(shapes_.size()));
  for (auto& shape : shapes_) {
    char name[80] = {};
    shape->name().copy(name, sizeof(name) - 1);
    saver.SaveTaggedBlock("SHNM", name, sizeof(name));
    if (box != nullptr)
      box->SaveInstanceWithSignatures(&saver, IndexOf(*shape));
  }
  return !saver.HasError();
}
// guide:end save

// guide:begin load
// The combination was loaded with the InterfaceCreation channel, which
// stands before this one in the group; it is found by the stored ClassDef.
// Each shape becomes a new class instance, filled from the saved one.
bool ShapesChannel::LoadChannel(ZelFileLoader& loader,
                                Zel_ChannelGroup* group) {
  if (!Zel_Channel::LoadChannel(loader, group)) return false;
  if (!loader.ReadTaggedBlock("SHBX", &box_, sizeof(box_))) return false;
  InterfaceCombination* box = Box();
  if (box == nullptr || box->GetInterface(0) == nullptr) return false;
  shapeDef_ = box->GetInterface(0)->GetInterfaceDef();
  int32_t count = 0;
  if (!loader.ReadTaggedInt32("SHNR", &count)) return false;
  for (int32_t i = 0; i < count; ++i) {
    char name[80] = {};
    if (!loader.ReadTaggedText("SHNM", name, sizeof(name))) return false;
    Shape* shape = AddShape(name);
    if (shape == nullptr ||
        !box->LoadInstanceWithSignatures(&loader, shape, group)) {
      return false;
    }
  }
  return true;
}
// guide:end load

// The descriptor GetType answers; the host copies it.
ChannelType shapesType;

}  // namespace

// guide:begin entry-points
// GetType describes the channel type the module adds; InitDLL makes a new
// channel of it, which the host owns.
SHAPES_ENTRY_POINT ChannelType* GetType() {
  const char name[] = "Shapes";
  std::memset(shapesType.typeName, 0, sizeof(shapesType.typeName));
  std::memcpy(shapesType.typeName, name, sizeof(name));
  shapesType.typeGuid = kShapesTypeGuid;
  shapesType.typeGuid2 = kShapesTypeGuid;
  shapesType.userCreatable = 1;
  shapesType.saveable = 1;
  shapesType.deprecated = 0;
  return &shapesType;
}

SHAPES_ENTRY_POINT Zel_Channel* InitDLL() {
  return new (std::nothrow) ShapesChannel();
}
// guide:end entry-points
