/*
 * Walks each combination of the project's channel and adds a little of every object it meets to
 * one running sum, which only keeps the reads alive. The clock covers the whole walk, so its
 * getter calls and null checks are timed too.
 */
#include "bench/TeardownFloor.h"

#include <cstdint>

#include "bench/BenchProject.h"
#include "interfacecreation/IItemText.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/MemberInstance.h"

namespace {

// What reading the instance's objects gives, so that none of the reads can
// be left out.
uintptr_t VisitInstance(Interface* iface, int instanceNr) {
  uintptr_t seen = 0;
  for (int m = 0; m < iface->GetMemberCount(); ++m) {
    MemberInstance* object = iface->GetInstanceInterfaceMember(instanceNr, m);
    if (object == nullptr) continue;
    // Loads the first word without calling the object, hence the null check before it.
    seen += *reinterpret_cast<const uintptr_t*>(object);
    if (iface->GetMemberNrType(m) == kClassTypeText) {
      const char* text = static_cast<IItemText*>(object)->GetText();
      // One character is read, however long the text: "abc" adds 97, an empty text its terminator,
      // 0.
      if (text != nullptr) seen += static_cast<unsigned char>(text[0]);
    }
  }
  return seen;
}

}  // namespace

Sample VisitWhatTeardownDestroys(const BenchProject& project) {
  InterfaceCreation* channel = project.Channel();
  uintptr_t seen = 0;
  SampleClock clock;
  for (int c = 0; c < channel->GetInterfaceClassCount(); ++c) {
    InterfaceCombination* combination = channel->GetInterfaceComb(c);
    if (combination == nullptr) continue;
    for (int p = 0; p < combination->GetInterfaceCount(); ++p) {
      Interface* iface = combination->GetInterface(p);
      if (iface == nullptr) continue;
      // Instance numbers are asked for per position, as each belongs to that position's interface.
      seen += VisitInstance(iface, combination->GetInternalInstanceNr(p));
      for (int i = 0; i < combination->GetInstanceCount(); ++i) {
        seen += VisitInstance(iface, combination->GetInterfaceInstanceNr(p, i));
      }
    }
  }
  // Uses the sum before the clock stops, so the compiler must produce it.
  benchmark::DoNotOptimize(seen);
  return clock.Stop();
}
