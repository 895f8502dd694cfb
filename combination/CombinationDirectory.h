// Every live combination of the module. A combination may hold interfaces
// of other channels and channel groups, which can be destroyed before it;
// an interface that goes away is first taken out of every combination that
// still holds it, so that no combination is left pointing at it.
#ifndef INTERFACECREATION_COMBINATION_COMBINATIONDIRECTORY_H_
#define INTERFACECREATION_COMBINATION_COMBINATIONDIRECTORY_H_

class Interface;
class InterfaceCombination;

class CombinationDirectory {
 public:
  static void Add(InterfaceCombination* combination);
  static void Remove(InterfaceCombination* combination);
  // Calls RemoveInterface on every live combination holding the interface.
  static void ReleaseInterface(Interface* iface);
};

#endif  // INTERFACECREATION_COMBINATION_COMBINATIONDIRECTORY_H_
