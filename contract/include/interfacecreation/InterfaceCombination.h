// A combination of interfaces: a class whose positions each hold one
// interface (found through the registry, possibly of another channel group)
// or nothing. For every interface it holds it keeps an internal instance of
// that interface (the template of its class instances); each class instance
// owns one instance of every interface at the positions.
//
// This header is the contract the host and other modules call: the virtual
// operations in their fixed slot order (0-based, no destructor slot), nothing
// else. The module's implementation derives from it; no one else does, and
// no one outside the module creates or destroys a combination.
//
// Ownership: the owning InterfaceCreation channel creates and destroys the
// combination. The combination owns its class-instance records, not its
// interfaces: an interface that is destroyed first takes itself out of every
// combination holding it (their RemoveInterface). Combinations are not
// copied.
//
// Saved forms (docs/module-format.md): the definition pass ("ICID" 16,
// "ICPC" 1, "IIIN" 79, "ICIC" 4, then per position "ICID" 32 with "ICSI",
// signature and internal instance, or "ICNI"), the channel-data pass, and
// single class instances for the modules that hold them.
#ifndef INTERFACECREATION_INTERFACECOMBINATION_H_
#define INTERFACECREATION_INTERFACECOMBINATION_H_

#include "interfacecreation/ClassDef.h"
#include "interfacecreation/InterfaceCreationExport.h"
#include "interfacecreation/InterfaceDef.h"

class ClassInstance;
class Interface;
class InterfaceCreation;
class MemberInstance;
class Zel_ChannelGroup;
class ZelFileLoader;
class ZelFileSaver;
struct ClassInstanceInfo;

class INTERFACECREATION_CONTRACT InterfaceCombination {
 public:
  virtual void SaveInterfaceComb(ZelFileSaver* saver) = 0;  // 0
  virtual bool LoadInterfaceComb(ZelFileLoader* loader,     // 1
                                 Zel_ChannelGroup* group) = 0;
  virtual void SaveInterfaceCombChannelData(ZelFileSaver* saver) = 0;  // 2
  virtual void LoadInterfaceCombChannelData(ZelFileLoader* loader,     // 3
                                            Zel_ChannelGroup* group) = 0;
  virtual void Initialize() = 0;               // 4
  virtual void Release() = 0;                  // 5
  virtual int GetUniqueId() = 0;               // 6
  virtual char* GetName() = 0;                 // 7
  virtual void SetName(const char* name) = 0;  // 8
  // Adds the interface the def names at the position (-1: a new one at the
  // end). An interface already held answers true and changes nothing; an
  // occupied position is refused (false).
  virtual bool AddInterface(InterfaceDef* def, int position) = 0;  // 9
  virtual void RemoveInterface(InterfaceDef* def) = 0;             // 10
  virtual int GetInterfaceCount() = 0;                             // 11
  virtual Interface* GetInterface(int position) = 0;               // 12
  virtual int CreateInstance(ClassInstance* classInstance) = 0;    // 13
  virtual int GetInstanceCount() = 0;                              // 14
  virtual MemberInstance* GetInstanceInterfaceMember(              // 15
      int interfaceUniqueId, int instanceIndex, int memberNr) = 0;
  virtual int GetInternalInstanceNr(int position) = 0;            // 16
  virtual void RemoveInstance(int instanceIndex, bool flag) = 0;  // 17
  virtual void RemoveInterfaceInstance(ClassInstanceInfo* info,   // 18
                                       int position) = 0;
  virtual void CreateInterfaceInstance(ClassInstanceInfo* info,  // 19
                                       int position, int instanceNr) = 0;
  virtual void SaveInstanceWithSignatures(ZelFileSaver* saver,  // 20
                                          int instanceIndex) = 0;
  virtual bool LoadInstanceWithSignatures(ZelFileLoader* loader,  // 21
                                          ClassInstance* classInstance,
                                          Zel_ChannelGroup* group) = 0;
  virtual void SaveInstance(ZelFileSaver* saver, int instanceIndex) = 0;  // 22
  virtual bool LoadInstance(ZelFileLoader* loader,                        // 23
                            ClassInstance* classInstance,
                            Zel_ChannelGroup* group) = 0;
  virtual int GetInterfaceInstanceNrById(int interfaceUniqueId,  // 24
                                         int instanceIndex) = 0;
  virtual int GetInterfaceInstanceNr(int position,            // 25
                                     int instanceIndex) = 0;  // 25
  // Makes the member's value anew in every class instance's instance of the
  // interface at the position (Interface::UpdateInstances with this
  // combination's unique id): the template keeps its value, or its lack of
  // one. After a member is added, Interface::UpdateInstances(memberNr,
  // kEveryOwner) updates the templates too.
  virtual void UpdateInstances(int position, int memberNr) = 0;          // 26
  virtual void UpdateInstance(int instanceIndex, int interfaceUniqueId,  // 27
                              int memberNr) = 0;
  virtual bool HasInterface(int interfaceUniqueId) = 0;  // 28
  virtual ClassDef GetClassDef() = 0;                    // 29
  virtual void SetInterfaceCreationGuid(GUID guid,       // 30
                                        InterfaceCreation* owner) = 0;
  virtual void SetClassIsPrivate(bool isPrivate) = 0;     // 31
  virtual bool GetClassIsPrivate() = 0;                   // 32
  virtual InterfaceCreation* GetInterfaceCreation() = 0;  // 33
  virtual int GetInstanceInterfaceNr(int instanceIndex,   // 34
                                     int position) = 0;   // 34

 protected:
  InterfaceCombination() = default;
  InterfaceCombination(const InterfaceCombination&) = delete;
  InterfaceCombination& operator=(const InterfaceCombination&) = delete;
  ~InterfaceCombination() = default;
};

#endif  // INTERFACECREATION_INTERFACECOMBINATION_H_
