// An interface's saved forms: its definition, its signature, the channel
// data of its members, and the data and channel data of one instance.
// Layouts in docs/module-format.md.
#include <cstdint>
#include <memory>

#include "brindle/InterfaceRegistry.h"
#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"
#include "brindle/ZelLoadState.h"
#include "core/CombinationDirectory.h"
#include "core/ExactDelete.h"
#include "core/ModuleServices.h"
#include "core/Prefetch.h"
#include "core/SignatureList.h"
#include "core/StreamLists.h"
#include "interface/InterfaceImpl.h"
#include "interface/MemberChanges.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/IItemValue.h"
#include "interfacecreation/InstanceInfo.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/InterfaceMemberCacheManager.h"
#include "interfacecreation/MemberInstance.h"

namespace {

// What a member made for a load costs once loaded, charged to the load: the
// member with its cache manager, the heap's bookkeeping and its entries in
// the interface's lists and member views, rounded up. Its value object is
// charged as it is made (LoadItemSig).
constexpr uint64_t kMemberCost =
    sizeof(InterfaceMember) + sizeof(InterfaceMemberCacheManager) + 128;

InterfaceMember* SignatureEntry(Zel_List* signature, int memberNr) {
  return static_cast<InterfaceMember*>(signature->GetItem(memberNr));
}

IItemChannel* AsChannel(MemberInstance* instance) {
  return dynamic_cast<IItemChannel*>(instance);
}

// The message for the first type number, in the order they are compared,
// in which the member a value was stored for differs from the present
// member; null when they share all three.
const char* TypeDifference(InterfaceMember* stored, InterfaceMember* present) {
  if (stored->GetItemType() != present->GetItemType()) {
    return "Current class interface its item type is different then old "
           "instance from disk";
  }
  if (stored->GetEnvType() != present->GetEnvType()) {
    return "Current class interface its enviroment type is different then "
           "old instance from disk";
  }
  if (stored->GetClassType() != present->GetClassType()) {
    return "Current class interface its class type is different then old "
           "instance from disk";
  }
  return nullptr;
}

// Whether a value stored for `stored` (the member as the signature shows
// it) may be read into the object of the interface's present member in that
// slot; the first difference found is reported with the interface's name.
// Without a stored member (an empty signature list) every value fits and
// the present member is not looked up: the loader asks this of every value,
// and each look-up reads the interface's member list, which at the load of
// many class instances has left the caches since the interface's last one.
bool StoredValueFits(InterfaceMember* stored, Interface* iface, int memberNr,
                     const char* interfaceName) {
  if (stored == nullptr) return true;
  InterfaceMember* present = iface->GetMember(memberNr);
  if (present == nullptr) return false;
  if (const char* difference = TypeDifference(stored, present)) {
    Report(Facility::kWarning, difference, interfaceName);
    return false;
  }
  MemberInstance* storedInstance = stored->GetInternalInstance();
  MemberInstance* presentInstance = present->GetInternalInstance();
  if (storedInstance == nullptr || presentInstance == nullptr) {
    Report(Facility::kTrace, "instance NULL");
    return false;
  }
  if (!storedInstance->IsSameType(presentInstance)) {
    Report(Facility::kWarning,
           "Current class interface its channel function or overloaded type is "
           "different then old instance from disk",
           interfaceName);
    return false;
  }
  return true;
}

// The entries an instance stored with a signature holds: one per stored
// slot, or, with an empty signature, as many as the saver writes.
int SignedEntryCount(Zel_List* signature, int savedEntryCount) {
  return signature->GetItemCount() != 0 ? signature->GetItemCount()
                                        : savedEntryCount;
}

MemberInstance* RecordObject(InstanceInfo* info, int memberNr) {
  return static_cast<MemberInstance*>(info->memberInstances.GetItem(memberNr));
}

bool OwnsObject(InstanceInfo* info, int memberNr) {
  return GetOwnershipCode(*info, memberNr) == kOwnershipOwned &&
         RecordObject(info, memberNr) != nullptr;
}

}  // namespace

