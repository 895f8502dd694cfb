// Loads one class instance from arbitrary bytes into the intact project of
// fuzz/FuzzProject.h, the way a module that holds class instances reads
// its own data. The input's first byte picks the form and the combination:
// bit 0 set, with signatures (LoadInstanceWithSignatures and
// SaveInstanceWithSignatures), else without (LoadInstance, SaveInstance);
// the next bit, the combination ("Combined" of group A or "Cross" of group
// B). The rest is the class instance's data.
//
// The data is loaded into a class instance freshly made with CreateInstance
// and saved with the matching saver (T1); that class instance is removed, T1
// is loaded into a second fresh one and saved again (T2). T2 must equal T1,
// except where an object got a made-up GUID in both loads
// (fuzz::CheckRoundTrip).
// A load may change the project's shared values, so every input gets a
// fresh engine and the project built anew.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"
#include "fuzz/FuzzProject.h"
#include "fuzz/FuzzSupport.h"
#include "interfacecreation/InterfaceCombination.h"

namespace {

using fuzz::Bytes;

// Loads the bytes (an exact-size heap copy) into a new class instance of
// the combination and answers what the matching saver writes for it; *index
// receives the index of the class instance's record.
Bytes LoadAndSave(InterfaceCombination* combination, Zel_ChannelGroup* group,
                  bool withSignatures, const char* data, size_t size,
                  fuzz::HeldClassInstance* instance, int* index) {
  *index = fuzz::CreateClassInstance(combination, instance);
  if (*index < 0) std::abort();
  std::unique_ptr<char[]> copy(new char[size]);
  if (size > 0) std::memcpy(copy.get(), data, size);
  ZelFileLoader loader;
  loader.SetBuffer(copy.get(), static_cast<int>(size), false);
  if (withSignatures) {
    combination->LoadInstanceWithSignatures(&loader, instance, group);
  } else {
    combination->LoadInstance(&loader, instance, group);
  }

  ZelFileSaver saver;
  saver.OpenMemory();
  if (withSignatures) {
    combination->SaveInstanceWithSignatures(&saver, *index);
  } else {
    combination->SaveInstance(&saver, *index);
  }
  const char* bytes = saver.GetBuffer();
  Bytes saved;
  if (bytes != nullptr) saved.assign(bytes, bytes + saver.GetBufferSize());
  saver.CloseMemory();
  return saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > static_cast<size_t>(INT32_MAX)) return 0;
  static const bool checked = (fuzz::CheckGuidControl(), true);
  (void)checked;
  const bool withSignatures = (data[0] & 1) != 0;
  const int which = (data[0] >> 1) & 1;

  fuzz::StartEngine();
  fuzz::Project project = fuzz::BuildProject();
  InterfaceCombination* combination = project.combinations[which];
  Zel_ChannelGroup* group = project.combinationGroups[which];

  fuzz::FreshGuids madeFirst;
  fuzz::HeldClassInstance first;
  int index = -1;
  Bytes saved = LoadAndSave(combination, group, withSignatures,
                            reinterpret_cast<const char*>(data) + 1, size - 1,
                            &first, &index);
  // What the first class instance holds (a channel of its own, with
  // interfaces that the registry knows) must not meet the second load.
  combination->RemoveInstance(index, true);

  fuzz::FreshGuids madeAgain;
  fuzz::HeldClassInstance second;
  Bytes again = LoadAndSave(combination, group, withSignatures, saved.data(),
                            saved.size(), &second, &index);
  fuzz::StopEngine();

  fuzz::CheckRoundTrip(
      withSignatures
          ? "class instance with signatures: saved, loaded and saved again "
            "differs"
          : "class instance: saved, loaded and saved again differs",
      saved, again, madeFirst, madeAgain);
  return 0;
}
