// Which stored values come back when data saved with one version of a
// project's definitions (OLD) is loaded with another (NEW), by the rules the
// module applies when it loads an instance (docs/module-format.md):
//
// - A class instance is loaded into a combination; its data names the
//   interface of each position, and the first position whose interface in
//   the combination is no longer that one ends the load: its values and
//   those of every later position stay unread.
// - Values follow member slots, not names. With the signature stored before
//   an instance, a stored value is read into the member now in its slot
//   only when the two share item, environment and class type and a value
//   object of the same kind (overloaded flag, function GUID, channel
//   type); otherwise it is read into the stored member and lost.
// - Without a signature every stored value is read by the slot's present
//   member, with no check, as many as the present definition counts.
//
// The stored values are those of the class-instance files OLD holds, or,
// when it holds none, those any class instance of an OLD combination stores
// (its per-instance members); and the template values of OLD combinations
// whose group NEW does not replace, which load again against NEW's
// interfaces. NEW replaces a group of OLD that has the same unique group
// GUID; the project after the change is NEW's groups and OLD's others.
#ifndef BRINDLE_TOOLS_COMPATIBILITYCHECK_H_
#define BRINDLE_TOOLS_COMPATIBILITYCHECK_H_

#include <string>
#include <vector>

#include "tools/StoredDefinitions.h"

// One file's definitions, as the decoder kept them, and its name.
struct CompatFile {
  std::string name;
  StoredDefinitions definitions;
};

struct CompatVerdict {
  // "kept": the value comes back into the member in its slot; "reset": it
  // is refused and that member keeps its default; "dropped": no member
  // takes it (removed, moved, or the load stops before it); "misread":
  // saved without a signature, it is read as another kind or at another
  // place.
  std::string verdict;
  std::string reason;  // why; for kept, a rename or nothing
  // Where the value is stored: "class instance" (of a file), "class
  // instances" (what any class instance stores) or "template".
  std::string source;
  std::string file;   // the file that stores it
  int instance = -1;  // its class instance in that file, or -1
  GUID combinationGuid = {};
  std::string combinationName;
  int position = -1;
  GUID interfaceGuid = {};
  std::string interfaceName;
  int member = -1;
  std::string memberName;  // as stored
  // The heading it is shown under, and its line there.
  std::string heading;
  std::string line;

  bool IsLost() const { return verdict != "kept"; }
};

std::vector<CompatVerdict> JudgeCompatibility(
    const std::vector<CompatFile>& oldFiles,
    const std::vector<CompatFile>& newFiles);

#endif  // BRINDLE_TOOLS_COMPATIBILITYCHECK_H_
