// The instance side of Interface: members as instances see them, instance
// records and the value objects they share or own, cache links and the
// interface's share of the host's dependency set-up.
#include <algorithm>
#include <memory>
#include <typeinfo>
#include <vector>

#include "brindle/ChannelType.h"
#include "brindle/EngineInterface.h"
#include "brindle/Invariant.h"
#include "brindle/ZelLoadState.h"
#include "brindle/Zel_Channel.h"
#include "core/ExactDelete.h"
#include "core/ModuleServices.h"
#include "core/Prefetch.h"
#include "interface/InstanceSharing.h"
#include "interface/InterfaceImpl.h"
#include "interface/MemberChanges.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/InstanceInfo.h"
#include "interfacecreation/InterfaceCacheLink.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/InterfaceMemberCacheManager.h"
#include "interfacecreation/ItemTypes.h"
#include "interfacecreation/MemberInstance.h"
#include "members/MemberCosts.h"

namespace {

// A copy of the object for a record, made in the pool, or null without an
// object. A record made for a load is made whole, its copies included, once
// it is begun (GetNewInstance).
MemberInstance* CloneOrNull(MemberInstance* source, MemberInstancePool* pool) {
  if (source == nullptr) return nullptr;
  MemberInstancePool::ForNextObject inPool(pool);
  return source->Clone();
}

// Owns a record while it is filled: if a copy cannot be made (an allocation
// throws), the objects it owns by then go with it.
class RecordUnderConstruction {
 public:
  explicit RecordUnderConstruction(Interface* iface)
      : iface_(iface), record_(std::make_unique<InstanceInfo>()) {}
  RecordUnderConstruction(const RecordUnderConstruction&) = delete;
  RecordUnderConstruction& operator=(const RecordUnderConstruction&) = delete;
  ~RecordUnderConstruction() {
    if (record_ == nullptr) return;
    for (int m = 0; m < record_->memberInstances.GetItemCount(); ++m) {
      iface_->ReleaseMemberInstanceInfo(record_.get(), m);
    }
  }

  InstanceInfo* get() const { return record_.get(); }
  InstanceInfo* Release() { return record_.release(); }

 private:
  Interface* iface_;
  std::unique_ptr<InstanceInfo> record_;
};

}  // namespace

MemberInstancePool* InterfaceImpl::CopyPool() {
  if (copies_ == nullptr) {
    copies_ = interfaceCreation_ != nullptr
                  ? MemberInstancePool::SharedBy(interfaceCreation_)
                  : std::make_shared<MemberInstancePool>();
  }
  return copies_.get();
}

InstanceInfo* InterfaceImpl::GetInstanceInfo(int interfaceInstanceNr) {
  return static_cast<InstanceInfo*>(instances_.GetItem(interfaceInstanceNr));
}

void InterfaceImpl::ForgetCachedValue(int memberNr, int classInstanceNr) {
  // A record made for no class instance has nothing cached.
  if (classInstanceNr < 0) return;
  // Records are let go while an interface is destroyed: the views are used
  // only as they stand, never made anew (which allocates) here.
  InterfaceMemberCacheManager* cache = nullptr;
  if (memberViewsAt_ == memberChangeCount &&
      memberViews_.size() == static_cast<size_t>(GetMemberCount())) {
    if (memberNr >= 0 && memberNr < GetMemberCount()) {
      BRINDLE_INDEX_CHECK(ViewMatchesMember(memberNr));
      cache = memberViews_[static_cast<size_t>(memberNr)].cache;
    }
  } else if (InterfaceMember* member = GetMember(memberNr)) {
    cache = member->GetMemberCacheManager();
  }
  if (cache != nullptr) cache->InvalidateItem(classInstanceNr);
}

void InterfaceImpl::DestroyOwnedObject(InstanceInfo* info, int memberNr) {
  auto* object =
      static_cast<MemberInstance*>(info->memberInstances.GetItem(memberNr));
  if (object == nullptr) return;
  ++recordChanges_;
  info->memberInstances.SetItem(nullptr, memberNr);
  // Records made from this one as their template share its per-combination
  // objects; their entries and cached values must not outlive the object.
  sharing_->ForEachMadeFrom(info->interfaceInstanceNr, [&](int nr) {
    InstanceInfo* user = GetInstanceInfo(nr);
    if (user == nullptr || user == info ||
        GetOwnershipCode(*user, memberNr) != kOwnershipShared ||
        user->memberInstances.GetItem(memberNr) != object) {
      return;
    }
    user->memberInstances.SetItem(nullptr, memberNr);
    ForgetCachedValue(memberNr, user->classInstanceNr);
  });
  delete object;
}

