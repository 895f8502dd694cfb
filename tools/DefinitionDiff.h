// The difference between what two files store, as a user sees it: the
// group's head, interfaces (matched by GUID) with their members (matched by
// slot: a member keeps its slot for life, so a rename is a change),
// combinations (by GUID) with their positions and template values, and
// class instances (by their place in the file) with their values. `brindle
// diff` prints it; each change is a plain record.
#ifndef BRINDLE_TOOLS_DEFINITIONDIFF_H_
#define BRINDLE_TOOLS_DEFINITIONDIFF_H_

#include <string>
#include <vector>

#include "tools/JsonValue.h"
#include "tools/StoredDefinitions.h"

struct DefinitionChange {
  // "added", "removed" or "changed".
  std::string change;
  // What it is about: "group", "interface", "member", "combination",
  // "position", "template value", "class instance", "value".
  std::string object;
  // The interface or combination it belongs to (null GUID for the group
  // and class instances), its name, and where inside it: a position, a
  // member slot, a class instance; -1 where none applies.
  GUID guid = {};
  std::string name;
  int position = -1;
  int member = -1;
  int instance = -1;
  // The heading of the interface, combination or class instance, and the
  // line under it (empty for a whole interface or combination added or
  // removed, which the heading says).
  std::string heading;
  std::string line;
  // For a change: what changed ("name", "item type", "default", ...), and
  // the values before and after, typed.
  std::string field;
  JsonValue oldValue;
  JsonValue newValue;
};

// Every change from `before` to `after`, headings in the order: the group,
// interfaces, combinations, class instances (each in the order of `after`,
// then what only `before` holds).
std::vector<DefinitionChange> DiffDefinitions(const StoredDefinitions& before,
                                              const StoredDefinitions& after);

#endif  // BRINDLE_TOOLS_DEFINITIONDIFF_H_
