// Fixed-size text fields of the host's records (names of channels, pools,
// render counters, channel types). A field is written whole: it is zeroed,
// then at most its size - 1 characters are copied, so the text always ends
// inside the field and a saved field never carries bytes of an earlier,
// longer text.
#ifndef BRINDLE_TEXTFIELD_H_
#define BRINDLE_TEXTFIELD_H_

#include <cstddef>
#include <cstring>

// Copies the text into the field as described above; null clears the field.
template <size_t kFieldSize>
inline void CopyTextField(char (&field)[kFieldSize], const char* text) {
  static_assert(kFieldSize > 0, "a text field holds at least its terminator");
  std::memset(field, 0, kFieldSize);
  if (text == nullptr) {
    return;
  }
  size_t length = 0;
  while (length + 1 < kFieldSize && text[length] != '\0') {
    ++length;
  }
  std::memcpy(field, text, length);
}

#endif  // BRINDLE_TEXTFIELD_H_
