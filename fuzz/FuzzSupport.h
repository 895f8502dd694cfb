// What the fuzz targets, their replay drivers and the seed writer share: a
// fresh engine with the module registered, channel groups saved to and
// loaded from bytes, the round-trip comparison, and control over the GUIDs
// the host makes.
//
// GUIDs: this file defines CoCreateGuid in the program itself, so that every
// GUID the host and the module make goes through it. By default it answers
// fresh random GUIDs, as the host does, and notes each one it hands out
// (FreshGuids), so that a round-trip check can tell a GUID made up during a
// load from one that was read. A GuidSequence scope makes them
// deterministic instead, for building projects and seeds that must come out
// the same in every process.
#ifndef BRINDLE_FUZZ_FUZZSUPPORT_H_
#define BRINDLE_FUZZ_FUZZSUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "brindle/Platform.h"

class Zel_ChannelGroup;

namespace fuzz {

using Bytes = std::vector<char>;

// The file name the named-file forms are saved and loaded under. Nothing is
// written to disk: a memory saver that carries a file name writes the bytes
// a named file would hold ("SAPR" for channel members).
constexpr char kNamedFile[] = "fuzz.grp";

// Ends any engine and starts a fresh one with the InterfaceCreation channel
// type registered.
void StartEngine();
void StopEngine();

// The bytes Zel_ChannelGroup::Save writes into memory; with a file name, the
// bytes of a named file. Whatever the group holds saves, so the answer of
// Save is not asked for.
Bytes SaveGroup(Zel_ChannelGroup* group, const char* fileName);

// Loads the bytes, as an exact-size heap copy (a read past their end is
// caught), into a new group of the running engine, which owns it. With a
// file name the group carries it while it loads, as LoadFromFile does.
// *loaded, when given, receives Load's answer.
Zel_ChannelGroup* LoadGroup(const uint8_t* data, size_t size,
                            const char* fileName, bool* loaded = nullptr);

// GUIDs the program's CoCreateGuid made while a FreshGuids scope was open
// (the innermost one records).
class FreshGuids {
 public:
  FreshGuids();
  FreshGuids(const FreshGuids&) = delete;
  FreshGuids& operator=(const FreshGuids&) = delete;
  ~FreshGuids();

  // Whether the 16 bytes are one of the GUIDs made, as it is or in the
  // scrambled "SAPR" form of a channel member's data
  // (include/interfacecreation/IItemChannel.h: byte i is XORed with the low
  // byte of a sum that grows by one per byte).
  bool Holds(const char* sixteenBytes) const;
  bool empty() const { return made_.empty(); }

 private:
  friend void NoteFreshGuid(const GUID& guid);
  FreshGuids* outer_;
  std::vector<GUID> made_;
};

// While one lives, CoCreateGuid answers the GUIDs of a fixed sequence, the
// same in every process: version-4 GUIDs whose first field counts up from
// `first`. Nested scopes are refused (abort).
class GuidSequence {
 public:
  explicit GuidSequence(uint32_t first);
  GuidSequence(const GuidSequence&) = delete;
  GuidSequence& operator=(const GuidSequence&) = delete;
  ~GuidSequence();
};

// The GUID a sequence gives as its `index`-th answer.
GUID SequenceGuid(uint32_t first, uint32_t index);

// Aborts, with what differs and where, unless the host's objects get their
// GUIDs from this program's CoCreateGuid (the program must be linked so
// that its definition takes the place of the host's).
void CheckGuidControl();

// The round-trip oracle. Answers when `again` equals `first`, or differs
// from it only in 16-byte spans that hold, in `first`, a GUID made while
// `madeFirst` recorded and, in `again`, one made while `madeAgain`
// recorded, each plainly or scrambled: an object that got a made-up GUID
// in both loads instead of one read from the data. Otherwise prints `what`,
// the sizes, the first difference and the bytes around it to standard
// error and aborts, so that libFuzzer keeps the input. With the
// environment variable BRINDLE_FUZZ_STRICT_GUIDS set, such GUIDs are
// differences too.
void CheckRoundTrip(const char* what, const Bytes& first, const Bytes& again,
                    const FreshGuids& madeFirst, const FreshGuids& madeAgain);

// A readable dump of bytes[begin, end): tags as text, other bytes as hex.
std::string DescribeRange(const Bytes& bytes, size_t begin, size_t end);

}  // namespace fuzz

#endif  // BRINDLE_FUZZ_FUZZSUPPORT_H_
