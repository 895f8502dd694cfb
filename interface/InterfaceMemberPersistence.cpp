// A member's saved forms: its signature (type numbers, name and the internal
// instance's signature), its data (the internal instance's data) and its
// channel data (only for channel members).
#include <cstdint>

#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"
#include "brindle/ZelLoadState.h"
#include "core/ModuleServices.h"
#include "core/NameField.h"
#include "interface/MemberChanges.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/MemberInstance.h"
#include "members/MemberCosts.h"

namespace {

// The stored name holds the first 79 bytes of the 80-byte field; names have
// at most 78 characters, so the terminator is always among them.
constexpr uint64_t kStoredNameSize = 79;
static_assert(kStoredNameSize > kMaxNameLength, "the terminator is stored");

IItemChannel* AsChannelMember(int classType, MemberInstance* instance) {
  if (classType != kClassTypeChannel) return nullptr;
  return dynamic_cast<IItemChannel*>(instance);
}

}  // namespace

void InterfaceMember::SaveItemSig(ZelFileSaver* saver) {
  if (saver == nullptr) return;
  saver->SaveTaggedBool(StreamTag("IIPM"), isMemberPrivate_);
  saver->SaveTaggedInt32(StreamTag("IIIT"), itemType_);
  saver->SaveTaggedInt32(StreamTag("IIET"), envType_);
  saver->SaveTaggedInt32(StreamTag("IICT"), classType_);
  saver->SaveTaggedBlock(StreamTag("IIIN"), name_, kStoredNameSize);
  saver->SaveTag(StreamTag("IIIS"));
  if (internalInstance_ != nullptr) internalInstance_->SaveSignature(saver);
}

void InterfaceMember::LoadItemSig(ZelFileLoader* loader,
                                  Zel_ChannelGroup* group) {
  if (loader == nullptr) return;
  NoteMemberChange();
  loader->ReadTaggedBool(StreamTag("IIPM"), &isMemberPrivate_);
  loader->ReadTaggedInt32(StreamTag("IIIT"), &itemType_);
  loader->ReadTaggedInt32(StreamTag("IIET"), &envType_);
  loader->ReadTaggedInt32(StreamTag("IICT"), &classType_);
  loader->ReadTaggedText(StreamTag("IIIN"), name_, kStoredNameSize);
  // A member that already had an internal instance would otherwise lose it.
  delete internalInstance_;
  // The value object is charged to the load. One that has used up its
  // allowance still makes it, so that the member saves as one of its class
  // type; the load's readers stop at their next entry.
  (void)loader->GetLoadState().Charge(MemberInstanceCost(classType_));
  internalInstance_ = CreateInstanceFromClassType(classType_, group);
  NoteMemberChange();
  if (loader->GetInfoIfTag(StreamTag("IIIS")) && internalInstance_ != nullptr) {
    internalInstance_->LoadSignature(loader, group);
  }
}

void InterfaceMember::SaveItemData(ZelFileSaver* saver) {
  if (saver == nullptr) return;
  if (internalInstance_ == nullptr) {
    Report(Facility::kError, "Member = NULL!!");
    return;
  }
  internalInstance_->SaveData(saver);
}

void InterfaceMember::LoadItemData(ZelFileLoader* loader,
                                   Zel_ChannelGroup* group) {
  if (loader == nullptr || internalInstance_ == nullptr) return;
  internalInstance_->LoadData(loader, group);
}

void InterfaceMember::SaveChannelData(ZelFileSaver* saver) {
  IItemChannel* channel = AsChannelMember(classType_, internalInstance_);
  if (saver == nullptr || channel == nullptr) return;
  channel->SaveChannelData(saver);
}

void InterfaceMember::LoadChannelData(ZelFileLoader* loader,
                                      Zel_ChannelGroup* group) {
  IItemChannel* channel = AsChannelMember(classType_, internalInstance_);
  if (loader == nullptr || channel == nullptr) return;
  channel->LoadChannelData(loader, group);
}
