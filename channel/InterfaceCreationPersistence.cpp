// The channel's stream: after the base channel data, its GUID, then a first
// pass with every interface and combination definition and a second pass
// with their channel data, so that every definition (and every channel the
// data refers to) exists before any channel data is read. Layout in
// docs/module-format.md.
#include <cstdint>
#include <memory>

#include "brindle/InterfaceRegistry.h"
#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"
#include "brindle/ZelLoadState.h"
#include "brindle/Zel_ChannelGroup.h"
#include "combination/InterfaceCombinationImpl.h"
#include "core/ExactDelete.h"
#include "core/ModuleServices.h"
#include "core/StreamLists.h"
#include "interface/InterfaceImpl.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"

bool InterfaceCreation::SaveChannel(ZelFileSaver& saver) {
  if (!Zel_Channel::SaveChannel(saver)) return false;
  saver.SaveTaggedGuid(StreamTag("INID"), interfaceCreationGuid_);

  // Definitions first, so that a loader has every interface and combination
  // before it reads any channel data.
  saver.SaveTaggedInt32(StreamTag("ICIC"), interfaces_.GetItemCount());
  SaveListEntries<Interface>(
      &saver, interfaces_, "ICIT", "ICNO",
      [&saver](Interface* iface) { iface->SaveInterface(&saver); });
  saver.SaveTaggedInt32(StreamTag("ICCC"), combinations_.GetItemCount());
  SaveListEntries<InterfaceCombination>(
      &saver, combinations_, "ICI2", "ICN2",
      [&saver](InterfaceCombination* combination) {
        combination->SaveInterfaceComb(&saver);
      });

  saver.SaveTaggedInt32(StreamTag("ICI2"), interfaces_.GetItemCount());
  SaveListEntries<Interface>(
      &saver, interfaces_, "ICIT", "ICNO",
      [&saver](Interface* iface) { iface->SaveInterfaceChannelData(&saver); });
  SaveListEntries<InterfaceCombination>(
      &saver, combinations_, "ICI2", "ICN2",
      [&saver](InterfaceCombination* combination) {
        combination->SaveInterfaceCombChannelData(&saver);
      });
  isDirty_ = false;
  return true;
}

namespace {

// What an interface and a combination made for a load cost once loaded,
// charged to the load: the object with what it allocates at once, its
// entries in the registry's and the module's indexes and its position in
// the channel's list, rounded up.
constexpr uint64_t kInterfaceCost = sizeof(InterfaceImpl) + 256;
constexpr uint64_t kCombinationCost = sizeof(InterfaceCombinationImpl) + 384;

// Creates an interface or combination (Entry, the module's implementation of
// the Contract the list holds) as the loader does and hands it to its
// position before anything of it is read.
template <typename Contract, typename Entry>
Contract* CreateAt(Zel_List* list, int position, const GUID& channelGuid,
                   InterfaceCreation* channel) {
  ExactPtr<Entry> entry = MakeExact<Entry>();
  entry->Initialize();
  entry->SetInterfaceCreationGuid(channelGuid, channel);
  Contract* contract = entry.get();
  list->SetItem(contract, position);
  entry.release();
  return contract;
}

}  // namespace

bool InterfaceCreation::LoadChannel(ZelFileLoader& loader,
                                    Zel_ChannelGroup* group) {
  // InterfaceCreation channels load inside each other when one is held in a
  // channel member of another (directly, or in the copy a clone loads); the
  // load counts the levels, so that no file nests them deeper than the stack
  // allows.
  const ZelLoadState::Reading reading(&loader);
  ZelLoadState& load = loader.GetLoadState();
  const ZelLoadState::Level level(&load);
  if (load.GetDepth() > kMaxChannelNesting) {
    load.ReportDamage(loader, "channels nested within the limit",
                      "InterfaceCreation channels nested too deep: the "
                      "innermost is not loaded");
    return false;
  }
  const ZelLoadState::Outcome outcome(&load);
  if (!Zel_Channel::LoadChannel(loader, group)) return false;
  // Loading stores every entry at its saved position: whatever the channel
  // held before would be overwritten without being destroyed.
  DestroyContents();
  loader.ReadTaggedGuid(StreamTag("INID"), &interfaceCreationGuid_);

  int interfaceCount = 0;
  int combinationCount = 0;
  if (!LoadInterfaceDefinitions(loader, group, &interfaceCount) ||
      !LoadCombinationDefinitions(loader, group, &combinationCount) ||
      !LoadInterfacesChannelData(loader, group, interfaceCount) ||
      !LoadCombinationsChannelData(loader, group, combinationCount)) {
    return false;
  }
  return !outcome.Failed();
}

