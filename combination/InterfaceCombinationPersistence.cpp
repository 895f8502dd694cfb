// A combination's saved forms: its definition with the internal instance of
// every interface it holds, the channel data of those internal instances,
// and single class instances for the modules that hold them. Layouts in
// docs/module-format.md.
#include <cstdint>
#include <memory>

#include "brindle/ClassInstance.h"
#include "brindle/InterfaceRegistry.h"
#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"
#include "brindle/ZelLoadState.h"
#include "combination/InterfaceCombinationImpl.h"
#include "core/ModuleServices.h"
#include "core/Prefetch.h"
#include "core/SignatureList.h"
#include "core/StreamLists.h"
#include "interfacecreation/Interface.h"

namespace {

// The position's InterfaceDef, and the interface's signature so that the
// reader can tell which stored values still fit.
void SaveInterfaceHead(ZelFileSaver* saver, Interface* iface) {
  InterfaceDef def = iface->GetInterfaceDef();
  saver->SaveTaggedBlock(StreamTag("ICID"), &def, sizeof(def));
  saver->SaveTag(StreamTag("ICSI"));
  iface->SaveInterfaceSignature(saver, false);
}

// "ICIC" with the position count, then per position "ICNI" when it holds no
// interface, else its head and what `saveInstance` writes for the position's
// internal instance.
template <typename SaveInstance>
void SavePositions(ZelFileSaver* saver, InterfaceCombination* combination,
                   SaveInstance saveInstance) {
  const int count = combination->GetInterfaceCount();
  saver->SaveTaggedInt32(StreamTag("ICIC"), count);
  for (int p = 0; p < count; ++p) {
    Interface* iface = combination->GetInterface(p);
    if (iface == nullptr) {
      saver->SaveTag(StreamTag("ICNI"));
      continue;
    }
    SaveInterfaceHead(saver, iface);
    saveInstance(iface, combination->GetInternalInstanceNr(p));
  }
}

// A stored instance that no longer fits its interface is loaded as far as it
// fits; the message names the class it belongs to.
void WarnSavedDifferently(const char* className) {
  Report(Facility::kWarning,
         "Interface was saved differently then at loading time for class: ",
         className);
}

}  // namespace

void InterfaceCombinationImpl::SaveInterfaceComb(ZelFileSaver* saver) {
  if (saver == nullptr) return;
  saver->SaveTaggedGuid(StreamTag("ICID"), guid_);
  saver->SaveTaggedBool(StreamTag("ICPC"), isPrivate_);
  saver->SaveTaggedBlock(StreamTag("IIIN"), name_, sizeof(name_));
  SavePositions(saver, this, [saver](Interface* iface, int instanceNr) {
    iface->SaveInstance(saver, instanceNr, false);
  });
}

