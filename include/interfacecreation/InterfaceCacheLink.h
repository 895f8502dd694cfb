// A link another module keeps for one (interface, member) pair. On first use
// it attaches itself to that member's cache manager through the registry;
// afterwards it hands out the member's value for a class instance from the
// cache. The owner lets an attached link go with its interface's
// ReleaseCacheLink; a link destroyed while still attached lets go of itself,
// so that its interface never writes into a destroyed link.
//
// A copy starts detached (it attaches on its first use): two links cannot
// share one place in an interface's list of links.
#ifndef INTERFACECREATION_INTERFACECACHELINK_H_
#define INTERFACECREATION_INTERFACECACHELINK_H_

#include "interfacecreation/InterfaceCreationExport.h"
#include "interfacecreation/InterfaceDef.h"

class ClassInstance;
class InterfaceMemberCacheManager;
class InterfaceRegistry;
class MemberInstance;

class INTERFACECREATION_API InterfaceCacheLink final {
 public:
  InterfaceCacheLink();
  InterfaceCacheLink(const InterfaceCacheLink& other);
  InterfaceCacheLink& operator=(const InterfaceCacheLink& other);
  ~InterfaceCacheLink();

  // The member's value object for the class instance (its own value object
  // for a null class instance), or null.
  virtual MemberInstance* GetClassMemberInstance(  // 0
      int classType, ClassInstance* classInstance, InterfaceDef* def,
      int memberNr);
  virtual InterfaceMemberCacheManager* GetCacheManager();         // 1
  virtual void SetCacheManager(InterfaceMemberCacheManager* cm);  // 2
  virtual void SetMemberIndex(int memberIndex);                   // 3
  virtual int GetMemberIndex();                                   // 4
  virtual void SetIndex(int index);                               // 5
  virtual int GetIndex();                                         // 6

  // Takes the link out of its interface's list of links when it is attached
  // there (index not -1), then leaves it detached.
  void ReleaseFromInterface();

 private:
  // GetClassMemberInstance beyond a cached value: attaching, the member's
  // own value, a lookup the long way.
  MemberInstance* GetUncached(int classType, ClassInstance* classInstance,
                              InterfaceDef* def, int memberNr);

  InterfaceMemberCacheManager* cacheManager_;
  int memberIndex_;
  int index_;
  InterfaceRegistry* registry_;
};

#endif  // INTERFACECREATION_INTERFACECACHELINK_H_
