/*
 * Keeps a growing list of floats and carries it through a tagged stream. Saving writes the base
 * channel's part first, then the count under ZDNC and the raw floats under ZDNV. Loading reads in
 * the same order and checks count and block against each other before the stored numbers change.
 */
#include "brindle/Zel_DataChannel.h"

#include "HostChannelTypeDescriptor.h"
#include "brindle/HostChannelTypes.h"
#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"

Zel_DataChannel::Zel_DataChannel() {
  SetChannelTypeDescriptor(MakeHostChannelType("Data", kDataChannelTypeGuid));
  SetChannelInterfaceType(5);
}

Zel_DataChannel::~Zel_DataChannel() = default;

bool Zel_DataChannel::SaveChannel(ZelFileSaver& saver) {
  // Raised before anything can fail, so failed attempts are counted too; LoadChannel does the
  // same.
  ++saveCount_;
  if (!Zel_Channel::SaveChannel(saver)) {
    return false;
  }
  const int32_t count = static_cast<int32_t>(numbers_.size());
  saver.SaveTaggedInt32(StreamTag("ZDNC"), count);
  saver.SaveTaggedBlock(StreamTag("ZDNV"), numbers_.data(),
                        numbers_.size() * sizeof(float));
  return !saver.HasError();
}

bool Zel_DataChannel::LoadChannel(ZelFileLoader& loader,
                                  Zel_ChannelGroup* group) {
  ++loadCount_;
  if (!Zel_Channel::LoadChannel(loader, group)) {
    return false;
  }
  int32_t count = 0;
  const bool hasCount = loader.ReadTaggedInt32(StreamTag("ZDNC"), &count);
  // Bounds the count before memory is allocated for it, at four bytes a float: with 12 bytes
  // remaining, 3 passes and 4 is refused. The negative test comes first because the cast would
  // turn -1 into a huge number.
  if (count < 0 ||
      static_cast<uint64_t>(count) > loader.GetRemainingBytes() / 4) {
    return false;
  }
  std::vector<float> numbers(static_cast<size_t>(count));
  if (loader.GetInfoIfTag(StreamTag("ZDNV"))) {
    // A block whose size disagrees with the count is refused whole.
    const int64_t size = loader.PeekBlockSize();
    if (size < 0 ||
        static_cast<uint64_t>(size) != numbers.size() * sizeof(float)) {
      return false;
    }
    loader.CopyTagDataToPointer(numbers.data(), static_cast<uint64_t>(size));
  } else if (hasCount && count > 0) {
    return false;
  }
  // Reached only after the checks above, so a refused load keeps the old numbers. A count of 0
  // without a block empties the list.
  numbers_.swap(numbers);
  return true;
}

int Zel_DataChannel::GetNumberCount() {
  return static_cast<int>(numbers_.size());
}

float Zel_DataChannel::GetNumber(int index) {
  // The 0.0f for a bad index looks like a stored zero; GetNumberCount tells them apart.
  if (index < 0 || static_cast<size_t>(index) >= numbers_.size()) {
    return 0.0f;
  }
  return numbers_[static_cast<size_t>(index)];
}

void Zel_DataChannel::AddNumber(float number) { numbers_.push_back(number); }

void Zel_DataChannel::ClearNumbers() { numbers_.clear(); }

int Zel_DataChannel::GetSaveCount() { return saveCount_; }

int Zel_DataChannel::GetLoadCount() { return loadCount_; }
