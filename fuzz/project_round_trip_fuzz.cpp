// Makes a project from the input and checks its round trip against its
// plain model (testing/ProjectRoundTrip.h): every choice the generator of
// testing/ProjectGenerator.h makes, and every change of the definitions
// before the class instances load again, is read from the input's bytes.
// What the module saves must load back exactly, in both saved forms, save
// again as the same bytes, and give back exactly the values the signature
// rules keep. A failure prints what differs and aborts, so that libFuzzer
// keeps the input. The GUIDs come from a fixed sequence, so that one input
// always makes the same project.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "testing/ProjectGenerator.h"
#include "testing/ProjectRoundTrip.h"

namespace {

// The first field of the project's first GUID (fuzz::GuidSequence).
constexpr uint32_t kProjectGuids = 0x50A00000u;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool checked = (fuzz::CheckGuidControl(), true);
  (void)checked;
  fuzz::GuidSequence guids(kProjectGuids);
  InputChoices choices(data, size);
  const RoundTripResult result = CheckRoundTrip(choices, RoundTripOptions{});
  if (result.failures.empty()) return 0;
  std::fprintf(stderr, "\n==== project round trip: %zu failures\n",
               result.failures.size());
  for (const std::string& failure : result.failures) {
    std::fprintf(stderr, "%s\n", failure.c_str());
  }
  std::fflush(stderr);
  std::abort();
}
