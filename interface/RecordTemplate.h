// What every instance record made from one template record starts as: its
// two lists as they stand before any copy is made (the shared objects and
// the codes, null where the record will own a copy), and the slots it owns
// a copy in. A record made from the template takes both lists in one copy
// each and then makes only its copies.
//
// It describes the template and the members as they were when it was made:
// the interface makes it anew once either changed (interface/MemberChanges.h
// and the interface's count of changes to its records' entries).
//
// Module-internal; owned by its Interface.
#ifndef INTERFACECREATION_INTERFACE_RECORDTEMPLATE_H_
#define INTERFACECREATION_INTERFACE_RECORDTEMPLATE_H_

#include <cstdint>
#include <vector>

#include "brindle/Zel_List.h"
#include "interface/SlotSource.h"

struct RecordTemplate {
  struct Copy {
    int memberNr;
    SlotSource source;
  };

  int templateNr = -1;
  uint64_t membersAt = ~uint64_t{0};  // memberChangeCount when made
  uint64_t recordsAt = ~uint64_t{0};  // the interface's record changes
  Zel_List objects;                   // as a new record's memberInstances
  Zel_List codes;                     // as its memberOwnership
  std::vector<Copy> copies;           // in member order
};

#endif  // INTERFACECREATION_INTERFACE_RECORDTEMPLATE_H_
