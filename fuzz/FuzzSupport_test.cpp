// The round-trip oracle of the fuzz targets: which differences between two
// saved byte strings it passes over, and that it aborts on every other.
#include "fuzz/FuzzSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "interfacecreation/IItemChannel.h"

namespace {

using fuzz::Bytes;

// The bytes: a prefix, the GUID's 16 bytes, a suffix; scrambled as a
// "SAPR" block when asked.
Bytes WithGuid(const GUID& guid, bool scrambled) {
  Bytes bytes = {'I', 'N', 'I', 'D', 16, 0, 0, 0, 0, 0, 0, 0};
  const char* raw = reinterpret_cast<const char*>(&guid);
  bytes.insert(bytes.end(), raw, raw + sizeof(guid));
  bytes.insert(bytes.end(), {'I', 'C', 'I', 'C'});
  if (scrambled) {
    ScrambleChannelData(bytes.data(), static_cast<uint32_t>(bytes.size()));
  }
  return bytes;
}

GUID Made() {
  GUID guid;
  CoCreateGuid(&guid);
  return guid;
}

struct Case {
  const char* name;
  bool firstFresh;  // the first string's GUID was made in the first load
  bool againFresh;  // the second string's GUID was made in the second load
  bool scrambled;
  bool passes;
};

const Case kCases[] = {
    {"made up in both loads", true, true, false, true},
    {"made up in both loads, scrambled", true, true, true, true},
    {"read in the first load, made up in the second", false, true, false,
     false},
    {"made up in the first load, another read in the second", true, false,
     false, false},
};

TEST(FuzzRoundTripTest, GuidsMadeUpInBothLoadsAreTheOnlyDifferencePassed) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fuzz::FreshGuids madeFirst;
    const GUID firstGuid = Made();
    fuzz::FreshGuids madeAgain;
    const GUID againGuid = Made();
    const GUID other = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    const Bytes first = WithGuid(c.firstFresh ? firstGuid : other, c.scrambled);
    const Bytes again = WithGuid(c.againFresh ? againGuid : other, c.scrambled);
    auto check = [&] {
      fuzz::CheckRoundTrip("differs", first, again, madeFirst, madeAgain);
    };
    if (c.passes) {
      check();
    } else {
      EXPECT_DEATH(check(), "differs");
    }
  }
}

TEST(FuzzRoundTripTest, EqualBytesPassAndAnyOtherDifferenceAborts) {
  fuzz::FreshGuids madeFirst;
  fuzz::FreshGuids madeAgain;
  const Bytes bytes = WithGuid(Made(), false);
  fuzz::CheckRoundTrip("differs", bytes, bytes, madeFirst, madeAgain);

  Bytes changed = bytes;
  changed.back() ^= 1;
  EXPECT_DEATH(
      fuzz::CheckRoundTrip("differs", bytes, changed, madeFirst, madeAgain),
      "contents differ at offset 31");
  Bytes longer = bytes;
  longer.push_back('x');
  EXPECT_DEATH(
      fuzz::CheckRoundTrip("differs", bytes, longer, madeFirst, madeAgain),
      "saved again: 33 bytes");
}

TEST(FuzzGuidSequenceTest, TheHostTakesItsGuidsFromTheSequence) {
  fuzz::CheckGuidControl();
  GUID first;
  GUID second;
  {
    fuzz::GuidSequence sequence(0xABC00000u);
    CoCreateGuid(&first);
    CoCreateGuid(&second);
  }
  EXPECT_EQ(first, fuzz::SequenceGuid(0xABC00000u, 0));
  EXPECT_EQ(second, fuzz::SequenceGuid(0xABC00000u, 1));
  EXPECT_NE(first, second);
}

}  // namespace
