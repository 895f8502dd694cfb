// The InterfaceCreation channel: the host channel that owns, in a channel
// group, the interfaces and combinations authors define there. Other
// modules reach them through the virtual operations at slots 20 to 31
// (counted from 0, the destructor as one slot, as in abi/slots.txt); the
// host drives the channel through the twenty it shares with every channel.
//
// Ownership: the host owns the channel (InitDLL makes it); the channel owns
// its interfaces and combinations and destroys them on removal and in its
// destructor, combinations first. Positions never shift: a removed entry
// leaves null. Channels are not copied (a copy would share, and destroy
// twice, what its source owns).
//
// Stream, after the base channel data (docs/module-format.md):
//   "INID" 16, "ICIC" 4 (N), N x ("ICIT" definition | "ICNO"),
//   "ICCC" 4 (M), M x ("ICI2" definition | "ICN2"),
//   "ICI2" 4 (N), N x ("ICIT" channel data | "ICNO"),
//   M x ("ICI2" channel data | "ICN2").
#ifndef INTERFACECREATION_INTERFACECREATION_H_
#define INTERFACECREATION_INTERFACECREATION_H_

#include "brindle/Platform.h"
#include "brindle/Zel_Channel.h"
#include "brindle/Zel_List.h"
#include "interfacecreation/ClassDef.h"
#include "interfacecreation/InterfaceCreationExport.h"
#include "interfacecreation/InterfaceDef.h"

class ClassInstance;
class Interface;
class InterfaceCombination;
class InterfaceRegistry;

// {7E93C628-1E42-44C7-B242-3565000C61D5}
INTERFACECREATION_API extern const GUID kInterfaceCreationTypeGuid;

class INTERFACECREATION_API InterfaceCreation : public Zel_Channel {
 public:
  // InterfaceCreation channels held in channel members load inside one
  // another; at most this many load nested (the outermost counts as one).
  // A deeper one is not loaded: "InterfaceCreation channels nested too
  // deep: the innermost is not loaded", and its LoadChannel answers false
  // without reading. Held in plain channel data, which cannot be passed
  // over, it stops the whole load, and every enclosing LoadChannel answers
  // false (docs/robustness.md).
  static constexpr int kMaxChannelNesting = 64;

  InterfaceCreation();
  InterfaceCreation(const InterfaceCreation&) = delete;
  InterfaceCreation& operator=(const InterfaceCreation&) = delete;

  ~InterfaceCreation() override;                   // 0
  void CallChannel() override;                     // 1
  bool SaveChannel(ZelFileSaver& saver) override;  // 5
  bool LoadChannel(ZelFileLoader& loader,          // 6
                   Zel_ChannelGroup* group) override;
  void DoDependencyInit(Zel_List* dependencies) override;  // 11
  // The 53-byte metadata record: the type GUID as text without braces and
  // its terminator (37 bytes), then the channel's GUID (16 bytes), raw.
  void AddMetaData(ZelFileSaver& saver) override;  // 15

  virtual InterfaceDef CreateNewInterface();                           // 20
  virtual int GetInterfaceCount();                                     // 21
  virtual Interface* GetInterface(int position);                       // 22
  virtual ClassDef CreateNewInterfaceComb();                           // 23
  virtual int GetInterfaceClassCount();                                // 24
  virtual InterfaceCombination* GetInterfaceComb(int position);        // 25
  virtual void CreateInstance(int position, ClassInstance* instance);  // 26
  // Destroys the interface, which first takes itself out of every
  // combination holding it; the position stays, null.
  virtual void RemoveInterface(int position);             // 27
  virtual void RemoveInterfaceCombination(int position);  // 28
  virtual GUID GetInterfaceCreationGuid();                // 29
  virtual bool GetIfInterfaceGroupIsDirty();              // 30
  virtual void SetIfInterfaceGroupIsDirty(bool isDirty);  // 31

 private:
  void DestroyContents();
  // The four passes of LoadChannel, in the order of the stream above. Each
  // answers false when the load is to answer false at once; the first two
  // give the counts the last two walk.
  bool LoadInterfaceDefinitions(ZelFileLoader& loader, Zel_ChannelGroup* group,
                                int* interfaceCount);
  bool LoadCombinationDefinitions(ZelFileLoader& loader,
                                  Zel_ChannelGroup* group,
                                  int* combinationCount);
  bool LoadInterfacesChannelData(ZelFileLoader& loader, Zel_ChannelGroup* group,
                                 int interfaceCount);
  bool LoadCombinationsChannelData(ZelFileLoader& loader,
                                   Zel_ChannelGroup* group,
                                   int combinationCount);

  Zel_List interfaces_;
  Zel_List combinations_;
  InterfaceRegistry* registry_;
  GUID interfaceCreationGuid_;
  bool isDirty_;
};

#endif  // INTERFACECREATION_INTERFACECREATION_H_
