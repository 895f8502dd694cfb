#include "core/CombinationDirectory.h"

#include <cassert>
#include <unordered_map>
#include <unordered_set>

#include "brindle/Invariant.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"

namespace {

using Holders =
    std::unordered_map<Interface*, std::unordered_set<InterfaceCombination*>>;

// Exists only while some interface is held, so that nothing of it outlives
// the module's objects (the module may be unloaded after them).
Holders* holders = nullptr;

}  // namespace

namespace {

// Whether some position of the combination holds the interface: what the
// directory's note of a holder stands for.
[[maybe_unused]] bool HoldsAtAPosition(InterfaceCombination* combination,
                                       Interface* iface) {
  for (int p = 0; p < combination->GetInterfaceCount(); ++p) {
    if (combination->GetInterface(p) == iface) return true;
  }
  return false;
}

bool IsHeldBy(Interface* iface, InterfaceCombination* combination) {
  if (holders == nullptr) return false;
  auto entry = holders->find(iface);
  return entry != holders->end() && entry->second.count(combination) != 0;
}

// Drops the interface's entry once it holds no combination, and the whole
// directory once it is empty.
void DropIfEmpty(Holders::iterator entry) {
  if (!entry->second.empty()) return;
  holders->erase(entry);
  if (holders->empty()) {
    delete holders;
    holders = nullptr;
  }
}

}  // namespace

void CombinationDirectory::AddHolder(Interface* iface,
                                     InterfaceCombination* combination) {
  if (holders == nullptr) holders = new Holders();
  Holders::iterator entry = holders->end();
  try {
    entry = holders->try_emplace(iface).first;
    // A combination holds an interface in one position at a time.
    [[maybe_unused]] const bool added =
        entry->second.insert(combination).second;
    assert(added);
  } catch (...) {
    if (entry != holders->end()) {
      DropIfEmpty(entry);
    } else if (holders->empty()) {
      delete holders;
      holders = nullptr;
    }
    throw;
  }
}

void CombinationDirectory::RemoveHolder(Interface* iface,
                                        InterfaceCombination* combination) {
  // Only a combination that noted itself as a holder lets a position go.
  if (BRINDLE_NEVER(holders == nullptr)) return;
  auto entry = holders->find(iface);
  if (BRINDLE_NEVER(entry == holders->end())) return;
  if (BRINDLE_NEVER(entry->second.erase(combination) == 0)) return;
  DropIfEmpty(entry);
}

bool CombinationDirectory::IsHeld(Interface* iface) {
  return holders != nullptr && holders->count(iface) != 0;
}

void CombinationDirectory::ReleaseInterface(Interface* iface) {
  InterfaceDef def = iface->GetInterfaceDef();
  while (holders != nullptr) {
    auto entry = holders->find(iface);
    if (entry == holders->end()) return;
    InterfaceCombination* holder = *entry->second.begin();
    BRINDLE_INDEX_CHECK(HoldsAtAPosition(holder, iface));
    holder->RemoveInterface(&def);
    // RemoveInterface has let go of the position, and with it its note as
    // a holder (an interface a combination holds keeps its GUID). Should it
    // not have, the note goes here, so that the walk ends.
    if (BRINDLE_NEVER(IsHeldBy(iface, holder))) RemoveHolder(iface, holder);
  }
}
