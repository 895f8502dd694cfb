#include "brindle/ZelFileSaver.h"

#include <atomic>
#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include "brindle/FileSystem.h"

namespace {

// Room reserved for a memory stream that may grow large, so that it does
// not reallocate over and over while small items are appended.
constexpr uint64_t kLargeStreamReserve = 1u << 20;

constexpr uint64_t kMaxWrite = static_cast<uint64_t>(INT_MAX);

// The file system given with SetFileSystem, or null for the platform's.
FileSystem* givenFileSystem = nullptr;
// Savers with a file open, of the whole process: the file system may change
// only while there are none.
std::atomic<int> openFiles{0};

FileSystem& Files() {
  return givenFileSystem != nullptr ? *givenFileSystem : FileSystem::Platform();
}

}  // namespace

void ZelFileSaver::SetFileSystem(FileSystem* fileSystem) {
  assert(openFiles == 0 && "the file system changed under an open file");
  givenFileSystem = fileSystem;
}

ZelFileSaver::ZelFileSaver() = default;

ZelFileSaver::~ZelFileSaver() {
  if (file_ == nullptr) return;
  // Nobody asked for this file to be committed, and nobody is left to hear
  // that it was not: say so where a developer or user will see it (without
  // allocating). Code that unwinds on an exception discards its file first.
  std::fprintf(stderr,
               "ZelFileSaver: %s was not saved (the saver was destroyed "
               "before CloseFile)\n",
               target_.c_str());
  DiscardFile();
}

void ZelFileSaver::SetSaveingFileName(const char* fileName) {
  hasFileName_ = fileName != nullptr;
  fileName_ = hasFileName_ ? fileName : "";
}

void ZelFileSaver::OpenMemory() {
  memoryMode_ = true;
  // The room of an earlier stream is kept for this one.
  memory_.Clear();
  if (mightBeLarge_) memory_.Reserve(kLargeStreamReserve);
}

void ZelFileSaver::CloseMemory() {
  memoryMode_ = false;
  memory_.Free();
}

char* ZelFileSaver::GetBuffer() {
  return (memoryMode_ && memory_.Size() > 0) ? memory_.Data() : nullptr;
}

int ZelFileSaver::GetBufferSize() {
  return memoryMode_ ? static_cast<int>(memory_.Size()) : 0;
}

void ZelFileSaver::SetifMightBeLargeFile(bool mightBeLarge) {
  mightBeLarge_ = mightBeLarge;
  if (mightBeLarge_ && memoryMode_) memory_.Reserve(kLargeStreamReserve);
}

bool ZelFileSaver::Fail(FileFailure failure, int errorNumber) {
  fileFailure_ = failure;
  fileErrorNumber_ = errorNumber;
  error_ = true;
  return false;
}

bool ZelFileSaver::OpenFile(const char* fileName) {
  DiscardFile();
  // A new stream: writes go to the file from here on.
  memoryMode_ = false;
  memory_.Free();
  SetSaveingFileName(fileName);
  error_ = true;
  fileFailure_ = kNoFileFailure;
  if (fileName == nullptr || fileName[0] == '\0') {
    return Fail(kNoFileName, ENOENT);
  }
  FileSystem& files = Files();
  FileSystem::Target target;
  if (!files.Inspect(fileName, &target)) return Fail(kSystemFailure, errno);
  // Only a regular file is replaced, or a name where nothing stands.
  FileFailure refused = kNoFileFailure;
  switch (target.kind) {
    case FileSystem::Kind::kAbsent:
    case FileSystem::Kind::kRegular:
      break;
    case FileSystem::Kind::kFolder:
      refused = kFolderTarget;
      break;
    case FileSystem::Kind::kFifo:
      refused = kFifoTarget;
      break;
    case FileSystem::Kind::kDevice:
      refused = kDeviceTarget;
      break;
    case FileSystem::Kind::kSocket:
      refused = kSocketTarget;
      break;
    case FileSystem::Kind::kOther:
      refused = kOtherTarget;
      break;
  }
  if (refused != kNoFileFailure) {
    errno = refused == kFolderTarget ? EISDIR : EINVAL;
    return Fail(refused, errno);
  }
  if (!target.writable) {
    errno = EACCES;
    return Fail(kSystemFailure, EACCES);
  }
  files.RemoveStaleTemporaries(target.path);
  // Everything that allocates comes before the file exists; from the file
  // on, the strings only move.
  std::string name(fileName);
  std::string tempPath;
  FileSystemFile* file = files.CreateTemporary(target, &tempPath);
  if (file == nullptr) return Fail(kSystemFailure, errno);
  file_ = file;
  ++openFiles;
  target_ = std::move(name);
  commitPath_ = std::move(target.path);
  tempPath_ = std::move(tempPath);
  error_ = false;
  return true;
}

bool ZelFileSaver::SyncFile() {
  if (file_ == nullptr) return false;
  if (error_) return false;
  if (!Files().Sync(file_)) return Fail(kSystemFailure, errno);
  return true;
}

bool ZelFileSaver::CloseFile() {
  if (file_ == nullptr) return false;
  FileSystem& files = Files();
  bool ok = !error_;
  if (ok && !files.Sync(file_)) ok = Fail(kSystemFailure, errno);
  // Best effort: a file whose owner the process may not give keeps the
  // process's, and one whose mode cannot be set stays private.
  if (ok) files.TakeOwnership(file_);
  if (!files.Close(file_) && ok) ok = Fail(kSystemFailure, errno);
  file_ = nullptr;
  --openFiles;
  try {
    if (ok && !files.Replace(tempPath_, commitPath_)) {
      ok = Fail(kSystemFailure, errno);
    }
  } catch (...) {
    // Not renamed: nothing may be left of it.
    files.Remove(tempPath_);
    error_ = true;
    ForgetFile();
    throw;
  }
  if (!ok) {
    const int reason = errno;
    files.Remove(tempPath_);
    errno = reason;
    error_ = true;
  }
  ForgetFile();
  return ok;
}