// An instance made before members were added to the interface, and not
// updated since, has a shorter record (and so has every instance made from
// it as a template). It is saved with an entry for every member all the
// same ("IFNS" for the ones it lacks), as its signature counts them, and the
// typed readers walk as many, so that what follows is read as what it is.
int InterfaceImpl::SavedEntryCount(InstanceInfo* info) {
  const int recorded = info->memberInstances.GetItemCount();
  return recorded > GetMemberCount() ? recorded : GetMemberCount();
}

void InterfaceImpl::SaveInterface(ZelFileSaver* saver) {
  if (saver == nullptr) return;
  saver->SaveTaggedGuid(StreamTag("INID"), guid_);
  saver->SaveTaggedBool(StreamTag("INPI"), isPrivate_);
  saver->SaveTaggedBlock(StreamTag("ININ"), name_, sizeof(name_));
  saver->SaveTaggedInt32(StreamTag("INIC"), members_.GetItemCount());
  SaveListEntries<InterfaceMember>(saver, members_, "INIT", "INNO",
                                   [saver](InterfaceMember* member) {
                                     member->SaveItemSig(saver);
                                     member->SaveItemData(saver);
                                   });
}

void InterfaceImpl::LoadInterface(ZelFileLoader* loader,
                                  Zel_ChannelGroup* group) {
  if (loader == nullptr) return;
  Interface* clash = nullptr;
  GUID storedGuid = {};
  // Without a stored GUID there is nothing to collide with: the fresh GUID
  // of the constructor stays. An interface a combination holds keeps its
  // GUID: the combination finds its positions by it.
  if (loader->ReadTaggedGuid(StreamTag("INID"), &storedGuid)) {
    if (CombinationDirectory::IsHeld(this)) {
      Report(Facility::kError,
             "Interface held by a combination keeps its GUID");
    } else {
      InterfaceDef def;
      def.interfaceGuid = storedGuid;
      if (registry_ != nullptr) clash = registry_->FindLoadedInterface(&def);
      if (clash == this) clash = nullptr;
      if (clash != nullptr) {
        Report(Facility::kError, "Changing interface GUID!");
        CoCreateGuid(&guid_);
        Report(Facility::kError, "Interface name already available",
               clash->GetName());
      } else {
        guid_ = storedGuid;
      }
    }
  }
  loader->ReadTaggedBool(StreamTag("INPI"), &isPrivate_);
  loader->ReadTaggedText(StreamTag("ININ"), name_, sizeof(name_));
  if (clash != nullptr) {
    Report(Facility::kError, "Interface name to load new", name_);
  }

  ZelLoadState& load = loader->GetLoadState();
  int count = 0;
  ReadEntryCount(loader, "INIC", &count);
  for (int i = 0; i < count && !load.Stopped(); ++i) {
    const ListEntry entry = ReadListEntry(loader, "INIT", "INNO");
    if (entry == ListEntry::kNeither) break;
    if (entry == ListEntry::kEmpty) {
      // A free slot is stored empty, so that a member list ending in holes
      // keeps its length; a member already in the slot stays in place.
      if (i >= members_.GetItemCount()) {
        members_.SetItem(nullptr, i);
        NoteMemberChange();
      }
      continue;
    }
    if (!load.Charge(kMemberCost)) break;
    if (GetMember(i) != nullptr) {
      // Instances, caches and links rely on the member in the slot: the
      // stored one is read into a member of no interface and dropped.
      Report(Facility::kError,
             "Member slot already in use: stored member passed over", i);
      InterfaceMember discarded;
      discarded.LoadItemSig(loader, group);
      discarded.LoadItemData(loader, group);
      continue;
    }
    ExactPtr<InterfaceMember> member = MakeExact<InterfaceMember>();
    member->SetInterfacePointer(this);
    member->SetMemberIndexNr(i);
    members_.SetItem(member.get(), i);
    NoteMemberChange();
    InterfaceMember* loaded = member.release();
    loaded->LoadItemSig(loader, group);
    loaded->LoadItemData(loader, group);
  }
}

