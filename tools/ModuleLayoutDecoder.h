// The stream decoder's reading of the InterfaceCreation module's layouts
// (docs/module-format.md): the channel's definitions and channel data,
// interfaces with their members, signatures and default values, every kind
// of value object's forms, combinations with their template instances, a
// channel member's channel data, and class instances as a holding module
// saves them. The channels that members hold are decoded by the group
// framing (ChannelGroupDecoder) it is given.
//
// Reads through the reader it is given and adds what the file stores to
// the definitions it is given; owns neither, nor the group framing.
#ifndef BRINDLE_TOOLS_MODULELAYOUTDECODER_H_
#define BRINDLE_TOOLS_MODULELAYOUTDECODER_H_

#include <string>
#include <vector>

#include "brindle/Platform.h"
#include "tools/StoredDefinitions.h"
#include "tools/StreamItemReader.h"

class ChannelGroupDecoder;

class ModuleLayoutDecoder {
 public:
  // What the decoder keeps of a member to decode its values and channel
  // data, and to report the definitions a file stores.
  struct MemberLayout {
    bool present = false;
    int classType = -1;
    int itemType = -1;
    std::string name;
    GUID channelType = {};  // channel members only
    StoredMember stored;    // what is reported of it
  };
  using Layout = std::vector<MemberLayout>;

  struct CombinationLayout {
    std::vector<Layout> positions;  // per position, its template's members
  };

  struct ChannelLayout {
    std::vector<Layout> interfaces;
    std::vector<CombinationLayout> combinations;
  };

  // `known` (may be null) holds the definitions that class instances saved
  // without signatures are read with.
  ModuleLayoutDecoder(StreamItemReader& reader, ChannelGroupDecoder& channels,
                      StoredDefinitions* definitions,
                      const StoredDefinitions* known);

  // The InterfaceCreation channel's own data, after its base data.
  void DumpInterfaceCreation();

  // Class instances, as a holding module saves them one after another, up
  // to the end of the data.
  void DumpClassInstances();

 private:
  Layout DumpInterfaceDefinition();
  MemberLayout DumpMemberSignature();
  void DumpValueSignature(int classType, GUID* channelType);
  void DumpValueData(int classType, GUID* channelType);
  void DumpFunctionData();
  void DumpVector();
  void DumpMatrix();
  void DumpChannelType(GUID* channelType);
  void DumpChannelData(const GUID& type);
  void DumpInterfaceChannelData(const Layout& layout, size_t stored);
  CombinationLayout DumpCombinationDefinition();
  void DumpCombinationChannelData(CombinationLayout& layout);
  bool DumpPositionDef(int p, StoredPosition* position);
  bool DumpInterfaceDef(const char* tag, const std::string& label,
                        StoredPosition* position);
  Layout DumpOptionalSignature();
  Layout DumpSignature();
  void DumpInstanceData(Layout* members, std::vector<StoredValue>* values);
  void DumpInstanceChannelData(const Layout& members);
  void DumpInterfaceInstance(const GUID& guid, Layout* members,
                             std::vector<StoredValue>* values);

  StreamItemReader& in_;
  ChannelGroupDecoder& channels_;
  StoredDefinitions* definitions_;
  const StoredDefinitions* known_;
  GUID channelGuid_ = {};  // of the InterfaceCreation channel being read
};

#endif  // BRINDLE_TOOLS_MODULELAYOUTDECODER_H_
