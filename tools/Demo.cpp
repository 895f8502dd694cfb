/*
 * Walks an interface module through a whole life cycle and prints what it finds. It builds two
 * channel groups with one interface each, joins both interfaces in a combination, makes two class
 * instances of it, saves everything to three files, then restarts the engine and reads the files
 * back. The steps share the pointers held by the demo object, so they must run in that order, and
 * the first one that fails ends the run. Printing the definitions and the cached reads both before
 * the save and after the reload lets the two halves be compared.
 */
#include "tools/Demo.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <vector>

#include "brindle/ClassInstance.h"
#include "brindle/EngineInterface.h"
#include "brindle/GuidText.h"
#include "brindle/HostChannelTypes.h"
#include "brindle/InterfaceRegistry.h"
#include "brindle/PluginManager.h"
#include "brindle/System.h"
#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"
#include "brindle/Zel_ChannelGroup.h"
#include "brindle/Zel_DataChannel.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/IItemFunction.h"
#include "interfacecreation/IItemMatrix.h"
#include "interfacecreation/IItemText.h"
#include "interfacecreation/IItemValue.h"
#include "interfacecreation/IItemVector.h"
#include "interfacecreation/InstanceInfo.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCacheLink.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/InterfaceMember.h"
#include "tools/Describe.h"
#include "tools/Host.h"
#include "tools/InputFile.h"

namespace {

// A class instance as the module that holds it keeps it: the number the
// registry gave it, and its name for the printout.
class DemoClassInstance : public ClassInstance {
 public:
  // Keeps the pointer and not a copy, so the name must outlive the object; the names passed here
  // are string literals.
  explicit DemoClassInstance(const char* name) : name_(name) {}
  // The argument is ignored: an object holds one number, which is -1 until the result of
  // CreateInstance is stored with SetInstanceNr.
  int GetInstanceNr(int) override { return instanceNr_; }
  void SetInstanceNr(int instanceNr) { instanceNr_ = instanceNr; }
  const char* GetName() const { return name_; }

 private:
  const char* name_;
  int instanceNr_ = -1;
};

// Member numbers of the example interfaces, in the order they are added.
enum ShapeMember {
  // These values are passed to GetMember as member numbers, so their order has to match the rows
  // of kShapeMembers.
  kSize,
  kScale,
  kPosition,
  kTransform,
  kLabel,
  kSamples,
  kOnDraw
};
enum MaterialMember { kName, kColor, kShininess };

struct MemberPlan {
  int itemType;
  const char* name;
};

// Row i becomes member i. Most misplaced rows are caught when the defaults are set, because the
// class type no longer fits, but Size and Scale both expect class type 2, so swapping those two
// would go unnoticed.
constexpr MemberPlan kShapeMembers[] = {
    {1, "Size"},  {2, "Scale"},    {9, "Position"}, {8, "Transform"},
    {5, "Label"}, {11, "Samples"}, {0, "OnDraw"},
};
constexpr MemberPlan kMaterialMembers[] = {
    {4, "Name"}, {9, "Color"}, {1, "Shininess"}};

const char kMaterialsFile[] = "materials.grp";
const char kShapesFile[] = "shapes.grp";
const char kInstancesFile[] = "instances.bin";

class Demo {
 public:
  Demo(std::string modulePath, std::ostream& out, std::ostream& err)
      : modulePath_(std::move(modulePath)), out_(out), err_(err) {}

  int Run(const std::string& outDir);

 private:
  // Returns false in every case, so a bool step can end with `return Fail(...)`. Functions that
  // return a pointer call it and then return nullptr themselves.
  bool Fail(const std::string& what) {
    err_ << "brindle demo: " << what << "\n";
    return false;
  }

  bool Build();
  bool ShowPlainInstances();
  bool BuildCombination();
  bool ShowClassInstances(const char* heading);
  bool Save(const std::string& dir);
  bool Reload(const std::string& dir);
  void ReportEngineMessages();

  Zel_ChannelGroup* AddGroup(const char* poolName);
  InterfaceCreation* AddChannel(Zel_ChannelGroup* group);
  Interface* AddInterface(InterfaceCreation* channel, const char* name,
                          const MemberPlan* plan, int count);
  bool SetShapeDefaults(Interface* shape);
  bool SetMaterialDefaults(Interface* material);
  void ShowInterface(Interface* iface);
  std::string DescribeMember(Interface* iface, int interfaceInstanceNr,
                             int memberNr);
  MemberInstance* ClassValue(DemoClassInstance& instance, Interface* iface,
                             int memberNr);
  bool FindLoaded(Zel_ChannelGroup* materials, Zel_ChannelGroup* shapes);

