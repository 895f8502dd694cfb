// A combination of interfaces: a class whose positions each hold one
// interface (found through the registry, possibly of another channel group)
// or nothing. For every interface it holds it keeps an internal instance of
// that interface (the template of its class instances); each class instance
// owns one instance of every interface at the positions.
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
#ifndef INTERFACECREATION_COMBINATION_INTERFACECOMBINATION_H_
#define INTERFACECREATION_COMBINATION_INTERFACECOMBINATION_H_

#include <cstdint>
#include <unordered_map>

#include "channel/InterfaceCreationExport.h"
#include "combination/ClassDef.h"
#include "combination/ClassInstanceInfo.h"
#include "host/Platform.h"
#include "host/Zel_List.h"
#include "interface/InterfaceDef.h"

class ClassInstance;
class Interface;
class InterfaceCreation;
class InterfaceRegistry;
class MemberInstance;
class Zel_ChannelGroup;
class ZelFileLoader;
class ZelFileSaver;

class INTERFACECREATION_API InterfaceCombination {
 public:
  InterfaceCombination();
  InterfaceCombination(const InterfaceCombination&) = delete;
  InterfaceCombination& operator=(const InterfaceCombination&) = delete;
  // Runs Release.
  ~InterfaceCombination();

  virtual void SaveInterfaceComb(ZelFileSaver* saver);   // 1
  virtual bool LoadInterfaceComb(ZelFileLoader* loader,  // 2
                                 Zel_ChannelGroup* group);
  virtual void SaveInterfaceCombChannelData(ZelFileSaver* saver);   // 3
  virtual void LoadInterfaceCombChannelData(ZelFileLoader* loader,  // 4
                                            Zel_ChannelGroup* group);
  virtual void Initialize();               // 5
  virtual void Release();                  // 6
  virtual int GetUniqueId();               // 7
  virtual char* GetName();                 // 8
  virtual void SetName(const char* name);  // 9
  // Adds the interface the def names at the position (-1: a new one at the
  // end). An interface already held answers true and changes nothing; an
  // occupied position is refused (false).
  virtual bool AddInterface(InterfaceDef* def, int position);  // 10
  virtual void RemoveInterface(InterfaceDef* def);             // 11
  virtual int GetInterfaceCount();                             // 12
  virtual Interface* GetInterface(int position);               // 13
  virtual int CreateInstance(ClassInstance* classInstance);    // 14
  virtual int GetInstanceCount();                              // 15
  virtual MemberInstance* GetInstanceInterfaceMember(          // 16
      int interfaceUniqueId, int instanceIndex, int memberNr);
  virtual int GetInternalInstanceNr(int position);               // 17
  virtual void RemoveInstance(int instanceIndex, bool flag);     // 18
  virtual void RemoveInterfaceInstance(ClassInstanceInfo* info,  // 19
                                       int position);
  virtual void CreateInterfaceInstance(ClassInstanceInfo* info,  // 20
                                       int position, int instanceNr);
  virtual void SaveInstanceWithSignatures(ZelFileSaver* saver,  // 21
                                          int instanceIndex);
  virtual bool LoadInstanceWithSignatures(ZelFileLoader* loader,  // 22
                                          ClassInstance* classInstance,
                                          Zel_ChannelGroup* group);
  virtual void SaveInstance(ZelFileSaver* saver, int instanceIndex);  // 23
  virtual bool LoadInstance(ZelFileLoader* loader,                    // 24
                            ClassInstance* classInstance,
                            Zel_ChannelGroup* group);
  virtual int GetInterfaceInstanceNrById(int interfaceUniqueId,  // 25
                                         int instanceIndex);
  virtual int GetInterfaceInstanceNr(int position, int instanceIndex);   // 26
  virtual void UpdateInstances(int position, int memberNr);              // 27
  virtual void UpdateInstance(int instanceIndex, int interfaceUniqueId,  // 28
                              int memberNr);
  virtual bool HasInterface(int interfaceUniqueId);  // 29
  virtual ClassDef GetClassDef();                    // 30
  virtual void SetInterfaceCreationGuid(GUID guid,   // 31
                                        InterfaceCreation* owner);
  virtual void SetClassIsPrivate(bool isPrivate);                       // 32
  virtual bool GetClassIsPrivate();                                     // 33
  virtual InterfaceCreation* GetInterfaceCreation();                    // 34
  virtual int GetInstanceInterfaceNr(int instanceIndex, int position);  // 35

 private:
  ClassInstanceInfo* GetRecord(int instanceIndex);
  // Removes the position's instances (internal and every class instance's)
  // and leaves the position empty.
  void ClearPosition(int position);
  bool LoadClassInstance(ZelFileLoader* loader, ClassInstance* classInstance,
                         Zel_ChannelGroup* group, bool withSignatures);
  void SaveClassInstance(ZelFileSaver* saver, int instanceIndex,
                         bool withSignatures);

  int32_t uniqueId_;
  char name_[79];
  InterfaceRegistry* registry_;
  InterfaceCreation* interfaceCreation_;
  Zel_List interfaces_;
  Zel_List instances_;
  ClassInstanceInfo internalInstance_;
  Zel_List hasInterfaceMemo_;
  GUID guid_;
  GUID interfaceCreationGuid_;
  bool isPrivate_;
  // The position of each interface held, by its interface GUID.
  std::unordered_map<GUID, int, GuidHash> positionByGuid_;
};

#endif  // INTERFACECREATION_COMBINATION_INTERFACECOMBINATION_H_
