// Which combinations hold each interface. A combination may hold interfaces
// of other channels and channel groups, which can be destroyed before it; an
// interface that goes away is first taken out of every combination that
// still holds it, so that no combination is left pointing at it. Lookups
// are by interface, so a destruction costs only the holders of its own
// interface.
//
// Module-internal. InterfaceCombination notes a holder when it takes an
// interface into a position and drops it when it lets the position go;
// ~InterfaceImpl calls ReleaseInterface.
#ifndef INTERFACECREATION_CORE_COMBINATIONDIRECTORY_H_
#define INTERFACECREATION_CORE_COMBINATIONDIRECTORY_H_

class Interface;
class InterfaceCombination;

class CombinationDirectory {
 public:
  static void AddHolder(Interface* iface, InterfaceCombination* combination);
  static void RemoveHolder(Interface* iface, InterfaceCombination* combination);
  static bool IsHeld(Interface* iface);
  // Takes the interface out of every combination holding it (their
  // RemoveInterface). What that destroys may end other holders; each is
  // asked while it still holds the interface.
  static void ReleaseInterface(Interface* iface);
};

#endif  // INTERFACECREATION_CORE_COMBINATIONDIRECTORY_H_
