// One line of a decoded stream, as the decoder hands it to a DumpSink: an
// item of the stream (a tag with its block, a marker, raw bytes) or a note
// the decoder adds (a heading over the items below it, a part that is
// absent, damage). A plain record; the sink copies what it keeps.
#ifndef BRINDLE_TOOLS_DUMPITEM_H_
#define BRINDLE_TOOLS_DUMPITEM_H_

#include <cstdint>
#include <string>

#include "tools/JsonValue.h"

struct DumpItem {
  // Where the item starts in the file: its tag, else its first byte.
  uint64_t offset = 0;
  // The four tag characters; empty for raw bytes and notes.
  std::string tag;
  // The block's byte count (after its 8-byte size) or the count of raw
  // bytes; -1 for markers and notes.
  int64_t size = -1;
  // What the item stands for, such as "interface name" or "member 2".
  std::string what;
  // Its value as text (numbers, GUIDs in braces, texts in double quotes,
  // bytes in hex); empty when it has none.
  std::string value;
  // The same value typed, for JSON: an integer, a number (null for NaN and
  // the infinities), a bool, a string (a text's bytes; a GUID in braces;
  // bytes in hex), an array of numbers (a vector, a matrix, numbers) or an
  // object (an InterfaceDef); null when it has none.
  JsonValue typed;
  // The bytes do not match what a writer of the format puts there.
  bool damage = false;
  // The value is bytes in hex, the first of them at hexOffset in the file.
  bool valueIsHex = false;
  uint64_t hexOffset = 0;
};

#endif  // BRINDLE_TOOLS_DUMPITEM_H_
