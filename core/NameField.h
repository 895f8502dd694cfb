// The names of interfaces, members, combinations and function members hold
// at most 78 characters and a terminator, whatever the size of their field.
#ifndef INTERFACECREATION_CORE_NAMEFIELD_H_
#define INTERFACECREATION_CORE_NAMEFIELD_H_

#include "brindle/TextField.h"

constexpr int kMaxNameLength = 78;

// Copies at most kMaxNameLength characters and a terminator into the field;
// the bytes after the terminator stay as they were. Null changes nothing.
inline void CopyName(char* field, const char* name) {
  CopyTextInPlace(field, kMaxNameLength, name);
}

// Writes the field whole: zeroed, then at most kMaxNameLength characters of
// the name (fewer in a field too small for them). Null leaves it cleared.
template <size_t kFieldSize>
inline void CopyNameField(char (&field)[kFieldSize], const char* name) {
  CopyTextField(field, name, kMaxNameLength);
}

#endif  // INTERFACECREATION_CORE_NAMEFIELD_H_
