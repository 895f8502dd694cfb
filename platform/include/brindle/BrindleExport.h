// Export macro of the host stand-in library. Symbols are hidden by default;
// only what is marked BRINDLE_API is visible to modules.
#ifndef BRINDLE_BRINDLEEXPORT_H_
#define BRINDLE_BRINDLEEXPORT_H_

#if defined(_WIN32)
#if defined(BRINDLE_BUILDING)
#define BRINDLE_API __declspec(dllexport)
#else
#define BRINDLE_API __declspec(dllimport)
#endif
#else
#define BRINDLE_API __attribute__((visibility("default")))
#endif

#endif  // BRINDLE_BRINDLEEXPORT_H_
