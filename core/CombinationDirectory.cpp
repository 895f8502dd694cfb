#include "core/CombinationDirectory.h"

#include <unordered_map>
#include <unordered_set>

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
    entry->second.insert(combination);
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
  if (holders == nullptr) return;
  auto entry = holders->find(iface);
  if (entry == holders->end()) return;
  entry->second.erase(combination);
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
    holder->RemoveInterface(&def);
    // RemoveInterface has let go of the position; this only makes sure the
    // walk ends whatever the holder did.
    RemoveHolder(iface, holder);
  }
}
