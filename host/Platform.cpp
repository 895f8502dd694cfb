/*
 * Supplies the GUID and clock functions the host needs where Windows does not provide them, and
 * GUID text parsing for every platform. CoCreateGuid draws random bytes and stamps the version and
 * variant bits on them. GuidFromString checks length, braces and hyphens before it reads digits,
 * and writes its result once the whole text has been accepted; MakeGuid builds on it for callers
 * that need no error report.
 */
#include "brindle/Platform.h"

#include <cstdio>
#include <cstring>

#if !defined(_WIN32)
#include <sys/random.h>
#include <time.h>

#include <cerrno>
#endif

namespace {

// Offsets of the hyphens in the unbraced 36-character text form.
constexpr int kHyphenOffsets[] = {8, 13, 18, 23};
constexpr size_t kUnbracedLength = 36;

int HexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

// Reads `digits` hex digits at text; false when one of them is not hex.
bool ParseHex(const char* text, int digits, uint64_t* value) {
  // Each digit shifts the earlier ones up by four bits: "1E" gives 1, then 0x1E. The longest field
  // read here has 12 digits, 48 bits, so nothing overflows. `value` is untouched on failure.
  uint64_t result = 0;
  for (int i = 0; i < digits; ++i) {
    int digit = HexValue(text[i]);
    if (digit < 0) return false;
    result = (result << 4) | static_cast<uint64_t>(digit);
  }
  *value = result;
  return true;
}

#if !defined(_WIN32)
// Fills the bytes from the kernel's random source, falling back on the
// device file where getrandom is unavailable.
bool FillRandom(unsigned char* bytes, size_t count) {
  size_t filled = 0;
  while (filled < count) {
    // May deliver fewer bytes than asked for or be interrupted by a signal, so the loop asks for
    // the remainder.
    ssize_t got = getrandom(bytes + filled, count - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    filled += static_cast<size_t>(got);
  }
  if (filled == count) return true;

  std::FILE* device = std::fopen("/dev/urandom", "rb");
  if (device == nullptr) return false;
  // Starts again from the first byte, whatever getrandom had already filled.
  size_t read = std::fread(bytes, 1, count, device);
  std::fclose(device);
  return read == count;
}
#endif

}  // namespace

#if !defined(_WIN32)

HRESULT CoCreateGuid(GUID* guid) {
  if (guid == nullptr) return E_FAIL;
  unsigned char bytes[16];
  if (!FillRandom(bytes, sizeof(bytes))) {
    std::memset(guid, 0, sizeof(GUID));
    return E_FAIL;
  }
  std::memcpy(guid, bytes, sizeof(GUID));
  // Puts version 4 in the top four bits and keeps the rest: 0xABCD becomes 0x4BCD. The next line
  // sets the top two bits of its byte to binary 10, so 0xFF becomes 0xBF.
  guid->Data3 = static_cast<uint16_t>((guid->Data3 & 0x0FFF) | 0x4000);
  guid->Data4[0] = static_cast<uint8_t>((guid->Data4[0] & 0x3F) | 0x80);
  return S_OK;
}

namespace {
uint32_t tickCountOffset = 0;
}  // namespace

uint32_t GetTickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t milliseconds = static_cast<uint64_t>(now.tv_sec) * 1000u +
                          static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  // Wraps to 0 after 2^32 milliseconds, about 49.7 days. The unsigned difference of two readings
  // stays right across one wrap.
  return static_cast<uint32_t>(milliseconds) + tickCountOffset;
}

void SetTickCountOffset(uint32_t offset) { tickCountOffset = offset; }

int DisableThreadLibraryCalls(void* /*module*/) { return 1; }

bool operator==(const GUID& a, const GUID& b) {
  return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

#endif  // !_WIN32

bool IsZeroGuid(const GUID& guid) {
  static const GUID kZero{};
  return guid == kZero;
}

bool GuidFromString(const char* text, GUID* guid) {
  if (text == nullptr || guid == nullptr) return false;
  size_t length = std::strlen(text);
  if (length == kUnbracedLength + 2) {
    if (text[0] != '{' || text[length - 1] != '}') return false;
    // Stepping over the brace lets both forms share the same offsets from here on.
    ++text;
  } else if (length != kUnbracedLength) {
    return false;
  }
  for (int offset : kHyphenOffsets) {
    if (text[offset] != '-') return false;
  }

  uint64_t data1 = 0, data2 = 0, data3 = 0, clockSeq = 0, node = 0;
  if (!ParseHex(text, 8, &data1) || !ParseHex(text + 9, 4, &data2) ||
      !ParseHex(text + 14, 4, &data3) || !ParseHex(text + 19, 4, &clockSeq) ||
      !ParseHex(text + 24, 12, &node)) {
    return false;
  }
  GUID parsed;
  parsed.Data1 = static_cast<uint32_t>(data1);
  parsed.Data2 = static_cast<uint16_t>(data2);
  parsed.Data3 = static_cast<uint16_t>(data3);
  parsed.Data4[0] = static_cast<uint8_t>(clockSeq >> 8);
  parsed.Data4[1] = static_cast<uint8_t>(clockSeq);
  for (int i = 0; i < 6; ++i) {
    // Takes the highest byte first: for 0x3565000C61D5 the shifts run from 40 down to 0 and give
    // 0x35 through 0xD5.
    parsed.Data4[2 + i] = static_cast<uint8_t>(node >> (8 * (5 - i)));
  }
  *guid = parsed;
  return true;
}

// Malformed or null text gives the zero GUID, so the result cannot tell bad text from a
// written-out zero GUID.
GUID MakeGuid(const char* text) {
  GUID guid{};
  GuidFromString(text, &guid);
  return guid;
}
