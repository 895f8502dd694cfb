// A tag of the tagged stream as its four bytes, made at compile time from a
// four-character literal: StreamTag("IFSI"), or at run time from any text
// (FromText). The saver writes it and the loader compares it as one 4-byte
// word (see the StreamTag overloads of ZelFileSaver and ZelFileLoader, which
// their text forms call); a text with fewer characters is padded with
// zeros.
#ifndef BRINDLE_STREAMTAG_H_
#define BRINDLE_STREAMTAG_H_

#include <stddef.h>

struct StreamTag {
  template <size_t N>
  constexpr StreamTag(const char (&text)[N])  // NOLINT: literals convert
      : bytes{At(text, N, 0), At(text, N, 1), At(text, N, 2), At(text, N, 3)} {
    static_assert(N <= 5, "a tag has at most four characters");
  }

  // The tag a text stands for: its characters up to the first zero, at
  // most four, padded with zeros.
  static StreamTag FromText(const char* text) {
    StreamTag tag("");
    for (size_t i = 0; i < 4 && text[i] != '\0'; ++i) tag.bytes[i] = text[i];
    return tag;
  }

  char bytes[4];

 private:
  // Character i of the text, or zero from its first zero on.
  template <size_t N>
  static constexpr char At(const char (&text)[N], size_t length, size_t i) {
    for (size_t k = 0; k <= i; ++k) {
      if (k + 1 >= length || text[k] == '\0') return '\0';
    }
    return text[i];
  }
};

#endif  // BRINDLE_STREAMTAG_H_