void InterfaceImpl::SaveInterfaceSignature(ZelFileSaver* saver,
                                           bool skipFunctions) {
  if (saver == nullptr) return;
  const int count = members_.GetItemCount();
  saver->SaveTaggedInt32(StreamTag("INIC"), count);
  for (int i = 0; i < count; ++i) {
    InterfaceMember* member = GetMember(i);
    if (member == nullptr) {
      saver->SaveTag(StreamTag("INNO"));
    } else if (skipFunctions && member->GetClassType() == kClassTypeFunction) {
      saver->SaveTag(StreamTag("SKIP"));
    } else {
      saver->SaveTag(StreamTag("INIT"));
      member->SaveItemSig(saver);
    }
  }
}

Zel_List* InterfaceImpl::LoadInterfaceSignature(ZelFileLoader* loader,
                                                Zel_ChannelGroup* group) {
  SignatureList signature(this);
  if (loader == nullptr) return signature.Release();
  ZelLoadState& load = loader->GetLoadState();
  int count = 0;
  ReadEntryCount(loader, "INIC", &count);
  for (int i = 0; i < count && !load.Stopped(); ++i) {
    if (loader->GetInfoIfTag(StreamTag("SKIP"))) {
      signature->SetItem(nullptr, i);
      continue;
    }
    const ListEntry entry = ReadListEntry(loader, "INIT", "INNO");
    if (entry == ListEntry::kNeither) {
      // One report stands for every further slot, which would meet the
      // same bytes.
      load.ReportDamage(*loader, "a signature entry (SKIP, INIT or INNO)",
                        "ERROR LOADING SIG");
      break;
    }
    if (entry == ListEntry::kEmpty) {
      signature->SetItem(nullptr, i);
      continue;
    }
    if (!load.Charge(kMemberCost)) break;
    ExactPtr<InterfaceMember> member = MakeExact<InterfaceMember>();
    signature->SetItem(member.get(), i);
    member.release()->LoadItemSig(loader, group);
  }
  return signature.Release();
}

void InterfaceImpl::ReleaseSignature(Zel_List* signature) {
  if (signature == nullptr) return;
  for (int i = 0; i < signature->GetItemCount(); ++i) {
    DeleteExact(SignatureEntry(signature, i));
  }
  signature->ReleaseItems();
  delete signature;
}

void InterfaceImpl::SaveInterfaceChannelData(ZelFileSaver* saver) {
  if (saver == nullptr) return;
  SaveListEntries<InterfaceMember>(
      saver, members_, "INIT", "INNO",
      [saver](InterfaceMember* member) { member->SaveChannelData(saver); });
}

void InterfaceImpl::LoadInterfaceChannelData(ZelFileLoader* loader,
                                             Zel_ChannelGroup* group) {
  if (loader == nullptr) return;
  for (int i = 0; i < members_.GetItemCount(); ++i) {
    if (ReadListEntry(loader, "INIT", "INNO") != ListEntry::kFilled) continue;
    InterfaceMember* member = GetMember(i);
    if (member != nullptr) member->LoadChannelData(loader, group);
  }
}

void InterfaceImpl::SaveInstance(ZelFileSaver* saver, int interfaceInstanceNr,
                                 bool skipFunctions) {
  InstanceInfo* info = GetInstanceInfo(interfaceInstanceNr);
  if (saver == nullptr || info == nullptr) return;
  // The owned objects are read in turn below; asking for all of them first
  // (the record's two lists side by side) lets those reads overlap.
  for (int m = 0; m < info->memberInstances.GetItemCount(); ++m) {
    if (GetOwnershipCode(*info, m) == kOwnershipOwned) {
      Prefetch(info->memberInstances.GetItem(m));
    }
  }
  // Saving a value changes no member: the count holds for the whole walk.
  const int count = SavedEntryCount(info);
  for (int m = 0; m < count; ++m) {
    if (!OwnsObject(info, m)) {
      saver->SaveTag(StreamTag("IFNS"));
    } else if (skipFunctions && GetMemberNrType(m) == kClassTypeFunction) {
      saver->SaveTag(StreamTag("SKIP"));
    } else {
      saver->SaveTag(StreamTag("IFSI"));
      RecordObject(info, m)->SaveData(saver);
      saver->SaveTag(StreamTag("ENDL"));
    }
  }
}