bool InterfaceCombinationImpl::LoadInterfaceComb(ZelFileLoader* loader,
                                                 Zel_ChannelGroup* group) {
  if (loader == nullptr) return false;
  // Making the internal instances copies values: the copies are charged to
  // the load, which they find running.
  const ZelLoadState::Reading reading(loader);
  ZelLoadState& load = loader->GetLoadState();
  const ZelLoadState::Outcome outcome(&load);
  // Without a stored GUID the fresh one of the constructor stays.
  GUID storedGuid = {};
  if (loader->ReadTaggedGuid(StreamTag("ICID"), &storedGuid)) {
    ClassDef def;
    def.classGuid = storedGuid;
    InterfaceCombination* clash =
        registry_ != nullptr ? registry_->FindInterfaceComb(&def) : nullptr;
    if (clash != nullptr && clash != this) {
      CoCreateGuid(&guid_);
      Report(
          Facility::kWarning,
          "The channel group was loaded with the same interface as an already "
          "loaded channelgroup");
    } else {
      guid_ = storedGuid;
    }
  }
  loader->ReadTaggedBool(StreamTag("ICPC"), &isPrivate_);
  loader->ReadTaggedText(StreamTag("IIIN"), name_, sizeof(name_));

  int count = interfaces_.GetItemCount();
  ReadEntryCount(loader, "ICIC", &count);
  for (int p = 0; p < count; ++p) {
    if (load.Stopped()) return false;
    const ListEntry entry = ReadListEntry(loader, "ICID", "ICNI");
    if (entry == ListEntry::kNeither) break;
    if (entry == ListEntry::kEmpty) continue;
    InterfaceDef def;
    loader->ReadBlock(&def, sizeof(def));
    if (IsZeroGuid(def.interfaceGuid)) continue;
    if (!AddInterface(&def, p)) {
      Report(Facility::kTrace, "Error interface not found!", name_);
      return false;
    }
    if (GetInternalInstanceNr(p) == -1 && load.Stopped()) {
      // The load could not afford the position's internal instance: the
      // position goes too, so that what the stopped load leaves saves as
      // data that loads back as itself.
      DropLoadedPosition(p);
      return false;
    }
    Interface* iface = GetInterface(p);
    if (iface == nullptr) {
      Report(Facility::kTrace, "Error interface not found!", name_);
      continue;
    }
    SignatureList signature(iface,
                            loader->GetInfoIfTag(StreamTag("ICSI"))
                                ? iface->LoadInterfaceSignature(loader, group)
                                : nullptr);
    iface->LoadInstance(loader, GetInternalInstanceNr(p), group,
                        signature.get());
  }
  return !outcome.Failed();
}

void InterfaceCombinationImpl::SaveInterfaceCombChannelData(
    ZelFileSaver* saver) {
  if (saver == nullptr) return;
  SavePositions(saver, this, [saver](Interface* iface, int instanceNr) {
    iface->SaveInstanceChannelData(saver, instanceNr);
  });
}

void InterfaceCombinationImpl::LoadInterfaceCombChannelData(
    ZelFileLoader* loader, Zel_ChannelGroup* group) {
  if (loader == nullptr) return;
  const ZelLoadState::Reading reading(loader);
  const ZelLoadState& load = loader->GetLoadState();
  int count = interfaces_.GetItemCount();
  ReadEntryCount(loader, "ICIC", &count);
  for (int p = 0; p < count; ++p) {
    if (load.Stopped()) return;
    Interface* iface = GetInterface(p);
    if (iface == nullptr) {
      // Where no interface stands only a marker is passed over; past the
      // last position nothing else can be read, so a damaged count does not
      // make every combination walk the whole data.
      if (!loader->GetInfoIfTag(StreamTag("ICNI")) &&
          p >= interfaces_.GetItemCount()) {
        break;
      }
      continue;
    }
    if (ReadListEntry(loader, "ICID", "ICNI") != ListEntry::kFilled) continue;
    InterfaceDef def;
    loader->ReadBlock(&def, sizeof(def));
    if (IsZeroGuid(def.interfaceGuid)) continue;
    SignatureList signature(iface,
                            loader->GetInfoIfTag(StreamTag("ICSI"))
                                ? iface->LoadInterfaceSignature(loader, group)
                                : nullptr);
    if (!iface->LoadInstanceChannelData(loader, GetInternalInstanceNr(p), group,
                                        signature.get())) {
      WarnSavedDifferently(name_);
    }
  }
}

void InterfaceCombinationImpl::SaveInstanceWithSignatures(ZelFileSaver* saver,
                                                          int instanceIndex) {
  SaveClassInstance(saver, instanceIndex, true);
}

bool InterfaceCombinationImpl::LoadInstanceWithSignatures(
    ZelFileLoader* loader, ClassInstance* classInstance,
    Zel_ChannelGroup* group) {
  return LoadClassInstance(loader, classInstance, group, true);
}

void InterfaceCombinationImpl::SaveInstance(ZelFileSaver* saver,
                                            int instanceIndex) {
  SaveClassInstance(saver, instanceIndex, false);
}

bool InterfaceCombinationImpl::LoadInstance(ZelFileLoader* loader,
                                            ClassInstance* classInstance,
                                            Zel_ChannelGroup* group) {
  return LoadClassInstance(loader, classInstance, group, false);
}

