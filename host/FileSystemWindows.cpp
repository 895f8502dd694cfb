// Windows form of brindle/FileSystem.h. The move over the target replaces
// the name itself, a link included; files have no owner or mode to keep
// here (the new file takes the permissions its folder passes on).
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "brindle/FileSystem.h"

struct FileSystemFile {
  std::FILE* stream = nullptr;
};

namespace {

// errno for the last Win32 error, for callers that report errno.
void SetErrnoFromLastError() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      errno = ENOENT;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      errno = EACCES;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      errno = ENOSPC;
      break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      errno = EEXIST;
      break;
    case ERROR_INVALID_NAME:
      errno = EINVAL;
      break;
    default:
      errno = EIO;
  }
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Where the folder part of a path ends (a drive's colon counts), or npos.
size_t LastSeparator(const std::string& path) {
  return path.find_last_of("\\/:");
}

// The device names that stand for a device in every folder ("NUL",
// "COM1.txt"), and names in the device namespace ("\\.\...").
bool NamesADevice(const std::string& name) {
  if (name.size() >= 4 && IsSeparator(name[0]) && IsSeparator(name[1]) &&
      name[2] == '.' && IsSeparator(name[3])) {
    return true;
  }
  const size_t separator = LastSeparator(name);
  std::string base =
      name.substr(separator == std::string::npos ? 0 : separator + 1);
  base = base.substr(0, base.find('.'));
  for (char& c : base) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (const char* device : {"CON", "PRN", "AUX", "NUL"}) {
    if (base == device) return true;
  }
  return base.size() == 4 &&
         (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

// Whether a process of that id runs. A process that exists but may not be
// asked about counts as running.
bool ProcessIsAlive(unsigned long processId) {
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION,
                               FALSE, static_cast<DWORD>(processId));
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

struct FindCloser {
  void operator()(HANDLE find) const { FindClose(find); }
};

// Letters and digits for the unique suffix of a temporary file's name.
std::string UniqueSuffix(size_t length) {
  static std::atomic<unsigned> counter{0};
  static constexpr char kCharacters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // random_device alone is not trusted to vary on every runtime.
  std::random_device device;
  uint64_t bits = (uint64_t{device()} << 32) ^ GetTickCount64() ^
                  (uint64_t{++counter} * 0x9E3779B97F4A7C15ull);
  std::string suffix(length, 'x');
  for (char& c : suffix) {
    c = kCharacters[bits % (sizeof(kCharacters) - 1)];
    bits /= sizeof(kCharacters) - 1;
    if (bits == 0) bits = (uint64_t{device()} << 32) | device();
  }
  return suffix;
}

class WindowsFileSystem final : public FileSystem {
 public:
  bool Inspect(const std::string& name, Target* target) override {
    target->path = name;
    target->kind = Kind::kAbsent;
    target->writable = true;
    target->mode = 0;
    target->owner = target->group = -1;
    if (name.empty()) {
      errno = ENOENT;
      return false;
    }
    if (IsSeparator(name.back()) || name.back() == ':') {
      target->kind = Kind::kFolder;
      return true;
    }
    if (NamesADevice(name)) {
      target->kind = Kind::kDevice;
      return true;
    }
    const DWORD attributes = GetFileAttributesA(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return true;
      }
      SetErrnoFromLastError();
      return false;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      target->kind = Kind::kFolder;
      return true;
    }
    target->kind = Kind::kRegular;
    // A read-only file is refused as writing it in place would have been.
    target->writable = (attributes & FILE_ATTRIBUTE_READONLY) == 0;
    return true;
  }

  // A file open in a live process cannot be deleted (the saver shares no
  // delete access), so a failed delete leaves a held file alone.
  int RemoveStaleTemporaries(const std::string& path) override {
    const size_t separator = LastSeparator(path);
    const std::string folder =
        separator == std::string::npos ? "" : path.substr(0, separator + 1);
    const std::string targetName =
        separator == std::string::npos ? path : path.substr(separator + 1);
    WIN32_FIND_DATAA found;
    HANDLE first = FindFirstFileA((path + ".tmp-*").c_str(), &found);
    if (first == INVALID_HANDLE_VALUE) return 0;
    const std::unique_ptr<void, FindCloser> search(first);
    const unsigned long self = GetCurrentProcessId();
    int removed = 0;
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      const unsigned long writer = TemporaryWriter(found.cFileName, targetName);
      if (writer == 0 || writer == self || ProcessIsAlive(writer)) continue;
      if (DeleteFileA((folder + found.cFileName).c_str())) ++removed;
    } while (FindNextFileA(first, &found));
    return removed;
  }

  FileSystemFile* CreateTemporary(const Target& target,
                                  std::string* tempPath) override {
    auto file = std::make_unique<FileSystemFile>();
    const std::string prefix =
        TemporaryPrefix(target.path, GetCurrentProcessId());
    for (int attempt = 0; attempt < 64; ++attempt) {
      std::string name = prefix + UniqueSuffix(kTemporarySuffixLength);
      const int fd =
          _open(name.c_str(),
                _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                _S_IREAD | _S_IWRITE);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        return nullptr;
      }
      file->stream = _fdopen(fd, "wb");
      if (file->stream == nullptr) {
        const int error = errno;
        _close(fd);
        std::remove(name.c_str());
        errno = error;
        return nullptr;
      }
      *tempPath = std::move(name);
      return file.release();
    }
    return nullptr;
  }

  bool Write(FileSystemFile* file, const void* data, size_t size) override {
    return std::fwrite(data, 1, size, file->stream) == size;
  }

  bool Sync(FileSystemFile* file) override {
    return std::fflush(file->stream) == 0 &&
           _commit(_fileno(file->stream)) == 0;
  }

  bool TakeOwnership(FileSystemFile*) override { return true; }

  bool Close(FileSystemFile* file) override {
    const std::unique_ptr<FileSystemFile> owned(file);
    return std::fclose(file->stream) == 0;
  }

  bool Replace(const std::string& from, const std::string& to) override {
    if (MoveFileExA(from.c_str(), to.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    SetErrnoFromLastError();
    return false;
  }

  bool Remove(const std::string& path) override {
    if (DeleteFileA(path.c_str())) return true;
    SetErrnoFromLastError();
    return false;
  }
};

}  // namespace

FileSystem& FileSystem::Platform() {
  static WindowsFileSystem platform;
  return platform;
}
