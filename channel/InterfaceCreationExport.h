// Export macro of the InterfaceCreation module. Symbols are hidden by
// default; the entry points and the exported classes carry this macro.
#ifndef INTERFACECREATION_CHANNEL_INTERFACECREATIONEXPORT_H_
#define INTERFACECREATION_CHANNEL_INTERFACECREATIONEXPORT_H_

#if defined(_WIN32)
#if defined(INTERFACECREATION_BUILDING)
#define INTERFACECREATION_API __declspec(dllexport)
#else
#define INTERFACECREATION_API __declspec(dllimport)
#endif
#else
#define INTERFACECREATION_API __attribute__((visibility("default")))
#endif

#endif  // INTERFACECREATION_CHANNEL_INTERFACECREATIONEXPORT_H_
