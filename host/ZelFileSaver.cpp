#include "brindle/ZelFileSaver.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <atomic>
#include <random>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Room reserved for a memory stream that may grow large, so that it does
// not reallocate over and over while small items are appended.
constexpr size_t kLargeStreamReserve = 1u << 20;
// A memory stream's buffer. Its allocation doubles while small and grows
// eightfold from kLargeAllocation on (the bytes copied while a large stream
// grows stay a seventh of it); the part of it in use, written to zeros when
// it is taken, doubles from kLeastRoom but runs at most kRoomStep ahead of
// the writes, so that memory a stream never fills is never touched.
constexpr uint64_t kLeastRoom = 256;
constexpr uint64_t kRoomStep = 512u << 10;
constexpr uint64_t kLargeAllocation = 4u << 20;

constexpr uint64_t kMaxWrite = static_cast<uint64_t>(INT_MAX);

// Put after the target's name to name its temporary file.
constexpr char kTempInfix[] = ".tmp-";

// A name that can stand for a file: not empty, not ending in a separator.
bool CanNameAFile(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  const char last = name[std::strlen(name) - 1];
#if defined(_WIN32)
  if (last == '\\' || last == ':') return false;
#endif
  return last != '/';
}

#if defined(_WIN32)

// The move replaces the name itself, a link included.
std::string CommitPathOf(const std::string& target) { return target; }

// A read-only file is refused here as writing it in place would have been.
bool MayReplace(const std::string& commitPath) {
  return _access(commitPath.c_str(), 2) == 0 || errno == ENOENT;
}

// Creates a new, empty file named commitPath + ".tmp-" + 8 hex digits that no
// other file has (exclusive creation, a fresh suffix on a clash), opened for
// writing. Answers null when none can be made.
std::FILE* CreateTempFile(const std::string& commitPath,
                          std::string* tempPath) {
  static std::atomic<unsigned> counter{0};
  std::random_device device;
  for (int attempt = 0; attempt < 64; ++attempt) {
    // random_device alone is not trusted to vary on every runtime.
    const uint32_t suffix = device() ^ (GetCurrentProcessId() << 16) ^
                            GetTickCount() ^ (++counter * 2654435761u);
    char hex[9];
    std::snprintf(hex, sizeof(hex), "%08x", static_cast<unsigned>(suffix));
    const std::string name = commitPath + kTempInfix + hex;
    const int fd = _open(
        name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
        _S_IREAD | _S_IWRITE);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    std::FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) {
      _close(fd);
      std::remove(name.c_str());
      return nullptr;
    }
    *tempPath = name;
    return file;
  }
  return nullptr;
}

bool SyncToDisk(std::FILE* file) { return _commit(_fileno(file)) == 0; }

bool MoveOverTarget(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

#else

// The file a save of target replaces: where target points when it is a
// symbolic link (writing through the link is what the user meant, and the
// link must stay a link), otherwise target itself.
std::string CommitPathOf(const std::string& target) {
  struct stat info;
  if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
    return target;
  }
  char* resolved = realpath(target.c_str(), nullptr);
  if (resolved == nullptr) return target;  // a dangling link is replaced
  std::string path(resolved);
  std::free(resolved);
  return path;
}

// A rename needs only the folder to be writable; a file the process may not
// write is refused here as writing it in place would have been.
bool MayReplace(const std::string& commitPath) {
  return faccessat(AT_FDCWD, commitPath.c_str(), W_OK, AT_EACCESS) == 0 ||
         errno == ENOENT;
}

mode_t ProcessUmask() {
#if defined(__linux__)
  if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof(line), status) != nullptr) {
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    }
    std::fclose(status);
    if (found) return static_cast<mode_t>(mask);
  }
#endif
  // Reading the umask means setting it for a moment; the strict value in
  // between only makes a file another thread creates then more private.
  const mode_t mask = umask(077);
  umask(mask);
  return mask;
}

// The permission bits of the new file: those of the regular file it
// replaces, else what a plain create would give (mkstemp makes it 0600).
mode_t ModeFor(const std::string& commitPath) {
  struct stat info;
  if (stat(commitPath.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
    return info.st_mode & 0777;
  }
  return 0666 & ~ProcessUmask();
}

// Creates a new, empty file named commitPath + ".tmp-" + a unique suffix
// (mkstemp: exclusive creation), opened for writing. Answers null when none
// can be made.
std::FILE* CreateTempFile(const std::string& commitPath,
                          std::string* tempPath) {
  const std::string pattern = commitPath + kTempInfix + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return nullptr;
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  // Best effort: when it fails the file is merely more private.
  fchmod(fd, ModeFor(commitPath));
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    close(fd);
    unlink(name.data());
    return nullptr;
  }
  *tempPath = name.data();
  return file;
}

bool SyncToDisk(std::FILE* file) { return fsync(fileno(file)) == 0; }

// Renames from over to, then syncs the folder so that the new name itself
// survives a crash (best effort: not every file system syncs a folder).
bool MoveOverTarget(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return false;
  const size_t slash = to.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : to.substr(0, slash);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
  return true;
}

#endif

ZelFileSaver::DiskSync diskSync = SyncToDisk;

}  // namespace

void ZelFileSaver::SetDiskSync(DiskSync sync) {
  diskSync = sync != nullptr ? sync : SyncToDisk;
}

