#include "host/ZelFileSaver.h"

#include <climits>
#include <cstring>

namespace {

// Room reserved for a memory stream that may grow large, so that it does
// not reallocate over and over while small items are appended.
constexpr size_t kLargeStreamReserve = 1u << 20;

constexpr uint64_t kMaxWrite = static_cast<uint64_t>(INT_MAX);

}  // namespace

ZelFileSaver::ZelFileSaver() = default;

ZelFileSaver::~ZelFileSaver() {
  if (file_ != nullptr) std::fclose(file_);
}

void ZelFileSaver::SetSaveingFileName(const char* fileName) {
  hasFileName_ = fileName != nullptr;
  fileName_ = hasFileName_ ? fileName : "";
}

void ZelFileSaver::OpenMemory() {
  memoryMode_ = true;
  memory_.clear();
  if (mightBeLarge_) memory_.reserve(kLargeStreamReserve);
}

void ZelFileSaver::CloseMemory() {
  memoryMode_ = false;
  std::vector<char>().swap(memory_);
}

char* ZelFileSaver::GetBuffer() {
  return (memoryMode_ && !memory_.empty()) ? memory_.data() : nullptr;
}

int ZelFileSaver::GetBufferSize() {
  return memoryMode_ ? static_cast<int>(memory_.size()) : 0;
}

void ZelFileSaver::SetifMightBeLargeFile(bool mightBeLarge) {
  mightBeLarge_ = mightBeLarge;
  if (mightBeLarge_ && memoryMode_) memory_.reserve(kLargeStreamReserve);
}

bool ZelFileSaver::OpenFile(const char* fileName) {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  SetSaveingFileName(fileName);
  file_ = fileName != nullptr ? std::fopen(fileName, "wb") : nullptr;
  error_ = file_ == nullptr;
  return !error_;
}

bool ZelFileSaver::CloseFile() {
  if (file_ == nullptr) return false;
  if (std::fflush(file_) != 0) error_ = true;
  if (std::fclose(file_) != 0) error_ = true;
  file_ = nullptr;
  return !error_;
}

const char* ZelFileSaver::GetSaveingFileName() const {
  return hasFileName_ ? fileName_.c_str() : nullptr;
}

int ZelFileSaver::Write(const void* data, uint64_t size) {
  if (error_) return -1;
  if (size == 0) return 0;
  if (data == nullptr || size > kMaxWrite) {
    error_ = true;
    return -1;
  }
  if (memoryMode_) {
    if (size > kMaxWrite - memory_.size()) {
      error_ = true;
      return -1;
    }
    const char* bytes = static_cast<const char*>(data);
    memory_.insert(memory_.end(), bytes, bytes + size);
    return static_cast<int>(size);
  }
  if (file_ == nullptr ||
      std::fwrite(data, 1, static_cast<size_t>(size), file_) != size) {
    error_ = true;
    return -1;
  }
  return static_cast<int>(size);
}

int ZelFileSaver::SaveTag(const char* tag) {
  if (tag == nullptr) return Write(nullptr, 4);
  char bytes[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4 && tag[i] != '\0'; ++i) bytes[i] = tag[i];
  return Write(bytes, sizeof(bytes));
}

int ZelFileSaver::SaveBlockSize(uint64_t size) {
  unsigned char bytes[8];
  for (int i = 0; i < 8; ++i) {
    bytes[i] = static_cast<unsigned char>(size >> (8 * i));
  }
  return Write(bytes, sizeof(bytes));
}

int ZelFileSaver::SaveDataToFile(const void* data, uint64_t size) {
  return Write(data, size);
}

int ZelFileSaver::SaveTaggedBlock(const char* tag, const void* data,
                                  uint64_t size) {
  int tagBytes = SaveTag(tag);
  int sizeBytes = SaveBlockSize(size);
  int dataBytes = SaveDataToFile(data, size);
  if (tagBytes < 0 || sizeBytes < 0 || dataBytes < 0) return -1;
  int64_t total = int64_t{tagBytes} + sizeBytes + dataBytes;
  return total > INT_MAX ? INT_MAX : static_cast<int>(total);
}

int ZelFileSaver::SaveTaggedInt32(const char* tag, int32_t value) {
  return SaveTaggedBlock(tag, &value, sizeof(value));
}

int ZelFileSaver::SaveTaggedBool(const char* tag, bool value) {
  unsigned char byte = value ? 1 : 0;
  return SaveTaggedBlock(tag, &byte, 1);
}

int ZelFileSaver::SaveTaggedGuid(const char* tag, const GUID& guid) {
  return SaveTaggedBlock(tag, &guid, sizeof(guid));
}
