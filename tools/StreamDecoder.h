// The stream decoder behind `brindle dump` and the damage test of `brindle
// check`: it walks a tagged stream item by item and sends each to a
// DumpSink with what it stands for and its value. It decodes channel-group
// files (the group, its channels, the InterfaceCreation channel's
// definitions and channel data) and streams of class instances as a holding
// module saves them. Reads are bounded; items of unknown layout are shown
// raw, damage is marked, and decoding stops cleanly at the end of the data.
// What counts as damage is written in docs/brindle.md ("What is damage").
#ifndef BRINDLE_TOOLS_STREAMDECODER_H_
#define BRINDLE_TOOLS_STREAMDECODER_H_

#include <string>
#include <vector>

#include "tools/DumpSink.h"
#include "tools/StoredDefinitions.h"

struct DecodeResult {
  // Damage items kept in firstDamage; damageCount counts them all.
  static constexpr size_t kKeptDamage = 100;

  StreamKind kind = StreamKind::kOther;
  bool damaged = false;  // also true for kOther, which is not decoded
  size_t damageCount = 0;
  std::vector<DumpItem> firstDamage;
  StoredDefinitions definitions;
};

// What the stream holds, by its first four bytes.
StreamKind StreamKindOf(const std::vector<char>& bytes);

// How a stream starts, for a message about a file of another format: "is
// empty", or "starts with" its first bytes in hex and as escaped text.
std::string DescribeStart(const std::vector<char>& bytes);

// Decodes the bytes into the sink. A stream of another kind is not decoded
// and the sink is not called. The bytes are only read; the host's loader
// takes them by a mutable pointer. With fullHex the bytes of unknown and
// damaged blocks are given in full rather than their first 16. `groups`
// (may be null) holds the definitions of the groups that class instances
// saved without signatures are read with, as the module reads them.
DecodeResult DecodeStream(std::vector<char>& bytes, DumpSink& sink,
                          bool fullHex,
                          const StoredDefinitions* groups = nullptr);

// The same for its verdict and definitions alone, with no sink.
DecodeResult DecodeDefinitions(std::vector<char>& bytes,
                               const StoredDefinitions* groups = nullptr);

// Adds the interfaces and combinations of one file's definitions to
// *into (its class instances and group head are not merged).
void AddDefinitions(const StoredDefinitions& from, StoredDefinitions* into);

#endif  // BRINDLE_TOOLS_STREAMDECODER_H_
