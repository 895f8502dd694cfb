/*
 * Keeps one set of combination pointers, filled by Add and emptied by Remove, which
 * ReleaseInterface walks to find the holders of an interface.
 */
#include "combination/CombinationDirectory.h"

#include <unordered_set>

#include "combination/InterfaceCombination.h"
#include "interface/Interface.h"

namespace {

// Exists only while some combination lives, so that nothing of it outlives
// the module's objects (the module may be unloaded after them).
std::unordered_set<InterfaceCombination*>* liveCombinations = nullptr;

// Compares addresses, not GUIDs; an empty position reads as null and so matches no real interface.
bool Holds(InterfaceCombination* combination, Interface* iface) {
  for (int position = 0; position < combination->GetInterfaceCount();
       ++position) {
    if (combination->GetInterface(position) == iface) return true;
  }
  return false;
}

}  // namespace

void CombinationDirectory::Add(InterfaceCombination* combination) {
  if (liveCombinations == nullptr) {
    liveCombinations = new std::unordered_set<InterfaceCombination*>();
  }
  // A set ignores repeats, so one Remove undoes any number of Adds of the same combination.
  liveCombinations->insert(combination);
}

void CombinationDirectory::Remove(InterfaceCombination* combination) {
  if (liveCombinations == nullptr) return;
  liveCombinations->erase(combination);
  if (liveCombinations->empty()) {
    delete liveCombinations;
    liveCombinations = nullptr;
  }
}

void CombinationDirectory::ReleaseInterface(Interface* iface) {
  if (liveCombinations == nullptr) return;
  InterfaceDef def = iface->GetInterfaceDef();
  // RemoveInterface must not lead back to Add or Remove here: changing the set can invalidate the
  // loop's iterator.
  for (InterfaceCombination* combination : *liveCombinations) {
    if (Holds(combination, iface)) combination->RemoveInterface(&def);
  }
}
