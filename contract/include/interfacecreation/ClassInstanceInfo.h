// A combination's record of one class instance (or of its internal
// instance, index kInternalInstanceIndex): per position, the number of the
// interface instance that belongs to it. Numbers are stored plus one, so
// that an entry never written, or one past the end, reads as -1 ("none").
#ifndef INTERFACECREATION_CLASSINSTANCEINFO_H_
#define INTERFACECREATION_CLASSINSTANCEINFO_H_

#include <stdint.h>

#include <cstddef>
#include <vector>

// The index of a combination's internal instance, which is no class
// instance and so has no index in the combination's list.
constexpr int32_t kInternalInstanceIndex = -2;

struct ClassInstanceInfo {
  int32_t index_ = -1;
  int32_t instanceNr_ = -1;
  bool skipSave_ = false;
  std::vector<int32_t> interfaceInstances_;

  // The interface instance number at the position, or -1.
  int GetInterfaceInstance(int position) const {
    if (position < 0 ||
        static_cast<std::size_t>(position) >= interfaceInstances_.size()) {
      return -1;
    }
    return interfaceInstances_[static_cast<std::size_t>(position)] - 1;
  }

  // Stores the number at the position, growing the array with zeros (none).
  void SetInterfaceInstance(int position, int interfaceInstanceNr) {
    if (position < 0) return;
    if (static_cast<std::size_t>(position) >= interfaceInstances_.size()) {
      interfaceInstances_.resize(static_cast<std::size_t>(position) + 1, 0);
    }
    interfaceInstances_[static_cast<std::size_t>(position)] =
        interfaceInstanceNr + 1;
  }
};

#endif  // INTERFACECREATION_CLASSINSTANCEINFO_H_
