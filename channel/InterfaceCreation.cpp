#include "interfacecreation/InterfaceCreation.h"

#include <memory>

#include "brindle/ZelFileSaver.h"
#include "combination/InterfaceCombinationImpl.h"
#include "core/ExactDelete.h"
#include "core/ModuleServices.h"
#include "interface/InterfaceImpl.h"
#include "interfacecreation/ModuleEntry.h"

const GUID kInterfaceCreationTypeGuid = {
    0x7E93C628,
    0x1E42,
    0x44C7,
    {0xB2, 0x42, 0x35, 0x65, 0x00, 0x0C, 0x61, 0xD5}};

namespace {

// The type GUID as upper-case text without braces; saved with its
// terminating zero as the first part of the metadata record.
constexpr char kTypeGuidText[] = "7E93C628-1E42-44C7-B242-3565000C61D5";
static_assert(sizeof(kTypeGuidText) == 37, "36 characters and a zero");

}  // namespace

InterfaceCreation::InterfaceCreation()
    : registry_(nullptr), interfaceCreationGuid_{}, isDirty_(false) {
  SetChannelName("InterfaceCreation");
  // The host answers GetChannelType from the descriptor a channel carries;
  // one made by InitDLL directly carries the module's own.
  SetChannelTypeDescriptor(*GetType());
  registry_ = FetchInterfaceRegistry();
  CoCreateGuid(&interfaceCreationGuid_);
}

namespace {

// The lists hold the contracts' pointers; the objects are the module's
// implementations, destroyed through their own type.
InterfaceImpl* OwnedInterface(Zel_List& interfaces, int position) {
  return static_cast<InterfaceImpl*>(
      static_cast<Interface*>(interfaces.GetItem(position)));
}

InterfaceCombinationImpl* OwnedCombination(Zel_List& combinations,
                                           int position) {
  return static_cast<InterfaceCombinationImpl*>(
      static_cast<InterfaceCombination*>(combinations.GetItem(position)));
}

}  // namespace

InterfaceCreation::~InterfaceCreation() { DestroyContents(); }

void InterfaceCreation::DestroyContents() {
  // Combinations first: their release removes their instances from the
  // interfaces, which must still exist then.
  for (int position = 0; position < combinations_.GetItemCount(); ++position) {
    delete OwnedCombination(combinations_, position);
  }
  combinations_.ReleaseItems();
  for (int position = 0; position < interfaces_.GetItemCount(); ++position) {
    DeleteExact(OwnedInterface(interfaces_, position));
  }
  interfaces_.ReleaseItems();
}

void InterfaceCreation::CallChannel() {}

void InterfaceCreation::DoDependencyInit(Zel_List* dependencies) {
  for (int position = 0; position < interfaces_.GetItemCount(); ++position) {
    Interface* iface = GetInterface(position);
    if (iface != nullptr) iface->DoDependencyInit(dependencies);
  }
}

void InterfaceCreation::AddMetaData(ZelFileSaver& saver) {
  saver.SaveDataToFile(kTypeGuidText, sizeof(kTypeGuidText));
  saver.SaveDataToFile(&interfaceCreationGuid_, sizeof(interfaceCreationGuid_));
}

InterfaceDef InterfaceCreation::CreateNewInterface() {
  ExactPtr<InterfaceImpl> iface = MakeExact<InterfaceImpl>();
  iface->Initialize();
  iface->SetInterfaceCreationGuid(interfaceCreationGuid_, this);
  interfaces_.AddItemOrNULL(static_cast<Interface*>(iface.get()));
  return iface.release()->GetInterfaceDef();
}

int InterfaceCreation::GetInterfaceCount() {
  return interfaces_.GetItemCount();
}

Interface* InterfaceCreation::GetInterface(int position) {
  return static_cast<Interface*>(interfaces_.GetItem(position));
}

ClassDef InterfaceCreation::CreateNewInterfaceComb() {
  auto combination = std::make_unique<InterfaceCombinationImpl>();
  combination->Initialize();
  combination->SetInterfaceCreationGuid(interfaceCreationGuid_, this);
  combinations_.AddItemOrNULL(
      static_cast<InterfaceCombination*>(combination.get()));
  return combination.release()->GetClassDef();
}

int InterfaceCreation::GetInterfaceClassCount() {
  return combinations_.GetItemCount();
}

InterfaceCombination* InterfaceCreation::GetInterfaceComb(int position) {
  return static_cast<InterfaceCombination*>(combinations_.GetItem(position));
}

void InterfaceCreation::CreateInstance(int position, ClassInstance* instance) {
  InterfaceCombination* combination = GetInterfaceComb(position);
  if (combination != nullptr) combination->CreateInstance(instance);
}

void InterfaceCreation::RemoveInterface(int position) {
  InterfaceImpl* iface = OwnedInterface(interfaces_, position);
  if (iface == nullptr) return;
  // The interface takes itself out of every combination that holds it,
  // this channel's and others', as it is destroyed.
  DeleteExact(iface);
  interfaces_.SetItem(nullptr, position);
}

void InterfaceCreation::RemoveInterfaceCombination(int position) {
  InterfaceCombinationImpl* combination =
      OwnedCombination(combinations_, position);
  if (combination == nullptr) return;
  delete combination;
  combinations_.SetItem(nullptr, position);
}

GUID InterfaceCreation::GetInterfaceCreationGuid() {
  return interfaceCreationGuid_;
}

bool InterfaceCreation::GetIfInterfaceGroupIsDirty() { return isDirty_; }

void InterfaceCreation::SetIfInterfaceGroupIsDirty(bool isDirty) {
  isDirty_ = isDirty;
}
