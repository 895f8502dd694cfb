// The cache of one interface member: its value object for each class
// instance, by class instance number. Made and owned by the member; the
// value objects belong to the interface instances that hold them. After the
// first lookup of a class instance, GetItem is one list access. The member's
// interface invalidates an entry whenever it releases or replaces the value.
#ifndef INTERFACECREATION_INTERFACEMEMBERCACHEMANAGER_H_
#define INTERFACECREATION_INTERFACEMEMBERCACHEMANAGER_H_

#include "brindle/Zel_List.h"
#include "interfacecreation/InterfaceCreationExport.h"

class InterfaceMember;
class InterfaceRegistry;
class MemberInstance;

class INTERFACECREATION_API InterfaceMemberCacheManager {
 public:
  InterfaceMemberCacheManager();
  InterfaceMemberCacheManager(const InterfaceMemberCacheManager& other);
  InterfaceMemberCacheManager& operator=(
      const InterfaceMemberCacheManager& other);
  ~InterfaceMemberCacheManager();

  void SetInterfaceMember(InterfaceMember* member);
  InterfaceMember* GetInterfaceMember() const { return interfaceMember_; }

  // The member's value object for the class instance, from the cache or
  // found the long way and cached; null when there is none.
  MemberInstance* GetItem(int classType, int instanceNr);
  // What the cache holds for the class instance, or null: GetItem's first
  // step, inline.
  MemberInstance* GetCachedItem(int instanceNr) const {
    return static_cast<MemberInstance*>(items_.GetItem(instanceNr));
  }
  // The same lookup through the registry and the combination, uncached.
  MemberInstance* GetItemTheLongWay(int classType, int instanceNr);
  // The member's own value object when its class type is `classType`.
  MemberInstance* GetItemInternalItem(int classType);
  void InvalidateItem(int instanceNr);
  // Forgets every cached entry; no value object is destroyed.
  void ResetItems();

 private:
  InterfaceMember* interfaceMember_;
  Zel_List items_;
  InterfaceRegistry* registry_;
};

#endif  // INTERFACECREATION_INTERFACEMEMBERCACHEMANAGER_H_