InterfaceMember* InterfaceImpl::AddNewMember(int itemType) {
  ExactPtr<InterfaceMember> member = MakeExact<InterfaceMember>();
  member->SetInterfacePointer(this);
  if (const ItemTypeInfo* info = FindItemType(itemType)) {
    member->SetEnvType(info->envType);
    member->SetClassType(info->classType);
  }
  member->SetItemType(itemType);
  const int memberNr = members_.AddItemOrNULL(member.get());
  member->SetMemberIndexNr(memberNr);
  NoteMemberChange();
  // Instances made before have no value for the new member (their lookups
  // and cache links answer null) until it is updated in them; said once, as
  // the member is added.
  if (HasInstances()) {
    Report(
        Facility::kTrace,
        "Member added to an interface that has instances: they have no value "
        "for it until UpdateInstances with member number",
        memberNr);
  }
  return member.release();
}

uint64_t InterfaceImpl::RecordCost() {
  // The record, its two lists of an entry per member and its entries in
  // the interface's lists and indexes; then each value object it may copy
  // (what a copy's contents cost, a text's characters or what the load of
  // a channel's copy makes, is charged as the copy is made).
  uint64_t cost = sizeof(InstanceInfo) + 192 +
                  2 * sizeof(void*) * static_cast<uint64_t>(GetMemberCount());
  for (int memberNr = 0; memberNr < GetMemberCount(); ++memberNr) {
    const MemberView* view = ViewOf(memberNr);
    if (view->member != nullptr && view->envType != kEnvShared) {
      cost += MemberInstanceCost(view->classType);
    }
  }
  return cost;
}

bool InterfaceImpl::HasInstances() {
  for (int nr = 0; nr < instances_.GetItemCount(); ++nr) {
    if (GetInstanceInfo(nr) != nullptr) return true;
  }
  return false;
}

int InterfaceImpl::GetNewInstance(int ownerId, int templateInstanceNr,
                                  int classInstanceNr) {
  if (ownerId != kNoOwner && templateInstanceNr < 0) return -1;
  // A record made for a load is charged to it, whole, before it is made; a
  // load that has stopped, or cannot afford it, makes none. Once begun it
  // is made whole, so that what a stopped load leaves saves as data that
  // loads back as itself.
  if (ZelLoadState* load = ZelLoadState::Running()) {
    if (load->Stopped() || !load->Charge(RecordCost())) return -1;
  }
  RecordUnderConstruction record(this);
  InstanceInfo* info = record.get();
  // Both lists get an entry per member: made once, each in one piece.
  info->memberInstances.ReserveItems(GetMemberCount());
  info->memberOwnership.ReserveItems(GetMemberCount());
  info->ownerId = ownerId;
  info->templateInstanceNr = templateInstanceNr;
  InstanceInfo* templateInfo =
      ownerId != kNoOwner ? GetInstanceInfo(templateInstanceNr) : nullptr;
  // A record of this very class made from a template copies what the
  // template's RecordTemplate holds; the slot calls it stands for would
  // reach InterfaceImpl's own operation. A derived class sees each slot's
  // call.
  if (templateInfo != nullptr && templateFills_ == 0 &&
      typeid(*this) == typeid(InterfaceImpl)) {
    FillFromTemplate(info);
  } else {
    // Each member's internal instance and the template's object for it are
    // read in turn below (copied, or asked whether they are overloaded);
    // asking for all of them first lets those reads overlap.
    for (int memberNr = 0; memberNr < GetMemberCount(); ++memberNr) {
      Prefetch(ViewOf(memberNr)->internalInstance);
      if (templateInfo != nullptr) {
        Prefetch(templateInfo->memberInstances.GetItem(memberNr));
      }
    }
    for (int memberNr = 0; memberNr < GetMemberCount(); ++memberNr) {
      AddItemInstanceToInstanceInfo(info, memberNr);
    }
  }
  const bool madeFromTemplate = templateInfo != nullptr;
  if (madeFromTemplate) {
    // The new record's number is at most the list's count.
    sharing_->MakeRoomFor(templateInstanceNr);
    sharing_->MakeRoomFor(instances_.GetItemCount());
  }
  info->interfaceInstanceNr = instances_.AddItemOrNULL(info);
  record.Release();
  info->classInstanceNr = classInstanceNr;
  if (madeFromTemplate) {
    sharing_->NoteMadeFrom(templateInstanceNr, info->interfaceInstanceNr);
  }
  return info->interfaceInstanceNr;
}