void ZelFileSaver::DiscardFile() {
  if (file_ == nullptr) return;
  FileSystem& files = Files();
  const int reason = errno;
  files.Close(file_);
  file_ = nullptr;
  --openFiles;
  files.Remove(tempPath_);
  errno = reason;
  ForgetFile();
}

void ZelFileSaver::ForgetFile() {
  target_.clear();
  commitPath_.clear();
  tempPath_.clear();
}

const char* ZelFileSaver::GetFileError() const {
  switch (fileFailure_) {
    case kNoFileFailure:
      return "";
    case kNoFileName:
      return "no file name given";
    case kNoFileOpen:
      return "no file is open to write";
    case kFolderTarget:
      return std::strerror(EISDIR);
    case kFifoTarget:
      return "a FIFO, not a regular file: not replaced";
    case kDeviceTarget:
      return "a device, not a regular file: not replaced";
    case kSocketTarget:
      return "a socket, not a regular file: not replaced";
    case kOtherTarget:
      return "not a regular file: not replaced";
    case kSystemFailure:
      break;
  }
  return fileErrorNumber_ != 0 ? std::strerror(fileErrorNumber_)
                               : "the write failed";
}

const char* ZelFileSaver::GetSaveingFileName() const {
  return hasFileName_ ? fileName_.c_str() : nullptr;
}

int ZelFileSaver::Write(const void* data, uint64_t size) {
  if (error_) return -1;
  if (size == 0) return 0;
  if (data == nullptr || size > kMaxWrite) {
    error_ = true;
    if (!memoryMode_) Fail(kSystemFailure, EINVAL);
    return -1;
  }
  if (memoryMode_) {
    if (!memory_.Append(data, size)) {
      error_ = true;
      return -1;
    }
    return static_cast<int>(size);
  }
  if (file_ == nullptr) {
    Fail(kNoFileOpen, EBADF);
    return -1;
  }
  if (!Files().Write(file_, data, static_cast<size_t>(size))) {
    Fail(kSystemFailure, errno);
    return -1;
  }
  return static_cast<int>(size);
}

int64_t ZelFileSaver::BeginTaggedBlock(StreamTag tag) {
  if (!memoryMode_ || error_) return -1;
  if (SaveTag(tag) < 0 || SaveBlockSize(0) < 0) return -1;
  return static_cast<int64_t>(memory_.Size() - kBlockSizeBytes);
}

void ZelFileSaver::EndTaggedBlock(int64_t sizeAt) {
  if (sizeAt < 0 || !memoryMode_ || error_) return;
  const uint64_t at = static_cast<uint64_t>(sizeAt);
  // A stream started again since holds no such block.
  if (memory_.Size() < at + kBlockSizeBytes) return;
  char size[kBlockSizeBytes];
  StoreLittleEndian64(size, memory_.Size() - at - kBlockSizeBytes);
  memory_.Patch(at, size, sizeof(size));
}

// The forms that take the tag as text write through the StreamTag forms
// (inline in the header). A null tag is a failed write: the saver's error is
// set, and nothing more is written.

int ZelFileSaver::SaveTag(const char* tag) {
  return tag != nullptr ? SaveTag(StreamTag::FromText(tag))
                        : Write(nullptr, kTagBytes);
}

int ZelFileSaver::SaveBlockSize(uint64_t size) {
  char bytes[kBlockSizeBytes];
  StoreLittleEndian64(bytes, size);
  return SaveBytes(bytes, sizeof(bytes));
}

int ZelFileSaver::SaveDataToFile(const void* data, uint64_t size) {
  return SaveBytes(data, size);
}

int ZelFileSaver::SaveTaggedBlock(const char* tag, const void* data,
                                  uint64_t size) {
  return tag != nullptr ? SaveTaggedBlock(StreamTag::FromText(tag), data, size)
                        : SaveTag(tag);
}

int ZelFileSaver::SaveTaggedBlockSlowly(StreamTag tag, const void* data,
                                        uint64_t size) {
  int tagBytes = SaveTag(tag);
  int sizeBytes = SaveBlockSize(size);
  int dataBytes = SaveBytes(data, size);
  if (tagBytes < 0 || sizeBytes < 0 || dataBytes < 0) return -1;
  int64_t total = int64_t{tagBytes} + sizeBytes + dataBytes;
  return total > INT_MAX ? INT_MAX : static_cast<int>(total);
}

int ZelFileSaver::SaveRawDataOrTaggedBlock(const char* tag, const void* data,
                                           uint64_t size) {
  return tag != nullptr
             ? SaveRawDataOrTaggedBlock(StreamTag::FromText(tag), data, size)
             : SaveBytes(data, size);
}

int ZelFileSaver::SaveTaggedInt32(const char* tag, int32_t value) {
  return tag != nullptr ? SaveTaggedInt32(StreamTag::FromText(tag), value)
                        : SaveTag(tag);
}

int ZelFileSaver::SaveTaggedBool(const char* tag, bool value) {
  return tag != nullptr ? SaveTaggedBool(StreamTag::FromText(tag), value)
                        : SaveTag(tag);
}

int ZelFileSaver::SaveTaggedGuid(const char* tag, const GUID& guid) {
  return tag != nullptr ? SaveTaggedGuid(StreamTag::FromText(tag), guid)
                        : SaveTag(tag);
}