void InterfaceCombinationImpl::SaveClassInstance(ZelFileSaver* saver,
                                                 int instanceIndex,
                                                 bool withSignatures) {
  ClassInstanceInfo* record = GetRecord(instanceIndex);
  if (saver == nullptr || record == nullptr) return;
  if (record->skipSave_) {
    saver->SaveTag(StreamTag("ICNS"));
    return;
  }
  const int count = interfaces_.GetItemCount();
  saver->SaveTaggedInt32(StreamTag("ICIC"), count);
  // The interfaces are read in turn below; asking for all of them first
  // lets those reads overlap.
  for (int p = 0; p < count; ++p) Prefetch(GetInterface(p));
  for (int p = 0; p < count; ++p) {
    Interface* iface = GetInterface(p);
    if (iface == nullptr) {
      saver->SaveTag(StreamTag("ICNF"));
      continue;
    }
    saver->SaveTaggedGuid(StreamTag("ICTD"),
                          iface->GetInterfaceDef().interfaceGuid);
    if (withSignatures) {
      saver->SaveTag(StreamTag("ICSI"));
      iface->SaveInterfaceSignature(saver, false);
    }
    saver->SaveTag(StreamTag("ICIF"));
    const int instanceNr = record->GetInterfaceInstance(p);
    iface->SaveInstance(saver, instanceNr, false);
    iface->SaveInstanceChannelData(saver, instanceNr);
    saver->SaveTag(StreamTag("ENDI"));
  }
}

bool InterfaceCombinationImpl::LoadClassInstance(ZelFileLoader* loader,
                                                 ClassInstance* classInstance,
                                                 Zel_ChannelGroup* group,
                                                 bool withSignatures) {
  if (loader == nullptr || classInstance == nullptr) return false;
  const ZelLoadState::Reading reading(loader);
  const ZelLoadState& load = loader->GetLoadState();
  const ZelLoadState::Outcome outcome(&load);
  if (classInstance->GetInstanceNr(-1) == -1) return false;
  if (loader->GetInfoIfTag(StreamTag("ICNS"))) return false;
  if (registry_ == nullptr) return false;
  ClassInstanceEntry* entry =
      registry_->GetClassInstanceEntry(classInstance->GetInstanceNr(-1));
  if (entry == nullptr) return false;
  ClassInstanceInfo* record = GetRecord(entry->instanceIndex);
  if (record == nullptr) return false;

  int count = interfaces_.GetItemCount();
  ReadEntryCount(loader, "ICIC", &count);
  for (int p = 0; p < count; ++p) {
    if (load.Stopped()) return false;
    const ListEntry entry = ReadListEntry(loader, "ICTD", "ICNF");
    if (entry == ListEntry::kNeither) break;
    if (entry == ListEntry::kEmpty) continue;
    GUID storedGuid = {};
    loader->ReadGuid(&storedGuid);
    Interface* iface = GetInterface(p);
    if (iface == nullptr ||
        iface->GetInterfaceDef().interfaceGuid != storedGuid) {
      Report(Facility::kTrace,
             "Error interface not found! skipping instance load", name_);
      return false;
    }
    // An empty list loads every stored value without comparing members.
    SignatureList signature(
        iface, withSignatures && loader->GetInfoIfTag(StreamTag("ICSI"))
                   ? iface->LoadInterfaceSignature(loader, group)
                   : std::make_unique<Zel_List>().release());
    if (loader->GetInfoIfTag(StreamTag("ICIF"))) {
      const int instanceNr = record->GetInterfaceInstance(p);
      if (!iface->LoadInstance(loader, instanceNr, group, signature.get())) {
        WarnSavedDifferently(name_);
      }
      if (!iface->LoadInstanceChannelData(loader, instanceNr, group,
                                          signature.get())) {
        WarnSavedDifferently(name_);
      }
      loader->GetInfoIfTag(StreamTag("ENDI"));
    }
  }
  return !outcome.Failed();
}