bool InterfaceCreation::LoadInterfaceDefinitions(ZelFileLoader& loader,
                                                 Zel_ChannelGroup* group,
                                                 int* interfaceCount) {
  ZelLoadState& load = loader.GetLoadState();
  ReadEntryCount(&loader, "ICIC", interfaceCount);
  for (int i = 0; i < *interfaceCount; ++i) {
    if (load.Stopped()) return false;
    switch (ReadListEntry(&loader, "ICIT", "ICNO")) {
      case ListEntry::kFilled:
        if (!load.Charge(kInterfaceCost)) return false;
        CreateAt<Interface, InterfaceImpl>(&interfaces_, i,
                                           interfaceCreationGuid_, this)
            ->LoadInterface(&loader, group);
        break;
      case ListEntry::kEmpty:
        break;
      case ListEntry::kNeither:
        // Said for every such position: each meets the same bytes.
        load.ReportDamage(loader, "an interface entry (ICIT or ICNO)",
                          "ERROR LoadInterface", loader.GetBuffer());
        break;
    }
  }
  return true;
}

bool InterfaceCreation::LoadCombinationDefinitions(ZelFileLoader& loader,
                                                   Zel_ChannelGroup* group,
                                                   int* combinationCount) {
  ZelLoadState& load = loader.GetLoadState();
  ReadEntryCount(&loader, "ICCC", combinationCount);
  for (int j = 0; j < *combinationCount; ++j) {
    if (load.Stopped()) return false;
    // An entry that is neither a combination nor an empty position is
    // passed over silently.
    if (ReadListEntry(&loader, "ICI2", "ICN2") != ListEntry::kFilled) continue;
    if (!load.Charge(kCombinationCost)) return false;
    InterfaceCombination* combination =
        CreateAt<InterfaceCombination, InterfaceCombinationImpl>(
            &combinations_, j, interfaceCreationGuid_, this);
    if (group != nullptr && group->GetChannelGroupFileName() != nullptr &&
        registry_ != nullptr) {
      registry_->SetLoadingGroup(group->GetChannelGroupFileName(),
                                 group->GetUniqueGroupGuid());
    }
    if (!combination->LoadInterfaceComb(&loader, group)) return false;
  }
  return true;
}

bool InterfaceCreation::LoadInterfacesChannelData(ZelFileLoader& loader,
                                                  Zel_ChannelGroup* group,
                                                  int interfaceCount) {
  ZelLoadState& load = loader.GetLoadState();
  // The pass repeats the interface count; without it the count of the
  // definitions stands.
  ReadEntryCount(&loader, "ICI2", &interfaceCount);
  for (int i = 0; i < interfaceCount; ++i) {
    if (load.Stopped()) return false;
    Interface* iface = GetInterface(i);
    switch (ReadListEntry(&loader, "ICIT", "ICNO")) {
      case ListEntry::kFilled:
        // A damaged stream may mark a position whose definition is missing.
        if (iface == nullptr) {
          load.ReportDamage(loader, "channel data of a defined interface",
                            "ERROR LoadInterfaceChannelData", i);
          return false;
        }
        iface->LoadInterfaceChannelData(&loader, group);
        break;
      case ListEntry::kEmpty:
        break;
      case ListEntry::kNeither:
        load.ReportDamage(loader, "an interface's channel data (ICIT or ICNO)",
                          "ERROR LoadInterfaceChannelData", i);
        if (iface != nullptr) {
          Report(Facility::kError, "interfacename", iface->GetName());
        }
        return false;
    }
  }
  return true;
}

bool InterfaceCreation::LoadCombinationsChannelData(ZelFileLoader& loader,
                                                    Zel_ChannelGroup* group,
                                                    int combinationCount) {
  const ZelLoadState& load = loader.GetLoadState();
  for (int j = 0; j < combinationCount; ++j) {
    if (load.Stopped()) return false;
    if (ReadListEntry(&loader, "ICI2", "ICN2") != ListEntry::kFilled) continue;
    // A position whose definition is missing is passed over.
    InterfaceCombination* combination = GetInterfaceComb(j);
    if (combination != nullptr) {
      combination->LoadInterfaceCombChannelData(&loader, group);
    }
  }
  return true;
}