namespace {

// What the reading of one instance works on: the interface as it now stands,
// the instance's record (which exists) and how many entries to read.
struct InstanceRead {
  InterfaceImpl* iface;
  const char* name;  // the interface's, for messages
  InstanceInfo* info;
  int entryCount;
  ZelFileLoader* loader;
  Zel_ChannelGroup* group;
};

// The typed layout of instance data, read when no signature is given: each
// stored value names its class type and is read only into a member of that
// class type. Nothing it reads is judged: the caller answers true.
void LoadTypedInstance(const InstanceRead& read) {
  for (int m = 0; m < read.entryCount; ++m) {
    const ListEntry entry = ReadListEntry(read.loader, "IFSI", "IFNS");
    if (entry == ListEntry::kNeither) break;
    if (entry == ListEntry::kEmpty) continue;
    Report(Facility::kTrace, "FOUND IFSI");
    if (!read.loader->GetInfoIfTag(StreamTag("INCT"))) {
      Report(Facility::kTrace, "EMPTY");
      continue;
    }
    int32_t storedClassType = -1;
    const bool haveType = read.loader->ReadInt32(&storedClassType);
    Report(Facility::kTrace, "get member", m);
    InterfaceMember* present = read.iface->GetMember(m);
    if (!haveType || present == nullptr ||
        present->GetClassType() != storedClassType) {
      continue;
    }
    MemberInstance* object = RecordObject(read.info, m);
    if (object != nullptr) object->LoadData(read.loader, read.group);
    Report(Facility::kTrace, "loading classType",
           static_cast<int>(storedClassType));
    if (storedClassType == kClassTypeValue) {
      auto* value = dynamic_cast<IItemValue*>(object);
      if (value != nullptr) {
        Report(Facility::kTrace, "loading GetValue", value->GetValue());
      }
    }
    read.loader->GetInfoIfTag(StreamTag("ENDL"));
  }
}

// Instance data as a signature guides it: a stored value is read into the
// present object only where it fits the member it was stored for; answers
// whether every stored value fitted.
bool LoadSignedInstance(const InstanceRead& read, Zel_List* signature) {
  bool allFit = true;
  for (int m = 0; m < read.entryCount; ++m) {
    if (read.loader->GetInfoIfTag(StreamTag("SKIP"))) continue;
    const ListEntry entry = ReadListEntry(read.loader, "IFSI", "IFNS");
    if (entry == ListEntry::kNeither) break;
    if (entry == ListEntry::kEmpty) continue;
    InterfaceMember* stored = SignatureEntry(signature, m);
    if (StoredValueFits(stored, read.iface, m, read.name)) {
      MemberInstance* object = RecordObject(read.info, m);
      if (object != nullptr) object->LoadData(read.loader, read.group);
    } else {
      allFit = false;
      // Read into the stored member's own object, so that the value is
      // passed over and lost.
      MemberInstance* discard = stored->GetInternalInstance();
      if (discard != nullptr) discard->LoadData(read.loader, read.group);
    }
    read.loader->GetInfoIfTag(StreamTag("ENDL"));
  }
  return allFit;
}

}  // namespace

bool InterfaceImpl::LoadInstance(ZelFileLoader* loader, int interfaceInstanceNr,
                                 Zel_ChannelGroup* group, Zel_List* signature) {
  InstanceInfo* info = GetInstanceInfo(interfaceInstanceNr);
  if (loader == nullptr || info == nullptr) return true;
  if (signature == nullptr) {
    LoadTypedInstance(
        {this, name_, info, SavedEntryCount(info), loader, group});
    return true;
  }
  return LoadSignedInstance(
      {this, name_, info, SignedEntryCount(signature, SavedEntryCount(info)),
       loader, group},
      signature);
}

