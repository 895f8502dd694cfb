// Fixed-size text fields of the host's and the module's records (names of
// channels, pools, render counters, channel types, interfaces, members,
// combinations). A text always ends inside its field. A field is usually
// written whole: it is zeroed, then at most its size - 1 characters (or
// fewer, where a record holds shorter names) are copied, so a saved field
// never carries bytes of an earlier, longer text. Some names are written in
// place instead, the bytes after the terminator left as they were.
#ifndef BRINDLE_TEXTFIELD_H_
#define BRINDLE_TEXTFIELD_H_

#include <cstddef>
#include <cstring>

// The number of characters of the text before its terminator, at most
// maxLength.
inline size_t TextLengthUpTo(const char* text, size_t maxLength) {
  size_t length = 0;
  while (length < maxLength && text[length] != '\0') {
    ++length;
  }
  return length;
}

// Writes at most maxLength characters of the text and a terminator at the
// start of the field, which holds more than maxLength bytes; the bytes after
// the terminator stay as they were. Null changes nothing.
inline void CopyTextInPlace(char* field, size_t maxLength, const char* text) {
  if (text == nullptr) {
    return;
  }
  const size_t length = TextLengthUpTo(text, maxLength);
  std::memcpy(field, text, length);
  field[length] = '\0';
}

// Writes the field of fieldSize bytes whole: zeroed, then at most
// maxLength characters (and never more than fieldSize - 1) copied; null
// leaves the field cleared.
inline void CopyTextIntoField(char* field, size_t fieldSize, const char* text,
                              size_t maxLength = static_cast<size_t>(-1)) {
  if (fieldSize == 0) {
    return;
  }
  std::memset(field, 0, fieldSize);
  if (text == nullptr) {
    return;
  }
  std::memcpy(field, text,
              TextLengthUpTo(
                  text, maxLength < fieldSize - 1 ? maxLength : fieldSize - 1));
}

// CopyTextIntoField for a field that is an array.
template <size_t kFieldSize>
inline void CopyTextField(char (&field)[kFieldSize], const char* text,
                          size_t maxLength = kFieldSize - 1) {
  static_assert(kFieldSize > 0, "a text field holds at least its terminator");
  CopyTextIntoField(field, kFieldSize, text, maxLength);
}

#endif  // BRINDLE_TEXTFIELD_H_