ZelFileSaver::ZelFileSaver() = default;

ZelFileSaver::~ZelFileSaver() {
  if (file_ == nullptr) return;
  // Nobody asked for this file to be committed, and nobody is left to hear
  // that it was not: say so where a developer or user will see it.
  const std::string line = "ZelFileSaver: " + target_ +
                           " was not saved (the saver was destroyed before "
                           "CloseFile)\n";
  DiscardFile();
  std::fputs(line.c_str(), stderr);
}

void ZelFileSaver::SetSaveingFileName(const char* fileName) {
  hasFileName_ = fileName != nullptr;
  fileName_ = hasFileName_ ? fileName : "";
}

void ZelFileSaver::OpenMemory() {
  memoryMode_ = true;
  // The room of an earlier stream is kept for this one.
  memoryUsed_ = 0;
  if (mightBeLarge_ && memory_.size() < kLargeStreamReserve) {
    GrowMemory(kLargeStreamReserve);
  }
}

void ZelFileSaver::CloseMemory() {
  memoryMode_ = false;
  memoryUsed_ = 0;
  std::vector<char>().swap(memory_);
}

char* ZelFileSaver::GetBuffer() {
  return (memoryMode_ && memoryUsed_ > 0) ? memory_.data() : nullptr;
}

int ZelFileSaver::GetBufferSize() {
  return memoryMode_ ? static_cast<int>(memoryUsed_) : 0;
}

void ZelFileSaver::SetifMightBeLargeFile(bool mightBeLarge) {
  mightBeLarge_ = mightBeLarge;
  if (mightBeLarge_ && memoryMode_ && memory_.size() < kLargeStreamReserve) {
    GrowMemory(kLargeStreamReserve);
  }
}

void ZelFileSaver::GrowMemory(uint64_t needed) {
  // The buffer never outgrows what one stream may hold (needed never does).
  uint64_t room = 2 * memory_.size();
  if (room > needed + kRoomStep) room = needed + kRoomStep;
  if (room < needed) room = needed;
  if (room < kLeastRoom) room = kLeastRoom;
  if (room > kMaxWrite) room = kMaxWrite;
  if (room > memory_.capacity()) {
    const uint64_t capacity = memory_.capacity();
    uint64_t allocation = (capacity < kLargeAllocation ? 2 : 8) * capacity;
    if (allocation < room) allocation = room;
    if (allocation > kMaxWrite) allocation = kMaxWrite;
    memory_.reserve(static_cast<size_t>(allocation));
  }
  memory_.resize(static_cast<size_t>(room));
}

bool ZelFileSaver::OpenFile(const char* fileName) {
  DiscardFile();
  SetSaveingFileName(fileName);
  error_ = true;
  if (!CanNameAFile(fileName)) return false;
  std::string commitPath = CommitPathOf(fileName);
  if (!MayReplace(commitPath)) return false;
  std::string tempPath;
  file_ = CreateTempFile(commitPath, &tempPath);
  if (file_ == nullptr) return false;
  target_ = fileName;
  commitPath_ = std::move(commitPath);
  tempPath_ = std::move(tempPath);
  error_ = false;
  return true;
}

bool ZelFileSaver::CloseFile() {
  if (file_ == nullptr) return false;
  bool ok = !error_;
  if (std::fflush(file_) != 0) ok = false;
  if (ok && !diskSync(file_)) ok = false;
  if (std::fclose(file_) != 0) ok = false;
  file_ = nullptr;
  if (ok && !MoveOverTarget(tempPath_, commitPath_)) ok = false;
  if (!ok) {
    std::remove(tempPath_.c_str());
    error_ = true;
  }
  target_.clear();
  commitPath_.clear();
  tempPath_.clear();
  return ok;
}

void ZelFileSaver::DiscardFile() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  file_ = nullptr;
  std::remove(tempPath_.c_str());
  target_.clear();
  commitPath_.clear();
  tempPath_.clear();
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
    if (size > kMaxWrite - memoryUsed_) {
      error_ = true;
      return -1;
    }
    if (size > memory_.size() - memoryUsed_) GrowMemory(memoryUsed_ + size);
    std::memcpy(memory_.data() + memoryUsed_, data, static_cast<size_t>(size));
    memoryUsed_ += static_cast<uint32_t>(size);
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

int ZelFileSaver::SaveTaggedBlockSlowly(StreamTag tag, const void* data,
                                        uint64_t size) {
  const char text[5] = {tag.bytes[0], tag.bytes[1], tag.bytes[2], tag.bytes[3],
                        '\0'};
  return SaveTaggedBlock(text, data, size);
}

int ZelFileSaver::SaveRawDataOrTaggedBlock(const char* tag, const void* data,
                                           uint64_t size) {
  constexpr uint64_t kTagAndSize = 12;
  if (tag != nullptr && data != nullptr && size >= kTagAndSize) {
    char tagged[kTagAndSize] = {};
    for (int i = 0; i < 4 && tag[i] != '\0'; ++i) tagged[i] = tag[i];
    for (int i = 0; i < 8; ++i) {
      tagged[4 + i] = static_cast<char>(size >> (8 * i));
    }
    if (std::memcmp(data, tagged, kTagAndSize) == 0) {
      return SaveTaggedBlock(tag, data, size);
    }
  }
  return SaveDataToFile(data, size);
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
