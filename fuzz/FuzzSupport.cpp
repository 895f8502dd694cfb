/*
 * Gives a fuzz program its engine, its GUID supply and its save-load-save comparison. CoCreateGuid
 * at the end is the hub: it answers from the open GuidSequence when there is one, and otherwise
 * makes a random GUID and passes it to the innermost FreshGuids. CheckRoundTrip later asks two
 * such recorders which differing spans it may step over, so each recorder has to be open while its
 * load runs. The recorder pointer and the sequence state are plain globals without locking, so
 * GUIDs have to be made on one thread.
 */
#include "fuzz/FuzzSupport.h"

#include <sys/random.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "brindle/EngineInterface.h"
#include "brindle/GuidText.h"
#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"
#include "brindle/Zel_ChannelGroup.h"
#include "interfacecreation/ModuleEntry.h"
#include "testing/StreamBuilder.h"

namespace fuzz {
namespace {

// The innermost open FreshGuids, or null when none is open and random GUIDs go unrecorded.
FreshGuids* recording = nullptr;

bool sequenceOn = false;
uint32_t sequenceFirst = 0;
uint32_t sequenceNext = 0;

void FillRandom(unsigned char* bytes, size_t count) {
  size_t filled = 0;
  while (filled < count) {
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop asks
    // for the rest until the buffer is full.
    const ssize_t got = getrandom(bytes + filled, count - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      std::fprintf(stderr, "fuzz: no random bytes for a GUID\n");
      std::abort();
    }
    filled += static_cast<size_t>(got);
  }
}

// Marks a GUID as version 4, variant 1, as the host's generator does.
GUID AsVersion4(GUID guid) {
  guid.Data3 = static_cast<uint16_t>((guid.Data3 & 0x0FFF) | 0x4000);
  guid.Data4[0] = static_cast<uint8_t>((guid.Data4[0] & 0x3F) | 0x80);
  return guid;
}

void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "\n==== %s\n%s\n", what, detail.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace

void NoteFreshGuid(const GUID& guid) {
  if (recording == nullptr) return;
  recording->made_.push_back(guid);
}

// The scopes form a stack through outer_, so they must end in the reverse order of their
// construction; otherwise `recording` would point to a destroyed object.
FreshGuids::FreshGuids() : outer_(recording) { recording = this; }

FreshGuids::~FreshGuids() { recording = outer_; }

bool FreshGuids::Holds(const char* sixteenBytes) const {
  const auto* bytes = reinterpret_cast<const unsigned char*>(sixteenBytes);
  for (const GUID& guid : made_) {
    const auto* made = reinterpret_cast<const unsigned char*>(&guid);
    // The XOR of the two: all zero when equal, the scrambling's running
    // key bytes when scrambled.
    const unsigned char first = bytes[0] ^ made[0];
    // One pass tests both forms. The first byte's XOR is taken as the starting key, so a scrambled
    // match needs no knowledge of where in the block the GUID lies.
    bool plain = true;
    bool scrambled = true;
    for (size_t i = 0; i < sizeof(GUID); ++i) {
      const unsigned char key = bytes[i] ^ made[i];
      plain = plain && key == 0;
      // The cast wraps the expected key at 256: a first key of 0xFE must be followed by 0xFF,
      // 0x00, 0x01.
      scrambled = scrambled && key == static_cast<unsigned char>(first + i);
    }
    if (plain || scrambled) return true;
  }
  return false;
}

GuidSequence::GuidSequence(uint32_t first) {
  if (sequenceOn) Fail("fuzz: nested GUID sequences", "");
  sequenceOn = true;
  sequenceFirst = first;
  sequenceNext = 0;
}

GuidSequence::~GuidSequence() { sequenceOn = false; }

GUID SequenceGuid(uint32_t first, uint32_t index) {
  GUID guid = {first + index, 0xF022, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    // The index goes into the last four bytes, high byte first: index 0x0102 ends in 00 00 01 02.
    guid.Data4[4 + i] = static_cast<uint8_t>(index >> (8 * (3 - i)));
  }
  return AsVersion4(guid);
}

void CheckGuidControl() {
  GUID expected = {};
  GUID made = {};
  {
    GuidSequence sequence(0xC0DE0000u);
    expected = SequenceGuid(0xC0DE0000u, 0);
    // The group must be constructed inside the scope and take the sequence's first GUID, as the
    // expected value is the one for index 0.
    Zel_ChannelGroup group;
    made = group.GetUniqueGroupGuid();
  }
  if (made != expected) {
    Fail("fuzz: the host does not take its GUIDs from this program",
         "expected " + GuidToString(expected) + ", the group has " +
             GuidToString(made) +
             "; link the program so that its CoCreateGuid takes the place of "
             "the host's (no -Bsymbolic, default visibility)");
  }
}

void StartEngine() {
  EngineInterface::StartGlobalEngine();
  // Registration goes through globalEngine, so the engine has to be started first.
  globalEngine->pluginManager.RegisterType(*GetType(), &InitDLL);
}

void StopEngine() { EngineInterface::StopGlobalEngine(); }

Bytes SaveGroup(Zel_ChannelGroup* group, const char* fileName) {
  ZelFileSaver saver;
  saver.SetSaveingFileName(fileName);
  saver.OpenMemory();
  group->Save(saver);
  const char* bytes = saver.GetBuffer();
  Bytes saved;
  // The bytes are copied out before CloseMemory, so the result does not depend on the saver's
  // buffer. A null buffer gives an empty result.
  if (bytes != nullptr) saved.assign(bytes, bytes + saver.GetBufferSize());
  saver.CloseMemory();
  return saved;
}

Zel_ChannelGroup* LoadGroup(const uint8_t* data, size_t size,
                            const char* fileName, bool* loaded) {
  std::unique_ptr<char[]> copy(new char[size]);
  if (size > 0) std::memcpy(copy.get(), data, size);
  ZelFileLoader loader;
  loader.SetBuffer(copy.get(), static_cast<int>(size), false);
  auto* group = new Zel_ChannelGroup();
  // The group joins the engine and gets its file name before Load runs. It is returned even when
  // Load answers false, so callers that care must pass `loaded`.
  globalEngine->AddChannelGroup(group);
  group->SetChannelGroupFileName(fileName);
  const bool answer = group->Load(loader);
  if (loaded != nullptr) *loaded = answer;
  return group;
}

namespace {

bool IsTagAt(const Bytes& bytes, size_t at) {
  if (at + 4 > bytes.size()) return false;
  for (size_t k = 0; k < 4; ++k) {
    const unsigned char c = static_cast<unsigned char>(bytes[at + k]);
    if (!std::isupper(c) && !std::isdigit(c)) return false;
  }
  return true;
}

// The start of a 16-byte span that covers `at` and holds, in `first`, a
// GUID of `madeFirst` and, in `again`, one of `madeAgain`; or -1.
long FreshGuidAround(const Bytes& first, const Bytes& again, size_t at,
                     const FreshGuids& madeFirst, const FreshGuids& madeAgain) {
  // Read once, at the first call; changing the variable later in the process has no effect.
  static const bool strict =
      std::getenv("BRINDLE_FUZZ_STRICT_GUIDS") != nullptr;
  if (strict || madeFirst.empty() || madeAgain.empty()) return -1;
  // The first differing byte may lie anywhere inside a GUID, since its earlier bytes can be equal
  // by chance. For a difference at 20, the starts 5 to 20 are tried.
  const size_t lowest = at >= 15 ? at - 15 : 0;
  for (size_t start = lowest; start <= at; ++start) {
    if (start + sizeof(GUID) > first.size() ||
        start + sizeof(GUID) > again.size()) {
      break;
    }
    if (madeAgain.Holds(again.data() + start) &&
        madeFirst.Holds(first.data() + start)) {
      return static_cast<long>(start);
    }
  }
  return -1;
}

// The start of the 8-byte block size that covers `at` in both streams (a
// size that follows a tag), or -1.
long BlockSizeAround(const Bytes& first, const Bytes& again, size_t at) {
  const size_t lowest = at >= 7 ? at - 7 : 0;
  for (size_t start = lowest; start <= at; ++start) {
    // The tag before the size must be the same in both streams, so that sizes of different items
    // are not paired.
    if (start >= 4 && start + 8 <= first.size() && start + 8 <= again.size() &&
        IsTagAt(first, start - 4) && IsTagAt(again, start - 4) &&
        std::memcmp(first.data() + start - 4, again.data() + start - 4, 4) ==
            0) {
      return static_cast<long>(start);
    }
  }
  return -1;
}

// The last tag-like item that starts at or before `at`, for the message.
std::string TagBefore(const Bytes& bytes, size_t at) {
  // Testing before decrementing visits `at` down to 0 without wrapping the unsigned index.
  for (size_t start = at + 1; start-- > 0;) {
    if (IsTagAt(bytes, start)) {
      return "\"" + std::string(bytes.data() + start, 4) + "\" at offset " +
             std::to_string(start);
    }
  }
  return "none";
}

}  // namespace

std::string DescribeRange(const Bytes& bytes, size_t begin, size_t end) {
  if (end > bytes.size()) end = bytes.size();
  if (begin >= end) return std::string();
  return DescribeBytes(Bytes(bytes.begin() + static_cast<long>(begin),
                             bytes.begin() + static_cast<long>(end)));
}

void CheckRoundTrip(const char* what, const Bytes& first, const Bytes& again,
                    const FreshGuids& madeFirst, const FreshGuids& madeAgain) {
  if (first.size() == again.size() &&
      (first.empty() ||
       std::memcmp(first.data(), again.data(), first.size()) == 0)) {
    return;
  }
  size_t at = 0;
  const size_t common =
      first.size() < again.size() ? first.size() : again.size();
  while (at < common) {
    if (first[at] == again[at]) {
      ++at;
      continue;
    }
    const long guid = FreshGuidAround(first, again, at, madeFirst, madeAgain);
    if (guid < 0) break;
    // The span found covers `at`, so this moves forward by at least one byte and the loop ends.
    at = static_cast<size_t>(guid) + sizeof(GUID);
  }
  // Equal contents up to the shorter length are not enough: 32 bytes against the same 32 plus one
  // still fail.
  if (at >= common && first.size() == again.size()) return;

  // The sizes of the blocks around a difference differ first; the message
  // names them and shows where the contents part.
  std::string sizes;
  // This second walk serves only the message; the failure is already decided. It steps over
  // differing block sizes and accepted GUIDs, so that the reported offset is where the contents
  // part and not an enclosing block's size.
  size_t content = at;
  while (content < common) {
    if (first[content] == again[content]) {
      ++content;
      continue;
    }
    long size = BlockSizeAround(first, again, content);
    if (size < 0) {
      const long guid =
          FreshGuidAround(first, again, content, madeFirst, madeAgain);
      if (guid < 0) break;
      content = static_cast<size_t>(guid) + sizeof(GUID);
      continue;
    }
    sizes += " " + TagBefore(first, static_cast<size_t>(size) - 4);
    content = static_cast<size_t>(size) + 8;
  }
  // Shows up to 32 bytes before the difference and 48 from it on: offset 40 gives the range 8 to
  // 88, which DescribeRange cuts at the end of each stream.
  const size_t from = content >= 32 ? content - 32 : 0;
  std::string detail = "saved first: " + std::to_string(first.size()) +
                       " bytes, saved again: " + std::to_string(again.size()) +
                       " bytes\n";
  if (!sizes.empty()) detail += "block sizes differ:" + sizes + "\n";
  detail += "contents differ at offset " + std::to_string(content) +
            ", last tag before it " + TagBefore(first, content) +
            "\nfirst:" + DescribeRange(first, from, content + 48) +
            "\nagain:" + DescribeRange(again, from, content + 48);
  Fail(what, detail);
}

}  // namespace fuzz

// Every GUID the host and the module make comes from here: the program's
// definition takes the place of the host library's.
HRESULT CoCreateGuid(GUID* guid) {
  if (guid == nullptr) return E_FAIL;
  // An open sequence takes precedence, and its GUIDs are not noted in any FreshGuids, so a
  // round-trip check would treat them as ordinary differences.
  if (fuzz::sequenceOn) {
    *guid = fuzz::SequenceGuid(fuzz::sequenceFirst, fuzz::sequenceNext++);
    return S_OK;
  }
  GUID made;
  fuzz::FillRandom(reinterpret_cast<unsigned char*>(&made), sizeof(made));
  *guid = fuzz::AsVersion4(made);
  fuzz::NoteFreshGuid(*guid);
  return S_OK;
}
