// Where one member slot of an instance record gets its value object from,
// as the member's environment type and the record's template decide it:
// nothing changes, the entry is emptied, an object is shared, or a copy is
// made for the record to own. Deciding it reads the member and the template
// only; making the copy is left to whoever installs it.
//
// Module-internal.
#ifndef INTERFACECREATION_INTERFACE_SLOTSOURCE_H_
#define INTERFACECREATION_INTERFACE_SLOTSOURCE_H_

#include "interfacecreation/MemberInstance.h"

struct SlotSource {
  enum Kind {
    kLeave,      // the record keeps what the slot holds (no template object)
    kEmptySlot,  // no member: the entry becomes null, its code stays
    kShare,      // the record refers to `shared`, code shared
    kCopy,       // the record owns a copy, code owned
  };

  // The object a copy is made of: the template's object when it is marked
  // overloaded (asked as the copy is made), else the member's own default.
  // Null where there is nothing to copy.
  MemberInstance* CopiedObject() const {
    if (templateObject != nullptr && templateObject->GetOverloaded()) {
      return templateObject;
    }
    return internalInstance;
  }

  Kind kind = kLeave;
  MemberInstance* shared = nullptr;
  // kShare of the template's object: the record is one made from it.
  bool fromTemplate = false;
  MemberInstance* templateObject = nullptr;    // kCopy, of an owned record
  MemberInstance* internalInstance = nullptr;  // kCopy
};

#endif  // INTERFACECREATION_INTERFACE_SLOTSOURCE_H_