void InterfaceImpl::AddItemInstanceToInstanceInfo(InstanceInfo* info,
                                                  int memberNr) {
  // Numbers outside the member list would only grow the record's lists.
  if (info == nullptr || memberNr < 0 || memberNr >= GetMemberCount()) return;
  InstallSlotObject(info, memberNr, ChooseSlotSource(*info, memberNr));
}

SlotSource InterfaceImpl::ChooseSlotSource(const InstanceInfo& info,
                                           int memberNr) {
  SlotSource source;
  const MemberView* member = ViewOf(memberNr);
  if (member == nullptr) return source;
  if (member->member == nullptr) {
    source.kind = SlotSource::kEmptySlot;
    return source;
  }
  const bool owned = info.ownerId != kNoOwner;
  InstanceInfo* templateInfo =
      owned ? GetInstanceInfo(info.templateInstanceNr) : nullptr;
  switch (member->envType) {
    case kEnvShared:
      source.kind = SlotSource::kShare;
      source.shared = member->internalInstance;
      break;
    case kEnvPerCombination:
      if (!owned) {
        source.kind = SlotSource::kCopy;
        source.internalInstance = member->internalInstance;
      } else if (templateInfo != nullptr) {
        // Whatever record stands at the template's number now is the one
        // this record shares from (a host may have given a removed
        // template's number to another record).
        source.kind = SlotSource::kShare;
        source.shared = static_cast<MemberInstance*>(
            templateInfo->memberInstances.GetItem(memberNr));
        source.fromTemplate = true;
      }
      break;
    case kEnvPerInstance: {
      if (!owned) {
        source.kind = SlotSource::kCopy;
        source.internalInstance = member->internalInstance;
        break;
      }
      if (templateInfo == nullptr) break;
      auto* templateObject = static_cast<MemberInstance*>(
          templateInfo->memberInstances.GetItem(memberNr));
      if (templateObject == nullptr) break;
      // Known to be alive: an object the template owns, or the member's
      // present internal instance. A template's other shared entry may
      // still refer to a value object replaced since (compared, not read).
      if (GetOwnershipCode(*templateInfo, memberNr) != kOwnershipOwned &&
          templateObject != member->internalInstance) {
        break;
      }
      source.kind = SlotSource::kCopy;
      source.templateObject = templateObject;
      source.internalInstance = member->internalInstance;
      break;
    }
    default:
      break;
  }
  return source;
}

void InterfaceImpl::InstallSlotObject(InstanceInfo* info, int memberNr,
                                      const SlotSource& source) {
  if (source.kind == SlotSource::kLeave) return;
  ++recordChanges_;
  if (source.kind == SlotSource::kEmptySlot) {
    info->memberInstances.SetItem(nullptr, memberNr);
    return;
  }
  // A copy belongs to this call until the record holds it.
  std::unique_ptr<MemberInstance> copy(
      source.kind == SlotSource::kCopy
          ? CloneOrNull(source.CopiedObject(), CopyPool())
          : nullptr);
  MemberInstance* object =
      source.kind == SlotSource::kCopy ? copy.get() : source.shared;
  const int code =
      source.kind == SlotSource::kCopy ? kOwnershipOwned : kOwnershipShared;
  // A record being made is noted once it has its number.
  if (source.fromTemplate && info->interfaceInstanceNr >= 0) {
    sharing_->NoteMadeFrom(info->templateInstanceNr, info->interfaceInstanceNr);
  }
  // An object the record still owns is let go before it is replaced.
  if (GetOwnershipCode(*info, memberNr) == kOwnershipOwned) {
    MemberInstance* previous =
        static_cast<MemberInstance*>(info->memberInstances.GetItem(memberNr));
    if (previous != nullptr && previous == object) {
      copy.release();
      return;
    }
    if (previous != nullptr) {
      ForgetCachedValue(memberNr, info->classInstanceNr);
      DestroyOwnedObject(info, memberNr);
    }
  }
  SetOwnershipCode(*info, memberNr, code);
  info->memberInstances.SetItem(object, memberNr);
  copy.release();
}

