// Export macro of the InterfaceCreation module. Symbols are hidden by
// default; the entry points and the exported classes carry this macro.
#ifndef INTERFACECREATION_INTERFACECREATIONEXPORT_H_
#define INTERFACECREATION_INTERFACECREATIONEXPORT_H_

#if defined(_WIN32)
#if defined(INTERFACECREATION_BUILDING)
#define INTERFACECREATION_API __declspec(dllexport)
#else
#define INTERFACECREATION_API __declspec(dllimport)
#endif
#else
#define INTERFACECREATION_API __attribute__((visibility("default")))
#endif

// The abstract contracts (Interface, InterfaceCombination) have no code to
// export: everything they declare is pure or inline. Their type information
// is emitted wherever they are used; on ELF platforms this makes all those
// copies one, so that the host's and the module's agree.
#if defined(_WIN32)
#define INTERFACECREATION_CONTRACT
#else
#define INTERFACECREATION_CONTRACT __attribute__((visibility("default")))
#endif

#endif  // INTERFACECREATION_INTERFACECREATIONEXPORT_H_
