// The few operating-system services the host and the module use, behind one
// header: GUIDs, the millisecond tick count and the per-thread notification
// switch of a loaded library. A Windows build takes the platform's own; other
// systems get the equivalents defined here. No part of the C++ standard
// library is used, so that the public headers that include this one compile
// for any target (the text form of a GUID is in GuidText.h).
//
// BRINDLE_OWN_GUID_TYPE makes a Windows build declare the GUID type here
// instead of taking <windows.h>: for checking declarations on a machine
// without the platform's headers.
#ifndef BRINDLE_PLATFORM_H_
#define BRINDLE_PLATFORM_H_

#include <stddef.h>
#include <stdint.h>

#include "brindle/BrindleExport.h"

#if defined(_WIN32) && !defined(BRINDLE_OWN_GUID_TYPE)
#include <windows.h>
#else

// A 16-byte identifier in the platform's memory layout: a 32-bit and two
// 16-bit fields (little-endian on every supported platform), then 8 bytes.
struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

// Fills *guid with a random version-4 GUID from the system's random source.
// Answers S_OK, or E_FAIL (and a zero GUID) when no randomness is available.
BRINDLE_API HRESULT CoCreateGuid(GUID* guid);

// Milliseconds since an arbitrary fixed point, wrapping at 2^32.
BRINDLE_API uint32_t GetTickCount();
// Host-side: shifts what GetTickCount answers, so that tests can stand at
// any uptime (the count passes 2^31 after about 24.8 days).
BRINDLE_API void SetTickCountOffset(uint32_t offset);

// Loaded libraries get no per-thread notifications on this platform; kept so
// that module code reads the same on every platform. Answers nonzero.
BRINDLE_API int DisableThreadLibraryCalls(void* module);

#endif  // _WIN32 && !BRINDLE_OWN_GUID_TYPE

static_assert(sizeof(GUID) == 16, "GUID must be 16 bytes");

// The stored formats are defined in the little-endian memory layout of the
// platform; a big-endian build would need explicit byte swapping.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "Brindle stream formats assume a little-endian platform"
#endif

// The platform's headers define these for their GUID type.
#if !defined(_WIN32) || defined(BRINDLE_OWN_GUID_TYPE)
BRINDLE_API bool operator==(const GUID& a, const GUID& b);
BRINDLE_API bool operator!=(const GUID& a, const GUID& b);
#endif

// True when all 16 bytes are zero.
BRINDLE_API bool IsZeroGuid(const GUID& guid);

// Parses the braced form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (also without
// braces, either case of hex digits). Answers false and leaves *guid unchanged
// on malformed text.
BRINDLE_API bool GuidFromString(const char* text, GUID* guid);

// A GUID from its text form, for constants; a malformed text gives zero.
BRINDLE_API GUID MakeGuid(const char* text);

// Hash of a GUID, for unordered containers.
struct GuidHash {
  size_t operator()(const GUID& guid) const noexcept {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&guid);
    uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (int i = 0; i < 16; ++i) {
      hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    return static_cast<size_t>(hash);
  }
};

#endif  // BRINDLE_PLATFORM_H_