const RecordTemplate& InterfaceImpl::TemplateOf(int templateInstanceNr) {
  for (const RecordTemplate& made : recordTemplates_) {
    if (made.templateNr == templateInstanceNr &&
        made.membersAt == memberChangeCount &&
        made.recordsAt == recordChanges_) {
      return made;
    }
  }
  // One template per template record; a few are kept, the oldest replaced.
  constexpr size_t kTemplatesKept = 8;
  auto slot = std::find_if(recordTemplates_.begin(), recordTemplates_.end(),
                           [&](const RecordTemplate& t) {
                             return t.templateNr == templateInstanceNr;
                           });
  if (slot == recordTemplates_.end()) {
    if (recordTemplates_.size() >= kTemplatesKept) {
      recordTemplates_.erase(recordTemplates_.begin());
    }
    recordTemplates_.emplace_back();
    slot = recordTemplates_.end() - 1;
  }
  RecordTemplate& made = *slot;
  // Not to be used until it is whole (an allocation may fail on the way).
  made.membersAt = made.recordsAt = ~uint64_t{0};
  made.templateNr = templateInstanceNr;
  made.objects.ReleaseItems();
  made.codes.ReleaseItems();
  made.copies.clear();
  // What a record made from this template would be given, slot by slot,
  // with nothing copied yet.
  InstanceInfo probe;
  probe.ownerId = 0;  // any owner: owned records choose alike
  probe.templateInstanceNr = templateInstanceNr;
  for (int memberNr = 0; memberNr < GetMemberCount(); ++memberNr) {
    const SlotSource source = ChooseSlotSource(probe, memberNr);
    switch (source.kind) {
      case SlotSource::kLeave:
        break;
      case SlotSource::kEmptySlot:
        made.objects.SetItem(nullptr, memberNr);
        break;
      case SlotSource::kShare:
        made.objects.SetItem(source.shared, memberNr);
        made.codes.SetItem(reinterpret_cast<void*>(intptr_t{kOwnershipShared}),
                           memberNr);
        break;
      case SlotSource::kCopy:
        made.objects.SetItem(nullptr, memberNr);
        made.codes.SetItem(reinterpret_cast<void*>(intptr_t{kOwnershipOwned}),
                           memberNr);
        made.copies.push_back({memberNr, source});
        break;
    }
  }
  made.membersAt = memberChangeCount;
  made.recordsAt = recordChanges_;
  return made;
}

void InterfaceImpl::FillFromTemplate(InstanceInfo* info) {
  struct Filling {
    explicit Filling(int* fills) : fills(fills) { ++*fills; }
    ~Filling() { --*fills; }
    int* fills;
  } filling(&templateFills_);
  const RecordTemplate& made = TemplateOf(info->templateInstanceNr);
  info->memberInstances = made.objects;
  info->memberOwnership = made.codes;
  // Each copy reads the template's object (is it overloaded?) and the
  // object it copies; asking for all of them first lets those reads
  // overlap.
  for (const RecordTemplate::Copy& copy : made.copies) {
    Prefetch(copy.source.templateObject);
    Prefetch(copy.source.internalInstance);
  }
  for (const RecordTemplate::Copy& copy : made.copies) {
    info->memberInstances.SetItem(
        CloneOrNull(copy.source.CopiedObject(), CopyPool()), copy.memberNr);
  }
}

void InterfaceImpl::ReleaseMemberInstanceInfo(InstanceInfo* info,
                                              int memberNr) {
  if (info == nullptr) return;
  ForgetCachedValue(memberNr, info->classInstanceNr);
  if (GetOwnershipCode(*info, memberNr) == kOwnershipOwned) {
    DestroyOwnedObject(info, memberNr);
  }
}

void InterfaceImpl::UpdateInstance(int interfaceInstanceNr, int memberNr) {
  InstanceInfo* info = GetInstanceInfo(interfaceInstanceNr);
  if (info == nullptr) return;
  ReleaseMemberInstanceInfo(info, memberNr);
  AddItemInstanceToInstanceInfo(info, memberNr);
}

void InterfaceImpl::UpdateInstances(int memberNr, int ownerId) {
  if (memberNr < 0 || memberNr >= GetMemberCount()) return;
  const auto selected = [this, ownerId](int nr) {
    const InstanceInfo* info = GetInstanceInfo(nr);
    return info != nullptr &&
           (ownerId == kEveryOwner || info->ownerId == ownerId);
  };
  // In number order, except that a record's template goes first: the
  // record copies its template's value object. A list that fills free
  // positions can give a template a higher number than its records.
  const int count = instances_.GetItemCount();
  std::vector<bool> updatedAhead(static_cast<size_t>(count));
  for (int nr = 0; nr < count; ++nr) {
    if (!selected(nr) || updatedAhead[static_cast<size_t>(nr)]) continue;
    const int templateNr = GetInstanceInfo(nr)->templateInstanceNr;
    if (templateNr > nr && templateNr < count && selected(templateNr) &&
        !updatedAhead[static_cast<size_t>(templateNr)]) {
      UpdateInstance(templateNr, memberNr);
      updatedAhead[static_cast<size_t>(templateNr)] = true;
    }
    UpdateInstance(nr, memberNr);
  }
}

