// What the stream decoder keeps of the definitions a channel-group file
// stores: its interfaces with their members, and its combinations with the
// interface each position names and the signature stored with it. check and
// graph use it to name what a load could not find. Plain records; names
// are the stored bytes up to their terminator.
#ifndef BRINDLE_TOOLS_STOREDDEFINITIONS_H_
#define BRINDLE_TOOLS_STOREDDEFINITIONS_H_

#include <string>
#include <vector>

#include "brindle/Platform.h"

struct StoredMember {
  int slot = -1;
  std::string name;
  int itemType = -1;
};

struct StoredInterface {
  GUID channelGuid = {};  // of the InterfaceCreation channel that holds it
  GUID guid = {};
  std::string name;
  std::vector<StoredMember> members;
};

struct StoredPosition {
  int position = -1;
  GUID channelGuid = {};  // the InterfaceDef the position names
  GUID interfaceGuid = {};
  std::vector<StoredMember> signature;  // as stored with the position
};

struct StoredCombination {
  GUID guid = {};
  std::string name;
  std::vector<StoredPosition> positions;
};

struct StoredDefinitions {
  std::vector<StoredInterface> interfaces;
  std::vector<StoredCombination> combinations;
};

#endif  // BRINDLE_TOOLS_STOREDDEFINITIONS_H_
