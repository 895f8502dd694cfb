// The stream decoder's framing of a channel-group file: its head, the
// channel entries with their type GUIDs and data blocks, and each channel's
// base data and the host channel types' own data. The InterfaceCreation
// channel's own data goes to the module's layouts (ModuleLayoutDecoder),
// which come back here for the channels its members hold.
//
// Reads through the reader it is given and writes the group's head into
// the definitions it is given; owns neither.
#ifndef BRINDLE_TOOLS_CHANNELGROUPDECODER_H_
#define BRINDLE_TOOLS_CHANNELGROUPDECODER_H_

#include "brindle/Platform.h"
#include "tools/ModuleLayoutDecoder.h"
#include "tools/StoredDefinitions.h"
#include "tools/StreamItemReader.h"

class ChannelGroupDecoder {
 public:
  // `known` (may be null) holds the definitions that class instances saved
  // without signatures are read with.
  ChannelGroupDecoder(StreamItemReader& reader, StoredDefinitions* definitions,
                      const StoredDefinitions* known);

  // The whole channel-group file, from its version.
  void DumpGroup();

  // One channel's data: its base data, then the type's own.
  void DumpChannel(const GUID& type);

  ModuleLayoutDecoder& Module() { return module_; }

 private:
  void DumpNumbers(int count);

  StreamItemReader& in_;
  StoredDefinitions* definitions_;
  ModuleLayoutDecoder module_;
  int channelDepth_ = 0;
};

#endif  // BRINDLE_TOOLS_CHANNELGROUPDECODER_H_