void InterfaceImpl::RemoveInstance(int interfaceInstanceNr) {
  InstanceInfo* info = GetInstanceInfo(interfaceInstanceNr);
  if (info != nullptr) {
    ++recordChanges_;
    // Entries past the member list cannot be owned, but walking them too
    // keeps the record from leaking whatever it was given.
    const int count =
        std::max(GetMemberCount(), info->memberInstances.GetItemCount());
    // The objects are destroyed in turn below; asking for all of them first
    // lets those reads overlap.
    for (int memberNr = 0; memberNr < count; ++memberNr) {
      if (GetOwnershipCode(*info, memberNr) == kOwnershipOwned) {
        Prefetch(info->memberInstances.GetItem(memberNr));
      }
    }
    for (int memberNr = 0; memberNr < count; ++memberNr) {
      ReleaseMemberInstanceInfo(info, memberNr);
    }
    sharing_->Forget(interfaceInstanceNr);
    delete info;
  }
  if (interfaceInstanceNr < instances_.GetItemCount()) {
    instances_.SetItem(nullptr, interfaceInstanceNr);
  }
}

void InterfaceImpl::RemoveItem(int memberNr) {
  InterfaceMember* member = GetMember(memberNr);
  if (member != nullptr) {
    // The links lose the member's cache with it; they leave the list too,
    // since a detached link can no longer find its way back to take itself
    // out before it is destroyed.
    for (int i = 0; i < cacheLinks_.GetItemCount(); ++i) {
      auto* link = static_cast<InterfaceCacheLink*>(cacheLinks_.GetItem(i));
      if (link != nullptr && link->GetMemberIndex() == memberNr) {
        cacheLinks_.SetItem(nullptr, i);
        link->SetCacheManager(nullptr);
      }
    }
    DeleteExact(member);
  }
  if (memberNr < 0 || memberNr >= GetMemberCount()) return;
  members_.SetItem(nullptr, memberNr);
  NoteMemberChange();
  ++recordChanges_;
  for (int nr = 0; nr < instances_.GetItemCount(); ++nr) {
    InstanceInfo* info = GetInstanceInfo(nr);
    if (info == nullptr) continue;
    ReleaseMemberInstanceInfo(info, memberNr);
    // Shared entries referred to the destroyed internal instance or to a
    // template's object released in this same pass.
    info->memberInstances.SetItem(nullptr, memberNr);
  }
}

MemberInstance* InterfaceImpl::GetInstanceInterfaceMember(
    int interfaceInstanceNr, int memberNr) {
  InstanceInfo* info = GetInstanceInfo(interfaceInstanceNr);
  if (info == nullptr) return nullptr;
  return static_cast<MemberInstance*>(info->memberInstances.GetItem(memberNr));
}

void InterfaceImpl::CreateCacheLink(InterfaceCacheLink* link, int memberNr) {
  if (link == nullptr) return;
  InterfaceMember* member = GetMember(memberNr);
  if (member == nullptr) return;
  // A link holds one place in one list of links at a time.
  if (link->GetCacheManager() != nullptr) link->ReleaseFromInterface();
  link->SetIndex(cacheLinks_.AddItemOrNULL(link));
  link->SetMemberIndex(memberNr);
  link->SetCacheManager(member->GetMemberCacheManager());
}

void InterfaceImpl::ReleaseCacheLink(InterfaceCacheLink* link) {
  if (link == nullptr || link->GetIndex() == -1) return;
  // Only the link standing at its index is let go: a link attached to
  // another interface keeps its place there, and a stale index clears no
  // other link's entry.
  if (cacheLinks_.GetItem(link->GetIndex()) != link) return;
  cacheLinks_.SetItem(nullptr, link->GetIndex());
  link->SetCacheManager(nullptr);
}

void InterfaceImpl::DoDependencyInit(Zel_List* dependencies) {
  if (globalEngine == nullptr) return;
  for (int memberNr = 0; memberNr < GetMemberCount(); ++memberNr) {
    InterfaceMember* member = GetMember(memberNr);
    if (member == nullptr || member->GetClassType() != kClassTypeChannel) {
      continue;
    }
    auto* channelMember =
        dynamic_cast<IItemChannel*>(member->GetInternalInstance());
    Zel_Channel* channel =
        channelMember != nullptr ? channelMember->GetChannel() : nullptr;
    if (channel == nullptr) continue;
    Report(Facility::kError, channel->GetChannelType().typeGuid);
    globalEngine->channelInternal.GetChannelDepenency(channel, dependencies);
  }
}
