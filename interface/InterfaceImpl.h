// The module's interface: the fields and helpers behind the Interface
// contract (interfacecreation/Interface.h, which documents every
// operation). Made and destroyed only by the owning InterfaceCreation
// channel, through this type; its destructor takes the interface out of
// every combination that holds it. Its operations call one another through
// their slots, so that a class derived from it sees those calls; the
// destructor calls Release directly.
#ifndef INTERFACECREATION_INTERFACE_INTERFACEIMPL_H_
#define INTERFACECREATION_INTERFACE_INTERFACEIMPL_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "brindle/Platform.h"
#include "brindle/Zel_List.h"
#include "interface/RecordTemplate.h"
#include "interface/SlotSource.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCreationExport.h"
#include "interfacecreation/InterfaceDef.h"
#include "members/MemberInstancePool.h"

class InterfaceRegistry;
class InstanceSharing;
class InterfaceMemberCacheManager;
class MemberInstance;

class INTERFACECREATION_API InterfaceImpl : public Interface {
 public:
  InterfaceImpl();
  InterfaceImpl(const InterfaceImpl&) = delete;
  InterfaceImpl& operator=(const InterfaceImpl&) = delete;
  // Runs Release.
  ~InterfaceImpl();

  void Initialize() override;
  void Release() override;
  void SaveInterface(ZelFileSaver* saver) override;
  void LoadInterface(ZelFileLoader* loader, Zel_ChannelGroup* group) override;
  void SaveInstance(ZelFileSaver* saver, int interfaceInstanceNr,
                    bool skipFunctions) override;
  bool LoadInstance(ZelFileLoader* loader, int interfaceInstanceNr,
                    Zel_ChannelGroup* group, Zel_List* signature) override;
  void SaveInterfaceChannelData(ZelFileSaver* saver) override;
  void LoadInterfaceChannelData(ZelFileLoader* loader,
                                Zel_ChannelGroup* group) override;
  void SaveInstanceChannelData(ZelFileSaver* saver,
                               int interfaceInstanceNr) override;
  bool LoadInstanceChannelData(ZelFileLoader* loader, int interfaceInstanceNr,
                               Zel_ChannelGroup* group,
                               Zel_List* signature) override;
  void SaveInterfaceSignature(ZelFileSaver* saver, bool skipFunctions) override;
  Zel_List* LoadInterfaceSignature(ZelFileLoader* loader,
                                   Zel_ChannelGroup* group) override;
  int GetUniqueId() override;
  char* GetName() override;
  void SetName(const char* name) override;
  int GetMemberCount() override;
  InterfaceMember* GetMember(int memberNr) override;
  InterfaceMember* AddNewMember(int itemType) override;
  int GetNewInstance(int ownerId, int templateInstanceNr,
                     int classInstanceNr) override;
  MemberInstance* GetInstanceInterfaceMember(int interfaceInstanceNr,
                                             int memberNr) override;
  int GetMemberNrType(int memberNr) override;
  void RemoveInstance(int interfaceInstanceNr) override;
  void AddItemInstanceToInstanceInfo(InstanceInfo* info, int memberNr) override;
  void RemoveItem(int memberNr) override;
  void UpdateInstances(int memberNr, int ownerId) override;
  void UpdateInstance(int interfaceInstanceNr, int memberNr) override;
  void CreateCacheLink(InterfaceCacheLink* link, int memberNr) override;
  void ReleaseCacheLink(InterfaceCacheLink* link) override;
  void ReleaseMemberInstanceInfo(InstanceInfo* info, int memberNr) override;
  InterfaceDef GetInterfaceDef() override;
  void SetInterfaceCreationGuid(GUID guid, InterfaceCreation* owner) override;
  void SetInterfaceIsPrivate(bool isPrivate) override;
  bool GetInterfaceIsPrivate() override;
  void DoDependencyInit(Zel_List* dependencies) override;
  InterfaceCreation* GetInterfaceCreation() override;
  void ReleaseSignature(Zel_List* signature) override;

 private:
  // What instances read of a member, kept in one array for all members.
  struct MemberView {
    InterfaceMember* member;  // null for an empty slot
    MemberInstance* internalInstance;
    InterfaceMemberCacheManager* cache;
    int envType;
    int classType;
  };
  // The view of the member in the slot; null outside the member list. Read
  // again from the members whenever any member changed since
  // (interface/MemberChanges.h).
  const MemberView* ViewOf(int memberNr);
  // Reads every member's view anew: ViewOf's work once a member changed,
  // out of line so that a view that is current costs ViewOf no more.
  __attribute__((noinline)) void ReadMemberViews(int count);
  // Every slot's class type (-1 for an empty slot), from the same reading
  // as the views: one short array for the loops that ask it of each slot.
  const int32_t* ClassTypes();
  // True when the slot's view and class type are what the member in the
  // slot answers now (the debug builds' check of every view handed out).
  bool ViewMatchesMember(int memberNr);

  InstanceInfo* GetInstanceInfo(int interfaceInstanceNr);
  // Where the record's slot gets its object from (the member's environment
  // type and, for an owned record, its template decide); changes nothing.
  SlotSource ChooseSlotSource(const InstanceInfo& info, int memberNr);
  // Gives the record's slot what the source says, making the copy it owns;
  // an object the record owned there before is let go.
  void InstallSlotObject(InstanceInfo* info, int memberNr,
                         const SlotSource& source);
  // Fills a new record made for an owner from its template, which exists:
  // both lists copied from the template's RecordTemplate, then the copies.
  void FillFromTemplate(InstanceInfo* info);
  // The RecordTemplate of the template record, made anew when the members
  // or a record's entries changed since it was made.
  const RecordTemplate& TemplateOf(int templateInstanceNr);
  // True when at least one instance record exists.
  bool HasInstances();
  // What a new instance record costs a load, with the copies it makes.
  uint64_t RecordCost();
  // The number of entries an instance's saved data holds.
  int SavedEntryCount(InstanceInfo* info);
  void ForgetCachedValue(int memberNr, int classInstanceNr);
  // The pool the records' copies come from: the one the channel's
  // interfaces share, taken on the first copy (an interface without a
  // channel has one of its own), and kept for life, as its copies must.
  MemberInstancePool* CopyPool();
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
  std::vector<MemberView> memberViews_;
  std::vector<int32_t> memberClassTypes_;
  uint64_t memberViewsAt_ = ~uint64_t{0};
  // Counts every change of an entry of a record (an object installed or let
  // go, a record removed), which the record templates are checked against.
  uint64_t recordChanges_ = 0;
  // The templates of the template records last made from, one each.
  std::vector<RecordTemplate> recordTemplates_;
  // Nonzero while a record is filled from one of them: a clone may make
  // another record of this interface (a channel that makes class instances
  // as it loads), which then goes slot by slot and leaves them as they are.
  int templateFills_ = 0;
  // Room for the copies the records own, shared with the other interfaces
  // of the channel (MemberInstancePool.h); let go after the records.
  std::shared_ptr<MemberInstancePool> copies_;
};

#endif  // INTERFACECREATION_INTERFACE_INTERFACEIMPL_H_
