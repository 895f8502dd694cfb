// The 80-byte name fields of interfaces and members hold at most 78
// characters and a terminator.
#ifndef INTERFACECREATION_CORE_NAMEFIELD_H_
#define INTERFACECREATION_CORE_NAMEFIELD_H_

constexpr int kMaxNameLength = 78;

// Copies at most kMaxNameLength characters and a terminator into the field;
// the bytes after the terminator stay as they were. Null changes nothing.
inline void CopyName(char* field, const char* name) {
  if (name == nullptr) return;
  int length = 0;
  while (length < kMaxNameLength && name[length] != '\0') {
    field[length] = name[length];
    ++length;
  }
  field[length] = '\0';
}

#endif  // INTERFACECREATION_CORE_NAMEFIELD_H_
