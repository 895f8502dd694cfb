// Asks the processor to fetch memory that a loop is about to read, so that
// the reads of several scattered objects overlap instead of waiting on one
// another. Only a hint: it never faults and changes nothing.
#ifndef INTERFACECREATION_CORE_PREFETCH_H_
#define INTERFACECREATION_CORE_PREFETCH_H_

#if defined(_MSC_VER) && !defined(__clang__)
#include <xmmintrin.h>
#endif

inline void Prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address);
#elif defined(_MSC_VER)
  _mm_prefetch(static_cast<const char*>(address), _MM_HINT_T0);
#else
  (void)address;
#endif
}

#endif  // INTERFACECREATION_CORE_PREFETCH_H_
