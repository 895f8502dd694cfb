// Loads a channel group from arbitrary bytes into a fresh engine that knows
// the InterfaceCreation channel type and saves whatever was loaded (S1),
// whatever the loaders answered. S1 is then loaded into another fresh engine
// and saved again (S2). A damaged file must never crash, read or write out
// of bounds, leak or hang; and what the savers write must read back as
// itself: S2 must equal S1, except where an object got a made-up GUID in
// both loads instead of one read from the data (fuzz::CheckRoundTrip): the
// innermost of channels nested deeper than the module loads, for example.
//
// The low bit of the input's size picks the form both saves write: odd
// sizes save as into a named file (channel members in the "SAPR" form), even
// ones as into memory (the plain form). The loaders read either form.
#include <cstddef>
#include <cstdint>

#include "brindle/Zel_ChannelGroup.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Loads the bytes into a fresh engine and answers what the loaded group
// saves.
fuzz::Bytes LoadAndSave(const uint8_t* data, size_t size,
                        const char* fileName) {
  fuzz::StartEngine();
  fuzz::Bytes saved =
      fuzz::SaveGroup(fuzz::LoadGroup(data, size, fileName), fileName);
  fuzz::StopEngine();
  return saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > static_cast<size_t>(INT32_MAX)) return 0;
  static const bool checked = (fuzz::CheckGuidControl(), true);
  (void)checked;
  const char* fileName = size % 2 == 1 ? fuzz::kNamedFile : nullptr;

  fuzz::FreshGuids madeFirst;
  const fuzz::Bytes first = LoadAndSave(data, size, fileName);
  fuzz::FreshGuids madeAgain;
  const fuzz::Bytes again = LoadAndSave(
      reinterpret_cast<const uint8_t*>(first.data()), first.size(), fileName);
  fuzz::CheckRoundTrip("channel group: saved, loaded and saved again differs",
                       first, again, madeFirst, madeAgain);
  return 0;
}
