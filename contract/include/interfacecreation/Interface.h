// An interface: a type an author defines inside a channel group, a named,
// GUID-identified list of member slots. Besides its definition it keeps its
// instances (one InstanceInfo each) and the cache links registered with it.
//
// This header is the contract the host and other modules call: the virtual
// operations in their fixed slot order (0-based, no destructor slot), nothing
// else. The module's implementation derives from it; no one else does, and
// no one outside the module creates or destroys an interface.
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
#ifndef INTERFACECREATION_INTERFACE_H_
#define INTERFACECREATION_INTERFACE_H_

#include "interfacecreation/InterfaceCreationExport.h"
#include "interfacecreation/InterfaceDef.h"

class InterfaceCacheLink;
class InterfaceCreation;
class InterfaceMember;
class MemberInstance;
class Zel_ChannelGroup;
class Zel_List;
class ZelFileLoader;
class ZelFileSaver;
struct InstanceInfo;

// The owner id UpdateInstances takes for the instances of every owner, the
// templates (which no combination owns) included. No unique id is negative.
constexpr int kEveryOwner = -2;

class INTERFACECREATION_CONTRACT Interface {
 public:
  virtual void Initialize() = 0;                        // 0
  virtual void Release() = 0;                           // 1
  virtual void SaveInterface(ZelFileSaver* saver) = 0;  // 2
  // Reads a definition into this interface. A slot that already holds a
  // member is not loaded into (instances, caches and links rely on it): the
  // stored member is read and dropped, with "Member slot already in use:
  // stored member passed over" and the slot number; a stored empty slot
  // leaves such a member in place. An interface that a combination holds
  // keeps its GUID ("Interface held by a combination keeps its GUID").
  virtual void LoadInterface(ZelFileLoader* loader,  // 3
                             Zel_ChannelGroup* group) = 0;
  virtual void SaveInstance(ZelFileSaver* saver,  // 4
                            int interfaceInstanceNr, bool skipFunctions) = 0;
  virtual bool LoadInstance(ZelFileLoader* loader,  // 5
                            int interfaceInstanceNr, Zel_ChannelGroup* group,
                            Zel_List* signature) = 0;
  virtual void SaveInterfaceChannelData(ZelFileSaver* saver) = 0;  // 6
  virtual void LoadInterfaceChannelData(ZelFileLoader* loader,     // 7
                                        Zel_ChannelGroup* group) = 0;
  virtual void SaveInstanceChannelData(ZelFileSaver* saver,  // 8
                                       int interfaceInstanceNr) = 0;
  virtual bool LoadInstanceChannelData(ZelFileLoader* loader,  // 9
                                       int interfaceInstanceNr,
                                       Zel_ChannelGroup* group,
                                       Zel_List* signature) = 0;
  virtual void SaveInterfaceSignature(ZelFileSaver* saver,  // 10
                                      bool skipFunctions) = 0;
  // A new list the caller owns and gives back with ReleaseSignature.
  virtual Zel_List* LoadInterfaceSignature(ZelFileLoader* loader,  // 11
                                           Zel_ChannelGroup* group) = 0;
  virtual int GetUniqueId() = 0;                         // 12
  virtual char* GetName() = 0;                           // 13
  virtual void SetName(const char* name) = 0;            // 14
  virtual int GetMemberCount() = 0;                      // 15
  virtual InterfaceMember* GetMember(int memberNr) = 0;  // 16
  // Adds a member of the item type (ItemTypes.h) in the next free slot; its
  // number is GetMemberIndexNr(). Instances that exist already get no value
  // for it: their lookups and cache links answer null for the member until
  // UpdateInstances(memberNr, kEveryOwner) (or UpdateInstance per instance)
  // gives them one. Added to an interface with instances, it says so on the
  // engine's trace facility, once.
  virtual InterfaceMember* AddNewMember(int itemType) = 0;  // 17
  // Makes an instance. ownerId is the unique id of the combination the
  // instance is made for, or kNoOwner (InstanceInfo.h) for one no
  // combination owns (a combination's template); an owned instance copies or
  // shares its values from the template instance templateInstanceNr, which
  // must exist. classInstanceNr is the registry's number of the class
  // instance (-1 for none), the key of the member caches. Answers the
  // interface instance number, or -1.
  virtual int GetNewInstance(int ownerId, int templateInstanceNr,  // 18
                             int classInstanceNr) = 0;
  virtual MemberInstance* GetInstanceInterfaceMember(  // 19
      int interfaceInstanceNr, int memberNr) = 0;
  virtual int GetMemberNrType(int memberNr) = 0;                  // 20
  virtual void RemoveInstance(int interfaceInstanceNr) = 0;       // 21
  virtual void AddItemInstanceToInstanceInfo(InstanceInfo* info,  // 22
                                             int memberNr) = 0;
  virtual void RemoveItem(int memberNr) = 0;  // 23
  // Makes the member's value anew (from its present definition and, for an
  // owned instance, from its template) in every instance whose owner is
  // ownerId, a combination's unique id; kEveryOwner selects every instance,
  // the templates included. A combination's own UpdateInstances passes its id,
  // which leaves its template as it is. One UpdateInstance per instance, in
  // number order, but for a template numbered after an instance made from
  // it: the template goes first, since the instance copies from it.
  virtual void UpdateInstances(int memberNr, int ownerId) = 0;             // 24
  virtual void UpdateInstance(int interfaceInstanceNr, int memberNr) = 0;  // 25
  virtual void CreateCacheLink(InterfaceCacheLink* link,                   // 26
                               int memberNr) = 0;                          // 26
  virtual void ReleaseCacheLink(InterfaceCacheLink* link) = 0;             // 27
  virtual void ReleaseMemberInstanceInfo(InstanceInfo* info,               // 28
                                         int memberNr) = 0;
  virtual InterfaceDef GetInterfaceDef() = 0;       // 29
  virtual void SetInterfaceCreationGuid(GUID guid,  // 30
                                        InterfaceCreation* owner) = 0;
  virtual void SetInterfaceIsPrivate(bool isPrivate) = 0;     // 31
  virtual bool GetInterfaceIsPrivate() = 0;                   // 32
  virtual void DoDependencyInit(Zel_List* dependencies) = 0;  // 33
  virtual InterfaceCreation* GetInterfaceCreation() = 0;      // 34
  virtual void ReleaseSignature(Zel_List* signature) = 0;     // 35

 protected:
  Interface() = default;
  Interface(const Interface&) = delete;
  Interface& operator=(const Interface&) = delete;
  ~Interface() = default;
};

#endif  // INTERFACECREATION_INTERFACE_H_
