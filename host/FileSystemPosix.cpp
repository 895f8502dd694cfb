// POSIX form of brindle/FileSystem.h.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "brindle/FileSystem.h"

struct FileSystemFile {
  std::FILE* stream = nullptr;
  // Bytes appended so far, and the most the process may write into a file
  // (its file-size limit when it was made): a write past the limit fails
  // here with EFBIG, as it would in the system with the file-size signal
  // ignored, so that the signal never ends the process halfway through a
  // save, whatever its disposition.
  uint64_t written = 0;
  uint64_t sizeLimit = UINT64_MAX;
  // What the file takes from its target when the save commits.
  mode_t mode = 0600;
  int64_t owner = -1;
  int64_t group = -1;
};

namespace {

// A descriptor closed when it goes out of scope; the error number a close
// sets does not replace the one the caller reports.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ < 0) return;
    const int error = errno;
    close(fd_);
    errno = error;
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

struct FolderCloser {
  void operator()(DIR* folder) const { closedir(folder); }
};
struct MallocFree {
  void operator()(char* text) const { std::free(text); }
};

mode_t ProcessUmask() {
#if defined(__linux__)
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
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

// The folder a path names a file in, and the file's name in it.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "."
         : slash == 0               ? "/"
                                    : path.substr(0, slash);
}
std::string FileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Syncs the folder that holds `path`, so that a new name in it survives a
// crash (best effort: not every file system syncs a folder). It runs after a
// rename, which nothing may undo, so it allocates nothing.
void SyncFolderOf(const std::string& path) {
  char folder[PATH_MAX];
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) {
    std::strcpy(folder, slash == 0 ? "/" : ".");
  } else if (slash < sizeof(folder)) {
    std::memcpy(folder, path.data(), slash);
    folder[slash] = '\0';
  } else {
    return;  // no longer name can be opened
  }
  const Descriptor handle(open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (handle.get() >= 0) fsync(handle.get());
}

FileSystem::Kind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileSystem::Kind::kRegular;
  if (S_ISDIR(mode)) return FileSystem::Kind::kFolder;
  if (S_ISFIFO(mode)) return FileSystem::Kind::kFifo;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileSystem::Kind::kDevice;
  if (S_ISSOCK(mode)) return FileSystem::Kind::kSocket;
  return FileSystem::Kind::kOther;
}

// Whether a process of that id runs (one of another user's included).
bool ProcessIsAlive(unsigned long processId) {
  if (processId == 0 || processId > static_cast<unsigned long>(INT_MAX)) {
    return false;
  }
  return kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

// Removes the regular file `name` of the open folder unless a live process
// holds a lock on it, as every writer holds one on its temporary file
// (which also covers a writer on another machine sharing the folder, whose
// process id says nothing here). A file the process cannot open to ask is
// left alone.
bool RemoveUnlessLocked(int folder, const char* name) {
  struct stat info;
  if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(info.st_mode)) {
    return false;
  }
  const Descriptor file(
      openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return false;
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(file.get(), F_GETLK, &lock) != 0 || lock.l_type != F_UNLCK) {
    return false;
  }
  return unlinkat(folder, name, 0) == 0;
}