void InterfaceImpl::SaveInstanceChannelData(ZelFileSaver* saver,
                                            int interfaceInstanceNr) {
  InstanceInfo* info = GetInstanceInfo(interfaceInstanceNr);
  if (saver == nullptr || info == nullptr) return;
  const int32_t* classTypes = ClassTypes();
  int memberCount = GetMemberCount();
  int count = SavedEntryCount(info);
  for (int m = 0; m < count; ++m) {
    if (!OwnsObject(info, m)) {
      saver->SaveTag(StreamTag("IFNS"));
      continue;
    }
    saver->SaveTag(StreamTag("IFSI"));
    // Only a channel member's object is asked whether it is a channel.
    IItemChannel* channel =
        m < memberCount && classTypes[m] == kClassTypeChannel
            ? AsChannel(RecordObject(info, m))
            : nullptr;
    if (channel != nullptr) {
      saver->SaveTag(StreamTag("CHAC"));
      channel->SaveChannelData(saver);
      // What the channel's save ran may have changed members.
      classTypes = ClassTypes();
      memberCount = GetMemberCount();
      count = SavedEntryCount(info);
    } else {
      saver->SaveTag(StreamTag("OCHA"));
    }
  }
}

namespace {

// The typed layout of instance channel data, read when no signature is
// given: a channel member's data is read where the stored class type is the
// present member's. Nothing it reads is judged: the caller answers true.
void LoadTypedInstanceChannelData(const InstanceRead& read) {
  for (int m = 0; m < read.entryCount; ++m) {
    const ListEntry entry = ReadListEntry(read.loader, "IFSI", "IFNS");
    if (entry == ListEntry::kNeither) break;
    if (entry == ListEntry::kEmpty) continue;
    if (!read.loader->GetInfoIfTag(StreamTag("INCT"))) continue;
    int32_t storedClassType = -1;
    if (!read.loader->ReadInt32(&storedClassType)) continue;
    InterfaceMember* present = read.iface->GetMember(m);
    if (present == nullptr || present->GetClassType() != storedClassType) {
      continue;
    }
    IItemChannel* channel = AsChannel(RecordObject(read.info, m));
    if (storedClassType == kClassTypeChannel && channel != nullptr) {
      channel->LoadChannelData(read.loader, read.group);
    }
    read.loader->GetInfoIfTag(StreamTag("ENDL"));
  }
}

// Instance channel data as a signature guides it, with the fit of each
// stored value decided as for instance data; answers whether every stored
// value fitted.
bool LoadSignedInstanceChannelData(const InstanceRead& read,
                                   Zel_List* signature) {
  bool allFit = true;
  for (int m = 0; m < read.entryCount; ++m) {
    const ListEntry entry = ReadListEntry(read.loader, "IFSI", "IFNS");
    if (entry == ListEntry::kNeither) break;
    if (entry == ListEntry::kEmpty) continue;
    // "CHAC" and a channel's data, or "OCHA" for any other member's value.
    if (ReadListEntry(read.loader, "CHAC", "OCHA") != ListEntry::kFilled)
      continue;
    InterfaceMember* stored = SignatureEntry(signature, m);
    if (StoredValueFits(stored, read.iface, m, read.name)) {
      InterfaceMember* present = read.iface->GetMember(m);
      IItemChannel* channel = AsChannel(RecordObject(read.info, m));
      if (channel != nullptr && present != nullptr &&
          present->GetClassType() == kClassTypeChannel) {
        channel->LoadChannelData(read.loader, read.group);
      }
    } else {
      allFit = false;
      IItemChannel* discard = AsChannel(stored->GetInternalInstance());
      if (discard != nullptr) discard->LoadChannelData(read.loader, read.group);
    }
  }
  return allFit;
}

}  // namespace

bool InterfaceImpl::LoadInstanceChannelData(ZelFileLoader* loader,
                                            int interfaceInstanceNr,
                                            Zel_ChannelGroup* group,
                                            Zel_List* signature) {
  InstanceInfo* info = GetInstanceInfo(interfaceInstanceNr);
  if (loader == nullptr || info == nullptr) return true;
  if (signature == nullptr) {
    LoadTypedInstanceChannelData(
        {this, name_, info, SavedEntryCount(info), loader, group});
    return true;
  }
  return LoadSignedInstanceChannelData(
      {this, name_, info, SignedEntryCount(signature, SavedEntryCount(info)),
       loader, group},
      signature);
}