  // Kept for the whole run because Reload starts the host a second time with the same module.
  std::string modulePath_;
  std::ostream& out_;
  std::ostream& err_;

  // These point at objects living in the running engine, and the demo deletes none of them. After
  // a restart FindLoaded sets the channels, interfaces and combination again; the two group
  // pointers are last used in Save.
  Zel_ChannelGroup* shapesGroup_ = nullptr;
  Zel_ChannelGroup* materialsGroup_ = nullptr;
  InterfaceCreation* shapesChannel_ = nullptr;
  InterfaceCreation* materialsChannel_ = nullptr;
  Interface* shape_ = nullptr;
  Interface* material_ = nullptr;
  InterfaceCombination* box_ = nullptr;
  // The address of each element is handed to CreateInstance, so the vector keeps its two elements
  // and is not grown while an engine is running.
  std::vector<DemoClassInstance> boxes_{DemoClassInstance("box-1"),
                                        DemoClassInstance("box-2")};
};

// The cast itself is unchecked, so the class type has to be compared first. A missing member and a
// member of another kind both come back as null, which lets callers fetch several values and test
// them together.
template <typename Kind>
Kind* ValueOf(InterfaceMember* member, int classType) {
  if (member == nullptr || member->GetClassType() != classType) return nullptr;
  return static_cast<Kind*>(member->GetInternalInstance());
}

// Does no check at all: the caller picks Kind from the member number it asked for, for example
// IItemValue for kSize. Null stays null.
template <typename Kind>
Kind* ValueOf(MemberInstance* value) {
  return static_cast<Kind*>(value);
}

Zel_ChannelGroup* Demo::AddGroup(const char* poolName) {
  Zel_ChannelGroup* group = new Zel_ChannelGroup();
  group->SetPoolName(poolName);
  globalEngine->AddChannelGroup(group);
  return group;
}

InterfaceCreation* Demo::AddChannel(Zel_ChannelGroup* group) {
  Zel_Channel* channel =
      globalEngine->CreateChannelOfType(kInterfaceCreationTypeGuid, 0, 0);
  if (channel == nullptr) {
    Fail("the engine made no InterfaceCreation channel");
    return nullptr;
  }
  // The cast below rests on the type GUID the channel was requested with.
  group->AddChannel(channel);
  InterfaceCreation* creation = static_cast<InterfaceCreation*>(channel);
  out_ << "Group " << QuoteText(group->GetPoolName(), 80) << ": channel "
       << QuoteText(channel->GetChannelName(), 80) << " "
       << GuidToString(creation->GetInterfaceCreationGuid()) << "\n";
  return creation;
}

Interface* Demo::AddInterface(InterfaceCreation* channel, const char* name,
                              const MemberPlan* plan, int count) {
  channel->CreateNewInterface();
  // The new interface is taken to be the last in the channel. For the first one the count is 1 and
  // the index 0, which is also where FindLoaded looks after the reload.
  Interface* iface = channel->GetInterface(channel->GetInterfaceCount() - 1);
  if (iface == nullptr) {
    Fail(std::string("the channel made no interface for ") + name);
    return nullptr;
  }
  iface->SetName(name);
  for (int i = 0; i < count; ++i) {
    InterfaceMember* member = iface->AddNewMember(plan[i].itemType);
    // Checking the value object here means that a null from ValueOf later can be reported as a
    // wrong kind.
    if (member == nullptr || member->GetInternalInstance() == nullptr) {
      Fail(std::string("member ") + plan[i].name + " has no value object");
      return nullptr;
    }
    member->SetName(plan[i].name);
  }
  return iface;
}

// Fetches all seven values before it writes any, so a member of the wrong kind leaves every
// default untouched. The number passed to ValueOf is the class type the member must have, not its
// item type: Position has item type 9 but class type 3.
bool Demo::SetShapeDefaults(Interface* shape) {
  IItemValue* size = ValueOf<IItemValue>(shape->GetMember(kSize), 2);
  IItemValue* scale = ValueOf<IItemValue>(shape->GetMember(kScale), 2);
  IItemVector* position = ValueOf<IItemVector>(shape->GetMember(kPosition), 3);
  IItemMatrix* transform =
      ValueOf<IItemMatrix>(shape->GetMember(kTransform), 4);
  IItemText* label = ValueOf<IItemText>(shape->GetMember(kLabel), 1);
  IItemChannel* samples = ValueOf<IItemChannel>(shape->GetMember(kSamples), 5);
  IItemFunction* onDraw = ValueOf<IItemFunction>(shape->GetMember(kOnDraw), 0);
  if (size == nullptr || scale == nullptr || position == nullptr ||
      transform == nullptr || label == nullptr || samples == nullptr ||
      onDraw == nullptr) {
    return Fail("a member of Shape has a value object of the wrong kind");
  }
  size->SetValue(2.5f);
  scale->SetValue(1.0f);
  position->SetVector({1.0f, 2.0f, 3.0f});
  // Only elements 0, 5 and 10 are replaced; the rest keep what GetMatrix returned, so the matrix
  // need not be filled in completely here.
  MatrixValue matrix = transform->GetMatrix();
  matrix.elements[0] = matrix.elements[5] = matrix.elements[10] = 2.0f;
  transform->SetMatrix(matrix);
  label->SetText("unnamed");
  // The channel type must be set before GetChannel is asked for the channel, and it is also what
  // justifies the cast to Zel_DataChannel.
  samples->SetChannelType(kDataChannelTypeGuid, -1);
  if (samples->GetChannel() == nullptr) {
    return Fail("the channel member made no data channel");
  }
  Zel_DataChannel* numbers =
      static_cast<Zel_DataChannel*>(samples->GetChannel());
  for (float number : {0.5f, 1.0f, 1.5f}) numbers->AddNumber(number);
  onDraw->SetPoolName("Shapes");
  onDraw->SetPublicName("Draw");
  onDraw->SetFunctionGuid(MakeGuid("{5D1E2F3A-4B5C-4D6E-8F70-8192A3B4C5D6}"));
  onDraw->SetParameter("radius", kDataChannelTypeGuid, 0);
  return true;
}

// Same pattern as for Shape: nothing is written unless all three values have the expected class
// type. The grey Color set here is what the template of the combination later overrides with red.
bool Demo::SetMaterialDefaults(Interface* material) {
  IItemText* name = ValueOf<IItemText>(material->GetMember(kName), 1);
  IItemVector* color = ValueOf<IItemVector>(material->GetMember(kColor), 3);
  IItemValue* shininess =
      ValueOf<IItemValue>(material->GetMember(kShininess), 2);
  if (name == nullptr || color == nullptr || shininess == nullptr) {
    return Fail("a member of Material has a value object of the wrong kind");
  }
  name->SetText("plain");
  color->SetVector({0.8f, 0.8f, 0.8f});
  shininess->SetValue(0.25f);
  return true;
}

// Used for the interfaces as built and again as loaded, so equal definitions give equal text apart
// from values changed in between.
void Demo::ShowInterface(Interface* iface) {
  InterfaceDef def = iface->GetInterfaceDef();
  out_ << "Interface " << QuoteText(iface->GetName(), 80) << " "
       << GuidToString(def.interfaceGuid) << "\n";
  for (int m = 0; m < iface->GetMemberCount(); ++m) {
    InterfaceMember* member = iface->GetMember(m);
    // A null member is skipped without renumbering, so the printed number stays the one that
    // GetMember takes.
    if (member == nullptr) continue;
    out_ << "  member " << m << " " << QuoteText(member->GetName(), 80) << ": "
         << ClassTypeName(member->GetClassType()) << ", "
         << EnvTypeName(member->GetEnvType()) << " (item type "
         << member->GetItemType() << "), default "
         << DescribeValue(member->GetInternalInstance(), member->GetClassType())
         << "\n";
  }
}

// Tells "shared" from "own" by comparing addresses, not contents. A separate value object that
// happens to equal the default is still "own", and "shared" means exactly the member's default
// object.
std::string Demo::DescribeMember(Interface* iface, int interfaceInstanceNr,
                                 int memberNr) {
  InterfaceMember* member = iface->GetMember(memberNr);
  MemberInstance* value =
      iface->GetInstanceInterfaceMember(interfaceInstanceNr, memberNr);
  if (member == nullptr || value == nullptr) return "none";
  std::string whose = value == member->GetInternalInstance() ? "shared" : "own";
  return std::string(member->GetName()) + " " +
         DescribeValue(value, member->GetClassType()) + " (" + whose + ")";
}

bool Demo::Build() {
  // Looking up the type record first separates a module that registered nothing from an engine
  // that could not create the channel.
  ChannelTypeRecord* record =
      globalEngine->pluginManager.FindType(kInterfaceCreationTypeGuid);
  if (record == nullptr) return Fail("the module registered no channel type");
  out_ << "Channel type: " << QuoteText(record->type.typeName, 80) << " "
       << GuidToString(record->type.typeGuid) << "\n";

  // The shapes group combines an interface of the materials group, so the
  // materials group comes first (and is destroyed last).
  materialsGroup_ = AddGroup("Materials");
  shapesGroup_ = AddGroup("Shapes");
  materialsChannel_ = AddChannel(materialsGroup_);
  shapesChannel_ = AddChannel(shapesGroup_);
  // AddChannel has already written the reason, so nothing more is reported here.
  if (shapesChannel_ == nullptr || materialsChannel_ == nullptr) return false;

  shape_ = AddInterface(shapesChannel_, "Shape", kShapeMembers,
                        static_cast<int>(std::size(kShapeMembers)));
  // The null test comes first because SetShapeDefaults uses the pointer at once. Both interfaces
  // are shown only after their defaults are set, so the printout includes them.
  if (shape_ == nullptr || !SetShapeDefaults(shape_)) return false;
  material_ = AddInterface(materialsChannel_, "Material", kMaterialMembers,
                           static_cast<int>(std::size(kMaterialMembers)));
  if (material_ == nullptr || !SetMaterialDefaults(material_)) return false;
  ShowInterface(shape_);
  ShowInterface(material_);
  return true;
}

// Writes through two different instances to make sharing visible. Size is set to 4 in the second
// and Scale to 1.5 through the first; if Scale is one shared object, both instances print 1.5,
// while Size 4 should show in the second only.
bool Demo::ShowPlainInstances() {
  int first = shape_->GetNewInstance(kNoOwner, -1, -1);
  int second = shape_->GetNewInstance(kNoOwner, -1, -1);
  MemberInstance* ownSize = shape_->GetInstanceInterfaceMember(second, kSize);
  MemberInstance* sharedScale =
      shape_->GetInstanceInterfaceMember(first, kScale);
  if (first < 0 || second < 0 || ownSize == nullptr || sharedScale == nullptr) {
    return Fail("Shape made no instances with values");
  }
  ValueOf<IItemValue>(ownSize)->SetValue(4.0f);
  // When this is the member's default object, which DescribeMember prints as "shared", the write
  // changes the default of Shape from 1 to 1.5, and that outlasts both instances.
  ValueOf<IItemValue>(sharedScale)->SetValue(1.5f);
  out_ << "Instances of \"Shape\" without a combination (Size set to 4 in "
          "instance "
       << second << ", Scale set to 1.5 through instance " << first << "):\n";
  for (int instance : {first, second}) {
    out_ << "  instance " << instance << ": "
         << DescribeMember(shape_, instance, kSize) << ", "
         << DescribeMember(shape_, instance, kScale) << ", "
         << DescribeMember(shape_, instance, kLabel) << "\n";
  }
  // Both instances are removed before the combination is built, so the later steps work only with
  // instances made for it.
  shape_->RemoveInstance(first);
  shape_->RemoveInstance(second);
  return true;
}

bool Demo::BuildCombination() {
  shapesChannel_->CreateNewInterfaceComb();
  // As with interfaces, the new combination is taken to be the last one, so the index is the count
  // less one.
  box_ = shapesChannel_->GetInterfaceComb(
      shapesChannel_->GetInterfaceClassCount() - 1);
  if (box_ == nullptr) return Fail("the channel made no combination");
  box_->SetName("Box");
  InterfaceDef shapeDef = shape_->GetInterfaceDef();
  InterfaceDef materialDef = material_->GetInterfaceDef();
  // The order matters: Shape goes to position 0 and Material to position 1, and those numbers are
  // used directly below and in Reload. The second call is skipped if the first is refused.
  if (!box_->AddInterface(&shapeDef, -1) ||
      !box_->AddInterface(&materialDef, -1)) {
    return Fail("the combination refused an interface");
  }
  out_ << "Combination " << QuoteText(box_->GetName(), 79) << " "
       << GuidToString(box_->GetClassDef().classGuid) << "\n";
  for (int p = 0; p < box_->GetInterfaceCount(); ++p) {
    Interface* iface = box_->GetInterface(p);
    if (iface == nullptr) continue;
    // The group is reached through the interface's own channel and not through the combination's,
    // which is how Material shows up as coming from another group.
    InterfaceCreation* owner = iface->GetInterfaceCreation();
    Zel_ChannelGroup* group =
        owner != nullptr ? owner->GetChannelGroup() : nullptr;
    out_ << "  position " << p << ": " << QuoteText(iface->GetName(), 80)
         << " from group "
         << QuoteText(group != nullptr ? group->GetPoolName() : "?", 80)
         << "\n";
  }

  // The template's per-combination values are shared by every class
  // instance; an overloaded per-instance value is copied into new ones.
  MemberInstance* label = shape_->GetInstanceInterfaceMember(
      box_->GetInternalInstanceNr(0), kLabel);
  MemberInstance* color = material_->GetInstanceInterfaceMember(
      box_->GetInternalInstanceNr(1), kColor);
  if (label == nullptr || color == nullptr) {
    return Fail("the combination's template instance has no values");
  }
  ValueOf<IItemText>(label)->SetText("box");
  // Marks Color as overloaded so that the red set next is copied into new class instances, in
  // place of the grey default of the interface.
  color->SetOverloaded(true);
  ValueOf<IItemVector>(color)->SetVector({1.0f, 0.0f, 0.0f});
  out_ << "Template of \"Box\": Label \"box\", Color (1, 0, 0) overloaded\n";

  // Runs only once the template is complete: Color is copied when an instance is made, so a
  // template value set after this loop would miss both boxes.
  for (DemoClassInstance& instance : boxes_) {
    instance.SetInstanceNr(box_->CreateInstance(&instance));
    if (instance.GetInstanceNr(0) < 0) {
      return Fail("the combination made no class instance");
    }
  }
  // Only box-2 gets values of its own. box-1 keeps what creation gave it, so the two printed lines
  // show which values are separate.
  MemberInstance* size = ClassValue(boxes_[1], shape_, kSize);
  MemberInstance* name = ClassValue(boxes_[1], material_, kName);
  if (size == nullptr || name == nullptr) {
    return Fail("a class instance has no values of its own");
  }
  ValueOf<IItemValue>(size)->SetValue(7.0f);
  ValueOf<IItemText>(name)->SetText("steel");
  out_ << "Class instances of \"Box\" (box-2 given Size 7 and Name "
          "\"steel\"):\n";
  for (DemoClassInstance& instance : boxes_) {
    // Three numbers are in play. The registry's number finds the entry, the entry's instanceIndex
    // is the place within the combination, and GetInterfaceInstanceNr turns a position and that
    // index into the instance number an interface understands, which DescribeMember needs.
    ClassInstanceEntry* entry =
        globalEngine->GetInterfaceRegistry()->GetClassInstanceEntry(
            instance.GetInstanceNr(0));
    if (entry == nullptr) return Fail("a class instance lost its number");
    int index = entry->instanceIndex;
    int shapeNr = box_->GetInterfaceInstanceNr(0, index);
    int materialNr = box_->GetInterfaceInstanceNr(1, index);
    out_ << "  " << instance.GetName() << " (number "
         << instance.GetInstanceNr(0)
         << "): " << DescribeMember(shape_, shapeNr, kSize) << ", "
         << DescribeMember(shape_, shapeNr, kScale) << ", "
         << DescribeMember(shape_, shapeNr, kLabel) << ", "
         << DescribeMember(material_, materialNr, kName) << ", "
         << DescribeMember(material_, materialNr, kColor) << "\n";
  }
  return true;
}

// Finds a class instance's value by the interface's unique id, so the caller need not know its
// position in the combination. Gives null when the registry has no entry for the number or no
// combination has been built.
MemberInstance* Demo::ClassValue(DemoClassInstance& instance, Interface* iface,
                                 int memberNr) {
  ClassInstanceEntry* entry =
      globalEngine->GetInterfaceRegistry()->GetClassInstanceEntry(
          instance.GetInstanceNr(0));
  if (entry == nullptr || box_ == nullptr) return nullptr;
  return box_->GetInstanceInterfaceMember(iface->GetUniqueId(),
                                          entry->instanceIndex, memberNr);
}

bool Demo::ShowClassInstances(const char* heading) {
  InterfaceDef shapeDef = shape_->GetInterfaceDef();
  InterfaceDef materialDef = material_->GetInterfaceDef();
  // Each link serves one member and one class type for all instances. They are local, so the call
  // after the restart starts with new links and carries nothing over from the stopped engine.
  InterfaceCacheLink sizeLink;
  InterfaceCacheLink colorLink;
  InterfaceCacheLink nameLink;
  out_ << heading << "\n";
  // No class instance is passed, which asks the link for the interface's default value. The same
  // link is then used for the boxes.
  MemberInstance* sizeDefault = sizeLink.GetClassMemberInstance(
      kClassTypeValue, nullptr, &shapeDef, kSize);
  out_ << "  default: Size " << DescribeValue(sizeDefault, kClassTypeValue)
       << "\n";
  for (DemoClassInstance& instance : boxes_) {
    MemberInstance* size = sizeLink.GetClassMemberInstance(
        kClassTypeValue, &instance, &shapeDef, kSize);
    MemberInstance* color = colorLink.GetClassMemberInstance(
        kClassTypeVector, &instance, &materialDef, kColor);
    MemberInstance* name = nameLink.GetClassMemberInstance(
        kClassTypeText, &instance, &materialDef, kName);
    if (size == nullptr || color == nullptr || name == nullptr) {
      return Fail(std::string("a cache link found no value for ") +
                  instance.GetName());
    }
    out_ << "  " << instance.GetName() << ": Size "
         << DescribeValue(size, kClassTypeValue) << ", Color "
         << DescribeValue(color, kClassTypeVector) << ", Name "
         << DescribeValue(name, kClassTypeText) << "\n";
  }
  return true;
}

// Why a save of `path` failed, in the saver's words.
std::string SaveFailure(const std::string& path, const ZelFileSaver& saver) {
  // An empty reason is replaced by a fixed text, so the message does not end in a bare colon.
  const char* reason = saver.GetFileError();
  return "cannot save " + path + ": " +
         (reason[0] != '\0' ? reason : "the host's saver gave no reason");
}

// "a", "a and b", "a, b and c".
std::string ListOf(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    // With three names, i = 1 adds ", " because 2 is not the count, and i = 2 adds " and " because
    // 3 is, giving "a, b and c". One name gets no separator.
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

// Gives up every file of the savers that is still open, so that none is
// committed and none of their destructors has to say so.
class DiscardOpenFiles {
 public:
  explicit DiscardOpenFiles(std::vector<ZelFileSaver>& savers)
      : savers_(savers) {}
  DiscardOpenFiles(const DiscardOpenFiles&) = delete;
  DiscardOpenFiles& operator=(const DiscardOpenFiles&) = delete;
  ~DiscardOpenFiles() {
    for (ZelFileSaver& saver : savers_) saver.DiscardFile();
  }

 private:
  std::vector<ZelFileSaver>& savers_;
};

// The three files belong together (the shapes group combines an interface
// of the materials group, the class instances are those of the shapes
// group's combination), so all of them are written and synced before any
// replaces the file at its name: a failure until then leaves the folder as
// it was. Only a rename failing after an earlier one succeeded leaves a
// mixed set, and the message then names what is new and what is old.
bool Demo::Save(const std::string& dir) {
  // The order fixes the indexes used below: 0 is the materials group, 1 the shapes group and 2 the
  // class instances. It is also the order in which the files are replaced.
  const std::vector<std::string> names = {kMaterialsFile, kShapesFile,
                                          kInstancesFile};
  std::vector<std::string> paths;
  for (const std::string& name : names) paths.push_back(dir + "/" + name);
  std::vector<ZelFileSaver> savers(names.size());
  // Declared after the savers so that it is destroyed before them, on every way out of the
  // function. Once all files are closed it finds none open.
  const DiscardOpenFiles discard(savers);
  // All three files are opened before anything is written, so a path that cannot be opened is
  // found early.
  for (size_t i = 0; i < savers.size(); ++i) {
    if (!savers[i].OpenFile(paths[i].c_str())) {
      return Fail(SaveFailure(paths[i], savers[i]));
    }
  }
  for (auto [group, i] : {std::make_pair(materialsGroup_, size_t{0}),
                          std::make_pair(shapesGroup_, size_t{1})}) {
    group->SetChannelGroupFileName(paths[i].c_str());
    // Load and save failures can come from two sides: if the saver reports no error, the fault
    // lies with a channel, and the message says so.
    if (!group->Save(savers[i])) {
      return Fail(savers[i].HasError() ? SaveFailure(paths[i], savers[i])
                                       : "cannot save " + paths[i] +
                                             ": a channel failed to save");
    }
  }
  // The class instances belong to the module that holds them, which saves
  // them in its own data.
  for (DemoClassInstance& instance : boxes_) {
    ClassInstanceEntry* entry =
        globalEngine->GetInterfaceRegistry()->GetClassInstanceEntry(
            instance.GetInstanceNr(0));
    if (entry == nullptr) return Fail("a class instance lost its number");
    // Both instances go into one file, one after the other, in the order of boxes_. Reload reads
    // them back in that order, so the two loops have to agree.
    box_->SaveInstanceWithSignatures(&savers[2], entry->instanceIndex);
  }
  for (size_t i = 0; i < savers.size(); ++i) {
    if (!savers[i].SyncFile()) return Fail(SaveFailure(paths[i], savers[i]));
  }
  // Kept apart from the sync loop: CloseFile is what puts a file in place, so the first close must
  // wait for the last sync.
  for (size_t i = 0; i < savers.size(); ++i) {
    if (savers[i].CloseFile()) continue;
    std::string failure = SaveFailure(paths[i], savers[i]);
    // If closing fails at i = 1, the message ends "; materials.grp is new, shapes.grp and
    // instances.bin are left from before". At i = 0 nothing has been replaced yet, so the plain
    // failure is enough.
    if (i > 0) {
      const std::vector<std::string> replaced(names.begin(), names.begin() + i);
      const std::vector<std::string> old(names.begin() + i, names.end());
      failure += "; " + ListOf(replaced) +
                 (replaced.size() == 1 ? " is" : " are") + " new, " +
                 ListOf(old) + (old.size() == 1 ? " is" : " are") +
                 " left from before";
    }
    return Fail(failure);
  }
  for (const std::string& path : paths) out_ << "Saved " << path << "\n";
  return true;
}

// Points the demo at the loaded objects, after which the Show functions work as they did on the
// built ones. Index 0 is enough because each channel was saved with one interface, and the shapes
// channel with one combination.
bool Demo::FindLoaded(Zel_ChannelGroup* materials, Zel_ChannelGroup* shapes) {
  auto findChannel = [](Zel_ChannelGroup* group) -> InterfaceCreation* {
    for (int i = 0; i < group->GetChannelCount(); ++i) {
      Zel_Channel* channel = group->GetChannel(i);
      // Searches by type GUID instead of assuming a place in the group; the match is also what
      // makes the cast valid. The first such channel wins.
      if (channel != nullptr &&
          channel->GetChannelType().typeGuid == kInterfaceCreationTypeGuid) {
        return static_cast<InterfaceCreation*>(channel);
      }
    }
    return nullptr;
  };
  materialsChannel_ = findChannel(materials);
  shapesChannel_ = findChannel(shapes);
  if (materialsChannel_ == nullptr || shapesChannel_ == nullptr) {
    return Fail("a loaded group has no InterfaceCreation channel");
  }
  material_ = materialsChannel_->GetInterface(0);
  shape_ = shapesChannel_->GetInterface(0);
  box_ = shapesChannel_->GetInterfaceComb(0);
  if (material_ == nullptr || shape_ == nullptr || box_ == nullptr) {
    return Fail("the loaded channels lack their interfaces or combination");
  }
  return true;
}

bool Demo::Reload(const std::string& dir) {
  // New objects start again at -1, so no number given out by the old engine is used with the new
  // one.
  boxes_ = {DemoClassInstance("box-1"), DemoClassInstance("box-2")};
  // From here until FindLoaded succeeds, the channel, interface and combination pointers still
  // refer to the stopped engine and must not be used.
  StopHost();
  std::string error;
  if (!StartHost(modulePath_, &error)) return Fail(error);
  out_ << "Fresh engine: loading " << kMaterialsFile << " then " << kShapesFile
       << "\n";
  // Materials is added and loaded first again, since the combination in the shapes group refers to
  // an interface of the materials group.
  Zel_ChannelGroup* materials = AddGroup("");
  Zel_ChannelGroup* shapes = AddGroup("");
  std::string materialsPath = dir + "/" + kMaterialsFile;
  std::string shapesPath = dir + "/" + kShapesFile;
  // Read as brindle reads every file (InputFile.h), then loaded as the
  // host's LoadFromFile does: the group named after its file first.
  for (auto [group, path] : {std::make_pair(materials, &materialsPath),
                             std::make_pair(shapes, &shapesPath)}) {
    std::vector<char> bytes;
    std::string readError;
    if (!ReadInputFile(*path, &bytes, &readError)) {
      return Fail("cannot read " + *path + ": " + readError);
    }
    group->SetChannelGroupFileName(path->c_str());
    // The loader is declared after the bytes it is given, so the buffer outlives it in each round
    // of the loop.
    ZelFileLoader loader;
    loader.SetBuffer(bytes.data(), static_cast<int>(bytes.size()), false);
    if (!group->Load(loader)) return Fail(*path + " did not load back");
  }
  if (!FindLoaded(materials, shapes)) return false;
  out_ << "Loaded group " << QuoteText(shapes->GetPoolName(), 80)
       << ": channel "
       << GuidToString(shapesChannel_->GetInterfaceCreationGuid()) << "\n";
  ShowInterface(shape_);
  ShowInterface(material_);
  out_ << "Loaded combination " << QuoteText(box_->GetName(), 79) << " with "
       << box_->GetInterfaceCount() << " positions, template Label "
       << DescribeValue(shape_->GetInstanceInterfaceMember(
                            box_->GetInternalInstanceNr(0), kLabel),
                        kClassTypeText)
       << "\n";

  std::string instancesPath = dir + "/" + kInstancesFile;
  std::vector<char> bytes;
  std::string readError;
  if (!ReadInputFile(instancesPath, &bytes, &readError)) {
    return Fail("cannot read " + instancesPath + ": " + readError);
  }
  // One loader reads both instances, each load continuing where the one before it ended, so it
  // must stay outside the loop.
  ZelFileLoader loader;
  loader.SetBuffer(bytes.data(), static_cast<int>(bytes.size()), false);
  for (DemoClassInstance& instance : boxes_) {
    // The instance is created first, then filled from the file. Its number may differ from the one
    // it had before the save, so the number is stored anew.
    instance.SetInstanceNr(box_->CreateInstance(&instance));
    if (!box_->LoadInstanceWithSignatures(&loader, &instance, shapes)) {
      return Fail(std::string("class instance ") + instance.GetName() +
                  " did not load back");
    }
  }
  return ShowClassInstances(
      "Class instances loaded back, read through cache links:");
}

// Prints all errors before all warnings, so the lines are not in the order in which they arose
// across the two. Without an engine there is nothing to print.
void Demo::ReportEngineMessages() {
  if (globalEngine == nullptr) return;
  for (ShowDebugMessage* facility :
       {&globalEngine->errorMessage, &globalEngine->warningMessage}) {
    for (const std::string& line : facility->GetLines()) {
      err_ << facility->GetFacilityName() << ": " << line << "\n";
    }
  }
}

// Makes the folder the files go into: *dir, or a new one in the folder for
// temporary files ($TMPDIR, else the system's) when *dir is empty. On
// failure *error names the folder it tried and the system's reason.
bool MakeDirectory(std::string* dir, std::string* error) {
  std::string reason;
  if (dir->empty()) {
    const std::string parent = brindle_system::TemporaryDirectory();
    *dir =
        brindle_system::MakeUniqueDirectory(parent, "brindle-demo-", &reason);
    // An empty *dir is the sign of failure here, which is why the message is built from the parent
    // folder.
    if (dir->empty()) {
      *error =
          "cannot make a folder " + parent + "/brindle-demo-XXXXXX: " + reason;
      return false;
    }
    return true;
  }
  // With an error code, exists does not throw but returns false when the path cannot be examined.
  // The attempt to make the folder then follows and supplies the reason.
  std::error_code status;
  if (std::filesystem::exists(*dir, status)) {
    // An existing folder is used as it is, whatever it contains. Anything else at that path is
    // reported with the system's text for ENOTDIR.
    if (std::filesystem::is_directory(*dir, status)) return true;
    *error = "cannot use " + *dir + ": " + std::strerror(ENOTDIR);
    return false;
  }
  if (!brindle_system::MakeDirectory(*dir, &reason)) {
    *error = "cannot make the folder " + *dir + ": " + reason;
    return false;
  }
  return true;
}

int Demo::Run(const std::string& outDir) {
  std::string dir = outDir;
  std::string error;
  // The folder is settled before the host starts, so an unusable one is reported without loading
  // the module. `dir` is a copy because an empty one is replaced by the name of the new folder.
  if (!MakeDirectory(&dir, &error)) {
    Fail(error);
    return 1;
  }
  if (!StartHost(modulePath_, &error)) {
    Fail(error);
    return 1;
  }
  // Each step relies on pointers set by the ones before it, and && stops at the first that returns
  // false, so later steps never see a half-built state.
  bool ok = Build() && ShowPlainInstances() && BuildCombination() &&
            ShowClassInstances("Read through cache links:") && Save(dir);
  if (ok) {
    // Reload stops this engine, and its collected messages go with it, so they are printed first.
    // The later call then covers the new engine.
    ReportEngineMessages();
    ok = Reload(dir);
  }
  // After a failure its one line says what went wrong; the engine's
  // messages are shown only for a run that went through.
  if (ok) ReportEngineMessages();
  // Reached by successful and failed runs alike once the first start has worked.
  StopHost();
  return ok ? 0 : 1;
}

}  // namespace

// Each call makes its own Demo, so no state carries over between runs. The streams are held by
// reference and must last for the call; the result is 0 when every step went through and 1
// otherwise.
int RunDemo(const std::string& modulePath, const std::string& outDir,
            std::ostream& out, std::ostream& err) {
  Demo demo(modulePath, out, err);
  return demo.Run(outDir);
}
