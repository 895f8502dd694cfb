// One member of an interface: a named slot whose item type fixes its class
// type (which kind of value object it has) and environment type (how the
// interface's instances share that object). The member owns its internal
// instance (its default value object, and for shared members the one value
// all instances use) and its cache manager.
//
// Members belong to their interface, which makes and destroys them; members
// of a signature list belong to that list and have no interface. Members are
// not copied: a copy would share, and destroy twice, what the member owns.
//
// Saved forms (docs/module-format.md shows them in context):
//   signature  "IIPM" 1, "IIIT" 4, "IIET" 4, "IICT" 4, "IIIN" 79 (the first
//              79 bytes of the name), "IIIS", then the internal instance's
//              signature form
//   data       the internal instance's data form
//   channel    for a channel member, its internal instance's channel data
#ifndef INTERFACECREATION_INTERFACEMEMBER_H_
#define INTERFACECREATION_INTERFACEMEMBER_H_

#include <stdint.h>

#include "interfacecreation/InterfaceCreationExport.h"

class Interface;
class InterfaceMemberCacheManager;
class MemberInstance;
class Zel_ChannelGroup;
class ZelFileLoader;
class ZelFileSaver;

class INTERFACECREATION_API InterfaceMember {
 public:
  InterfaceMember();
  InterfaceMember(const InterfaceMember&) = delete;
  InterfaceMember& operator=(const InterfaceMember&) = delete;
  // Destroys the cache manager, then the internal instance. Not virtual:
  // the virtual table is fixed. A class derived from the member (to replace
  // its factory, which SetClassType and LoadItemSig call through its slot)
  // is destroyed through its own type; the module makes members of this
  // class only.
  ~InterfaceMember();

  virtual int GetItemType();               // 0
  virtual void SetItemType(int itemType);  // 1
  virtual int GetEnvType();                // 2
  virtual void SetEnvType(int envType);    // 3
  virtual int GetClassType();              // 4
  // Sets the class type and replaces the internal instance by a fresh one,
  // made with the channel group of the owning channel; without a group the
  // member has none and "error can't create class no channelgroup source!"
  // goes to the engine's error messages. The interface's instances keep
  // their entries for the member until it updates them; Interface.h says
  // what callers may not do in between. The member's cache is emptied.
  virtual void SetClassType(int classType);            // 5
  virtual char* GetName();                             // 6
  virtual void SetName(const char* name);              // 7
  virtual void SetInterfacePointer(Interface* iface);  // 8
  virtual Interface* GetInterfacePointer();            // 9
  virtual void SetMemberIndexNr(int memberIndexNr);    // 10
  virtual int GetMemberIndexNr();                      // 11
  // A new value object of the class type with default contents, owned by
  // the caller; null outside 0 to 5. The member's fields are not touched.
  virtual MemberInstance* CreateInstanceFromClassType(  // 12
      int classType, Zel_ChannelGroup* group);
  virtual MemberInstance* GetInternalInstance();                 // 13
  virtual InterfaceMemberCacheManager* GetMemberCacheManager();  // 14
  virtual bool GetIsMemberPrivate();                             // 15
  virtual void SetIsMemberPrivate(bool isPrivate);               // 16

  // Persistence.
  void SaveItemSig(ZelFileSaver* saver);
  void LoadItemSig(ZelFileLoader* loader, Zel_ChannelGroup* group);
  void SaveItemData(ZelFileSaver* saver);
  void LoadItemData(ZelFileLoader* loader, Zel_ChannelGroup* group);
  void SaveChannelData(ZelFileSaver* saver);
  void LoadChannelData(ZelFileLoader* loader, Zel_ChannelGroup* group);

 private:
  MemberInstance* internalInstance_;
  InterfaceMemberCacheManager* cacheManager_;
  Interface* interface_;
  int32_t memberIndexNr_;
  int32_t itemType_;
  int32_t envType_;
  int32_t classType_;
  char name_[80];
  bool isMemberPrivate_;
};

#endif  // INTERFACECREATION_INTERFACEMEMBER_H_
