// An interface: a type an author defines inside a channel group, a named,
// GUID-identified list of member slots. Besides its definition it keeps its
// instances (one InstanceInfo each) and the cache links registered with it.
//
// Ownership: the owning InterfaceCreation channel creates and destroys the
// interface; the interface owns its members, its instance records and the
// value objects those records own. It does not own the cache links.
// Numbers never shift: a removed member, instance or link leaves a null
// entry. Interfaces are not copied (a copy would share, and destroy twice,
// the members and instances of its source).
//
// Calling order: construct, Initialize (registers it), SetInterfaceCreation-
// Guid (gives it its owner); only then can members get value objects.
//
// Between a change of a member's class type (InterfaceMember::SetClassType)
// and UpdateInstance/UpdateInstances for that member, shared entries of the
// member in the instances refer to the destroyed old value object: in
// between, callers must not read those entries (GetInstanceInterfaceMember,
// the combination's lookup, a cache link of the member), load instances or
// instance channel data into them, or make instances from a template whose
// entry is such a one. The change empties the member's cache, so no cached
// value outlives the old object. After SetEnvType, entries made under the
// old environment type stay as they were until the update.
//
// An object a record owns is destroyed only through ReleaseMemberInstance-
// Info (or when AddItemInstanceToInstanceInfo replaces it); records that
// share it through their template lose their entry for it at that moment
// (null until they are updated), so no entry outlives its object.
#ifndef INTERFACECREATION_INTERFACE_INTERFACE_H_
#define INTERFACECREATION_INTERFACE_INTERFACE_H_

#include <cstdint>

#include "channel/InterfaceCreationExport.h"
#include "host/Platform.h"
#include "host/Zel_List.h"
#include "interface/InterfaceDef.h"

class InterfaceCacheLink;
class InterfaceCreation;
class InterfaceMember;
class InterfaceRegistry;
class InstanceSharing;
class MemberInstance;
class Zel_ChannelGroup;
class ZelFileLoader;
class ZelFileSaver;
struct InstanceInfo;

class INTERFACECREATION_API Interface {
 public:
  Interface();
  Interface(const Interface&) = delete;
  Interface& operator=(const Interface&) = delete;
  // Runs Release.
  ~Interface();

  virtual void Initialize();                        // 1
  virtual void Release();                           // 2
  virtual void SaveInterface(ZelFileSaver* saver);  // 3
  // Reads a definition into this interface. A slot that already holds a
  // member is not loaded into (instances, caches and links rely on it): the
  // stored member is read and dropped, with "Member slot already in use:
  // stored member passed over" and the slot number; a stored empty slot
  // leaves such a member in place. An interface that a combination holds
  // keeps its GUID ("Interface held by a combination keeps its GUID").
  virtual void LoadInterface(ZelFileLoader* loader,  // 4
                             Zel_ChannelGroup* group);
  virtual void SaveInstance(ZelFileSaver* saver,  // 5
                            int interfaceInstanceNr, bool skipFunctions);
  virtual bool LoadInstance(ZelFileLoader* loader,  // 6
                            int interfaceInstanceNr, Zel_ChannelGroup* group,
                            Zel_List* signature);
  virtual void SaveInterfaceChannelData(ZelFileSaver* saver);   // 7
  virtual void LoadInterfaceChannelData(ZelFileLoader* loader,  // 8
                                        Zel_ChannelGroup* group);
  virtual void SaveInstanceChannelData(ZelFileSaver* saver,  // 9
                                       int interfaceInstanceNr);
  virtual bool LoadInstanceChannelData(ZelFileLoader* loader,  // 10
                                       int interfaceInstanceNr,
                                       Zel_ChannelGroup* group,
                                       Zel_List* signature);
  virtual void SaveInterfaceSignature(ZelFileSaver* saver,  // 11
                                      bool skipFunctions);
  // A new list the caller owns and gives back with ReleaseSignature.
  virtual Zel_List* LoadInterfaceSignature(ZelFileLoader* loader,  // 12
                                           Zel_ChannelGroup* group);
  virtual int GetUniqueId();                                       // 13
  virtual char* GetName();                                         // 14
  virtual void SetName(const char* name);                          // 15
  virtual int GetMemberCount();                                    // 16
  virtual InterfaceMember* GetMember(int memberNr);                // 17
  virtual InterfaceMember* AddNewMember(int itemType);             // 18
  virtual int GetNewInstance(int ownerId, int templateInstanceNr,  // 19
                             int classInstanceNr);
  virtual MemberInstance* GetInstanceInterfaceMember(  // 20
      int interfaceInstanceNr, int memberNr);
  virtual int GetMemberNrType(int memberNr);                      // 21
  virtual void RemoveInstance(int interfaceInstanceNr);           // 22
  virtual void AddItemInstanceToInstanceInfo(InstanceInfo* info,  // 23
                                             int memberNr);
  virtual void RemoveItem(int memberNr);                                 // 24
  virtual void UpdateInstances(int memberNr, int ownerId);               // 25
  virtual void UpdateInstance(int interfaceInstanceNr, int memberNr);    // 26
  virtual void CreateCacheLink(InterfaceCacheLink* link, int memberNr);  // 27
  virtual void ReleaseCacheLink(InterfaceCacheLink* link);               // 28
  virtual void ReleaseMemberInstanceInfo(InstanceInfo* info,             // 29
                                         int memberNr);
  virtual InterfaceDef GetInterfaceDef();           // 30
  virtual void SetInterfaceCreationGuid(GUID guid,  // 31
                                        InterfaceCreation* owner);
  virtual void SetInterfaceIsPrivate(bool isPrivate);     // 32
  virtual bool GetInterfaceIsPrivate();                   // 33
  virtual void DoDependencyInit(Zel_List* dependencies);  // 34
  virtual InterfaceCreation* GetInterfaceCreation();      // 35
  virtual void ReleaseSignature(Zel_List* signature);     // 36

 private:
  InstanceInfo* GetInstanceInfo(int interfaceInstanceNr);
  void ForgetCachedValue(int memberNr, int classInstanceNr);
  // Destroys the object the record owns for the member and clears the
  // entries of records that share it through their template.
  void DestroyOwnedObject(InstanceInfo* info, int memberNr);

  int32_t uniqueId_;
  char name_[80];
  InterfaceRegistry* registry_;
  InterfaceCreation* interfaceCreation_;
  Zel_List members_;
  Zel_List instances_;
  Zel_List cacheLinks_;
  GUID guid_;
  GUID interfaceCreationGuid_;
  bool isPrivate_;
  // Which records were made from which template record (module-internal;
  // owned).
  InstanceSharing* sharing_;
};

#endif  // INTERFACECREATION_INTERFACE_INTERFACE_H_