class PosixFileSystem final : public FileSystem {
 public:
  bool Inspect(const std::string& name, Target* target) override {
    target->path = name;
    target->kind = Kind::kAbsent;
    target->writable = true;
    target->owner = target->group = -1;
    if (name.empty()) {
      errno = ENOENT;
      return false;
    }
    if (name.back() == '/') {
      // A name that ends in a separator names a folder, existing or not.
      target->kind = Kind::kFolder;
      return true;
    }
    struct stat info;
    if (lstat(name.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
      // Written through: the link stays a link. A dangling link has nothing
      // behind it and is replaced.
      std::unique_ptr<char, MallocFree> resolved(
          realpath(name.c_str(), nullptr));
      if (resolved != nullptr) target->path = resolved.get();
    }
    if (stat(target->path.c_str(), &info) != 0) {
      if (errno != ENOENT) return false;
      target->mode = 0666 & ~ProcessUmask();
      return true;
    }
    target->kind = KindOf(info.st_mode);
    target->mode = info.st_mode & 0777;
    target->owner = info.st_uid;
    target->group = info.st_gid;
    // A rename needs only the folder to be writable; a file the process may
    // not write is refused as writing it in place would have been.
    target->writable =
        faccessat(AT_FDCWD, target->path.c_str(), W_OK, AT_EACCESS) == 0;
    return true;
  }

  int RemoveStaleTemporaries(const std::string& path) override {
    const std::string targetName = FileNameOf(path);
    std::unique_ptr<DIR, FolderCloser> folder(opendir(FolderOf(path).c_str()));
    if (folder == nullptr) return 0;
    const unsigned long self = static_cast<unsigned long>(getpid());
    int removed = 0;
    while (const dirent* entry = readdir(folder.get())) {
      if (std::strncmp(entry->d_name, targetName.c_str(), targetName.size()) !=
          0) {
        continue;  // cheaply past the folder's other files
      }
      const unsigned long writer = TemporaryWriter(entry->d_name, targetName);
      if (writer == 0 || writer == self || ProcessIsAlive(writer)) continue;
      if (RemoveUnlessLocked(dirfd(folder.get()), entry->d_name)) ++removed;
    }
    return removed;
  }

  FileSystemFile* CreateTemporary(const Target& target,
                                  std::string* tempPath) override {
    // Everything that allocates comes before the file exists.
    auto file = std::make_unique<FileSystemFile>();
    file->mode = static_cast<mode_t>(target.mode);
    file->owner = target.owner;
    file->group = target.group;
    std::string name =
        TemporaryPrefix(target.path, static_cast<unsigned long>(getpid())) +
        std::string(kTemporarySuffixLength, 'X');
    const int fd = mkstemp(name.data());
    if (fd < 0) return nullptr;
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    // Held until the file is closed: it tells other processes that look
    // for stale files that this one is being written.
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    fcntl(fd, F_SETLK, &lock);
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 &&
        limit.rlim_cur != RLIM_INFINITY) {
      file->sizeLimit = static_cast<uint64_t>(limit.rlim_cur);
    }
    file->stream = fdopen(fd, "wb");
    if (file->stream == nullptr) {
      const int error = errno;
      close(fd);
      unlink(name.c_str());
      errno = error;
      return nullptr;
    }
    *tempPath = std::move(name);
    return file.release();
  }

  bool Write(FileSystemFile* file, const void* data, size_t size) override {
    if (size > file->sizeLimit - file->written) {
      errno = EFBIG;
      return false;
    }
    if (std::fwrite(data, 1, size, file->stream) != size) return false;
    file->written += size;
    return true;
  }

  bool Sync(FileSystemFile* file) override {
    return std::fflush(file->stream) == 0 && fsync(fileno(file->stream)) == 0;
  }

  bool TakeOwnership(FileSystemFile* file) override {
    const int fd = fileno(file->stream);
    bool kept = true;
    if (file->owner >= 0 && fchown(fd, static_cast<uid_t>(file->owner),
                                   static_cast<gid_t>(file->group)) != 0) {
      // Only the superuser gives a file away; an owner may still give it
      // any group they belong to.
      kept = false;
      fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(file->group));
    }
    // After the owner: a change of owner may clear mode bits.
    return fchmod(fd, file->mode) == 0 && kept;
  }

  bool Close(FileSystemFile* file) override {
    const std::unique_ptr<FileSystemFile> owned(file);
    return std::fclose(file->stream) == 0;
  }

  bool Replace(const std::string& from, const std::string& to) override {
    if (std::rename(from.c_str(), to.c_str()) != 0) return false;
    SyncFolderOf(to);
    return true;
  }

  bool Remove(const std::string& path) override {
    return unlink(path.c_str()) == 0;
  }
};

}  // namespace

FileSystem& FileSystem::Platform() {
  static PosixFileSystem platform;
  return platform;
}
