// The module's combination: the fields and helpers behind the
// InterfaceCombination contract (interfacecreation/
// InterfaceCombination.h, which documents every operation). Made and
// destroyed only by the owning InterfaceCreation channel, through this type.
#ifndef INTERFACECREATION_COMBINATION_INTERFACECOMBINATIONIMPL_H_
#define INTERFACECREATION_COMBINATION_INTERFACECOMBINATIONIMPL_H_

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "brindle/Platform.h"
#include "brindle/Zel_List.h"
#include "interfacecreation/ClassDef.h"
#include "interfacecreation/ClassInstanceInfo.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreationExport.h"
#include "interfacecreation/InterfaceDef.h"

class InterfaceRegistry;

class INTERFACECREATION_API InterfaceCombinationImpl final
    : public InterfaceCombination {
 public:
  InterfaceCombinationImpl();
  InterfaceCombinationImpl(const InterfaceCombinationImpl&) = delete;
  InterfaceCombinationImpl& operator=(const InterfaceCombinationImpl&) = delete;
  // Runs Release.
  ~InterfaceCombinationImpl();

  void SaveInterfaceComb(ZelFileSaver* saver) override;
  bool LoadInterfaceComb(ZelFileLoader* loader,
                         Zel_ChannelGroup* group) override;
  void SaveInterfaceCombChannelData(ZelFileSaver* saver) override;
  void LoadInterfaceCombChannelData(ZelFileLoader* loader,
                                    Zel_ChannelGroup* group) override;
  void Initialize() override;
  void Release() override;
  int GetUniqueId() override;
  char* GetName() override;
  void SetName(const char* name) override;
  bool AddInterface(InterfaceDef* def, int position) override;
  void RemoveInterface(InterfaceDef* def) override;
  int GetInterfaceCount() override;
  Interface* GetInterface(int position) override;
  int CreateInstance(ClassInstance* classInstance) override;
  int GetInstanceCount() override;
  MemberInstance* GetInstanceInterfaceMember(int interfaceUniqueId,
                                             int instanceIndex,
                                             int memberNr) override;
  int GetInternalInstanceNr(int position) override;
  void RemoveInstance(int instanceIndex, bool flag) override;
  void RemoveInterfaceInstance(ClassInstanceInfo* info, int position) override;
  void CreateInterfaceInstance(ClassInstanceInfo* info, int position,
                               int instanceNr) override;
  void SaveInstanceWithSignatures(ZelFileSaver* saver,
                                  int instanceIndex) override;
  bool LoadInstanceWithSignatures(ZelFileLoader* loader,
                                  ClassInstance* classInstance,
                                  Zel_ChannelGroup* group) override;
  void SaveInstance(ZelFileSaver* saver, int instanceIndex) override;
  bool LoadInstance(ZelFileLoader* loader, ClassInstance* classInstance,
                    Zel_ChannelGroup* group) override;
  int GetInterfaceInstanceNrById(int interfaceUniqueId,
                                 int instanceIndex) override;
  int GetInterfaceInstanceNr(int position, int instanceIndex) override;
  void UpdateInstances(int position, int memberNr) override;
  void UpdateInstance(int instanceIndex, int interfaceUniqueId,
                      int memberNr) override;
  bool HasInterface(int interfaceUniqueId) override;
  ClassDef GetClassDef() override;
  void SetInterfaceCreationGuid(GUID guid, InterfaceCreation* owner) override;
  void SetClassIsPrivate(bool isPrivate) override;
  bool GetClassIsPrivate() override;
  InterfaceCreation* GetInterfaceCreation() override;
  int GetInstanceInterfaceNr(int instanceIndex, int position) override;

 private:
  ClassInstanceInfo* GetRecord(int instanceIndex);
  // The first position whose interface has the unique id, or -1; from the
  // memo or the index by id, not a pass over the positions.
  int FindPosition(int interfaceUniqueId);
  int LookUpPosition(int interfaceUniqueId);
  // The same answer from a pass over the positions, for the debug builds'
  // check of the memo and the index by id.
  int WalkToPosition(int interfaceUniqueId);
  // The position holding the interface with the GUID, found the same way,
  // for the check of the index by GUID.
  int WalkToGuid(const GUID& interfaceGuid);
  // Whether a memo entry that says held (or not held) agrees with the
  // positions. Entries may be out of date once an id changed since the
  // memo was last emptied: they stay until the positions change.
  bool MemoMatchesPositions(int interfaceUniqueId, bool held);
  // FindPosition beyond the memo: the index by id, made anew when an id
  // changed. Out of line, so that a position the memo holds costs no more.
  __attribute__((noinline)) int FindPositionByIndex(int interfaceUniqueId);
  // Empties hasInterfaceMemo_ by clearing the entries written since it was
  // last emptied.
  void EmptyMemo();
  // Removes the position's instances (internal and every class instance's)
  // and leaves the position empty.
  void ClearPosition(int position);
  // Takes out the last position a load added, with the empty positions
  // before it, as if the load had never reached it.
  void DropLoadedPosition(int position);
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
  // The first position of each interface held, by its unique id, as the
  // ids stood when interfaceIdChangeCount was positionByIdAt_.
  std::unordered_map<int, int> positionById_;
  uint64_t positionByIdAt_ = 0;
  // The ids whose memo entries are written.
  std::vector<int> memoIds_;
#ifndef NDEBUG
  // interfaceIdChangeCount when the memo was last emptied.
  uint64_t memoEmptiedAt_ = 0;
#endif
};

#endif  // INTERFACECREATION_COMBINATION_INTERFACECOMBINATIONIMPL_H_
