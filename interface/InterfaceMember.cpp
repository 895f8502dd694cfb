/*
 * Keeps one interface member's type numbers, name and privacy flag, and owns two heap objects: the
 * value object matching the class type, and a cache manager that points back at the member.
 * Setting a class type drops the old value object, looks for a channel group through the interface
 * and its InterfaceCreation, and has the factory make the replacement. The interface pointer must
 * therefore be set before the class type, or the member is left without a value object.
 */
#include "interfacecreation/InterfaceMember.h"

#include "core/ModuleServices.h"
#include "core/NameField.h"
#include "interface/MemberChanges.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/IItemFunction.h"
#include "interfacecreation/IItemMatrix.h"
#include "interfacecreation/IItemText.h"
#include "interfacecreation/IItemValue.h"
#include "interfacecreation/IItemVector.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/InterfaceMemberCacheManager.h"

InterfaceMember::InterfaceMember()
    : internalInstance_(nullptr),
      cacheManager_(nullptr),
      interface_(nullptr),
      memberIndexNr_(-1),
      itemType_(-1),
      envType_(-1),
      classType_(-1),
      name_(),
      isMemberPrivate_(false) {
  NoteMemberChange();
  CopyName(name_, "No Name");
  cacheManager_ = new InterfaceMemberCacheManager();
  cacheManager_->SetInterfaceMember(this);
}

InterfaceMember::~InterfaceMember() {
  NoteMemberChange();
  // The cache goes first, since it may still hold the value object that is deleted next.
  delete cacheManager_;
  cacheManager_ = nullptr;
  delete internalInstance_;
  internalInstance_ = nullptr;
}

int InterfaceMember::GetItemType() { return itemType_; }

void InterfaceMember::SetItemType(int itemType) { itemType_ = itemType; }

int InterfaceMember::GetEnvType() { return envType_; }

void InterfaceMember::SetEnvType(int envType) {
  envType_ = envType;
  NoteMemberChange();
}

int InterfaceMember::GetClassType() { return classType_; }

void InterfaceMember::SetClassType(int classType) {
  NoteMemberChange();
  classType_ = classType;
  delete internalInstance_;
  // Cleared at once because the early return below would otherwise leave a dangling pointer for
  // the destructor to delete again.
  internalInstance_ = nullptr;
  // Cached values may be the object just destroyed; the next lookups go the
  // long way, which checks the new class type.
  if (cacheManager_ != nullptr) cacheManager_->ResetItems();

  InterfaceCreation* owner =
      interface_ != nullptr ? interface_->GetInterfaceCreation() : nullptr;
  Zel_ChannelGroup* group =
      owner != nullptr ? owner->GetChannelGroup() : nullptr;
  // A group is demanded whatever the class type, though the factory hands it to channel objects
  // alone. On this path the new class type stays set with no object behind it.
  if (group == nullptr) {
    Report(Facility::kError,
           "error can't create class no channelgroup source!");
    return;
  }
  internalInstance_ = CreateInstanceFromClassType(classType, group);
  NoteMemberChange();
}

char* InterfaceMember::GetName() { return name_; }

void InterfaceMember::SetName(const char* name) { CopyName(name_, name); }

void InterfaceMember::SetInterfacePointer(Interface* iface) {
  interface_ = iface;
}

Interface* InterfaceMember::GetInterfacePointer() { return interface_; }

void InterfaceMember::SetMemberIndexNr(int memberIndexNr) {
  memberIndexNr_ = memberIndexNr;
}

int InterfaceMember::GetMemberIndexNr() { return memberIndexNr_; }

// The result belongs to the caller and is not stored here. A number outside the cases, such as -1
// or 6, gives null without a report.
MemberInstance* InterfaceMember::CreateInstanceFromClassType(
    int classType, Zel_ChannelGroup* group) {
  switch (classType) {
    case kClassTypeFunction:
      return new IItemFunction();
    case kClassTypeText:
      return new IItemText();
    case kClassTypeValue:
      return new IItemValue();
    case kClassTypeVector:
      return new IItemVector();
    case kClassTypeMatrix:
      return new IItemMatrix();
    case kClassTypeChannel:
      return new IItemChannel(group);
    default:
      return nullptr;
  }
}

MemberInstance* InterfaceMember::GetInternalInstance() {
  return internalInstance_;
}

InterfaceMemberCacheManager* InterfaceMember::GetMemberCacheManager() {
  return cacheManager_;
}

bool InterfaceMember::GetIsMemberPrivate() { return isMemberPrivate_; }

void InterfaceMember::SetIsMemberPrivate(bool isPrivate) {
  isMemberPrivate_ = isPrivate;
}
