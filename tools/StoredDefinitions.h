// What the stream decoder keeps of what a file stores: the interfaces of a
// channel-group file with their members and defaults, its combinations with
// the interface each position names, the signature stored with it and the
// template's values, and the class instances of a class-instance file. check
// and graph use it to name what a load could not find, diff to compare two
// files, compat to judge a changed interface, and the decoder itself to read
// class instances saved without signatures. Plain records; names and texts
// are the stored bytes up to their terminator.
#ifndef BRINDLE_TOOLS_STOREDDEFINITIONS_H_
#define BRINDLE_TOOLS_STOREDDEFINITIONS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "brindle/Platform.h"
#include "tools/JsonValue.h"

// One stored value: a member's default, or a value an instance owns.
struct StoredValue {
  int slot = -1;
  bool overloaded = false;
  // As dump shows it ("2.5", "(1, 2, 3)", "\"plain\"", ...) and typed as
  // dump --json types it; several items (a function) as "what: value"
  // pairs and an object.
  std::string text;
  JsonValue typed;
};

struct StoredMember {
  int slot = -1;
  std::string name;
  int itemType = -1;
  int envType = -1;
  int classType = -1;
  bool isPrivate = false;
  // What the value object's signature compares besides the type numbers:
  // its overloaded flag and, for a function its function GUID, for a
  // channel member its channel type (in braces; empty for the others).
  bool overloaded = false;
  std::string kindGuid;
  StoredValue value;        // the default (definitions only)
  StoredValue channelData;  // what the channel-data pass holds of it
};

struct StoredInterface {
  GUID channelGuid = {};  // of the InterfaceCreation channel that holds it
  GUID guid = {};
  std::string name;
  bool isPrivate = false;
  int slotCount = 0;  // member slots, empty ones included
  std::vector<StoredMember> members;
};

struct StoredPosition {
  int position = -1;
  GUID channelGuid = {};  // the InterfaceDef the position names
  GUID interfaceGuid = {};
  std::vector<StoredMember> signature;  // as stored with the position
  int signatureSlots = 0;
  std::vector<StoredValue> values;  // the template's own values
};

struct StoredCombination {
  GUID guid = {};
  std::string name;
  bool isPrivate = false;
  int positionCount = 0;
  std::vector<StoredPosition> positions;  // the filled ones
};

struct StoredClassInstancePosition {
  int position = -1;
  GUID interfaceGuid = {};
  bool hasSignature = false;
  std::vector<StoredMember> signature;
  int signatureSlots = 0;
  std::vector<StoredValue> values;
};

struct StoredClassInstance {
  int index = -1;       // its place in the file
  uint64_t offset = 0;  // where its bytes start and end in the file
  uint64_t end = 0;
  bool notSaved = false;  // the "ICNS" marker
  int positionCount = 0;
  std::vector<StoredClassInstancePosition> positions;  // the filled ones
};

struct StoredGroup {
  GUID guid = {};
  int poolNumber = 0;
  std::string poolName;
};

struct StoredDefinitions {
  StoredGroup group;
  std::vector<StoredInterface> interfaces;
  std::vector<StoredCombination> combinations;
  std::vector<StoredClassInstance> classInstances;

  // The interface of that GUID, or null.
  const StoredInterface* FindInterface(const GUID& guid) const {
    for (const StoredInterface& stored : interfaces) {
      if (stored.guid == guid) return &stored;
    }
    return nullptr;
  }
};

#endif  // BRINDLE_TOOLS_STOREDDEFINITIONS_H_
