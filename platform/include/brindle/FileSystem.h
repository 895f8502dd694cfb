// The file operations a saver's atomic commit is made of (ZelFileSaver:
// OpenFile, SyncFile, CloseFile, DiscardFile), one implementation per
// platform (host/FileSystemPosix.cpp, host/FileSystemWindows.cpp). Each
// operation is one step of the commit, so that a test can give the saver a
// file system that fails any step (ZelFileSaver::SetFileSystem) and see what
// the save leaves.
//
// A save of a target T writes the temporary file "T.tmp-P-S" beside it,
// where P is the writing process's id and S a unique suffix, and renames it
// over T at the end. A temporary file whose writer has died (a save killed
// before its end) is stale: RemoveStaleTemporaries removes those of T, and
// only those, whose process is gone and that no live process holds open.
//
// Operations that fail answer false (or null) and leave the system's error
// number in errno.
#ifndef BRINDLE_FILESYSTEM_H_
#define BRINDLE_FILESYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "brindle/BrindleExport.h"

// A temporary file open for writing. Only the file system that made it
// knows what it holds; it lives from CreateTemporary until Close.
struct FileSystemFile;

class BRINDLE_API FileSystem {
 public:
  // What stands at a target's name.
  enum class Kind : uint8_t {
    kAbsent,  // nothing (or nothing the process can see): a new file
    kRegular,
    kFolder,
    kFifo,
    kDevice,
    kSocket,
    kOther,
  };

  // What a save of a name would replace.
  struct Target {
    // The file the rename replaces: where a symbolic link points (the link
    // stays a link), otherwise the name itself.
    std::string path;
    Kind kind = Kind::kAbsent;
    // Whether the process may write it (an absent file: true).
    bool writable = true;
    // Permission bits the new file takes: those of the file it replaces, or
    // what a plain create would give. Unused where the platform has none.
    uint32_t mode = 0;
    // The owner and group the new file keeps where the process may give
    // them; -1 for none (a new file, or a platform without owners).
    int64_t owner = -1;
    int64_t group = -1;
  };

  FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  virtual ~FileSystem();

  // The platform's file system, which every saver uses unless told
  // otherwise.
  static FileSystem& Platform();

  // Looks at what stands at `name`. False only when that cannot be told.
  virtual bool Inspect(const std::string& name, Target* target) = 0;
  // Removes the stale temporary files of the file at `path` (the names
  // above, of a writer that is no longer alive, not held open by any live
  // process); other files are never touched. Answers how many it removed.
  // Costs one read of the folder.
  virtual int RemoveStaleTemporaries(const std::string& path) = 0;
  // Creates a new, empty temporary file beside target.path, exclusively,
  // readable and writable by the owner only, and names it in *tempPath.
  // Null when none can be made; then no file is left.
  virtual FileSystemFile* CreateTemporary(const Target& target,
                                          std::string* tempPath) = 0;
  // Appends the bytes (buffered: a failure may show only at Sync).
  virtual bool Write(FileSystemFile* file, const void* data, size_t size) = 0;
  // Writes out what is buffered and syncs the file to the disk.
  virtual bool Sync(FileSystemFile* file) = 0;
  // Gives the file the owner, group and permission bits of the target it
  // was made for, as far as the process may.
  virtual bool TakeOwnership(FileSystemFile* file) = 0;
  // Closes the file and frees the handle, whether or not it succeeds.
  virtual bool Close(FileSystemFile* file) = 0;
  // Renames `from` over `to` in one step (then syncs the folder, where the
  // system allows): `to` is the old file or the new one, never neither.
  virtual bool Replace(const std::string& from, const std::string& to) = 0;
  virtual bool Remove(const std::string& path) = 0;

 protected:
  // The name of a temporary file of the file at `path`, up to its unique
  // suffix: path + ".tmp-" + the writer's process id + "-".
  static std::string TemporaryPrefix(const std::string& path,
                                     unsigned long processId);
  // The unique suffix has this many letters and digits.
  static constexpr size_t kTemporarySuffixLength = 6;
  // The writer's process id that `fileName` carries when it is the name of
  // a temporary file of `targetFileName` (both without their folder), else
  // 0.
  static unsigned long TemporaryWriter(const std::string& fileName,
                                       const std::string& targetFileName);
};

#endif  // BRINDLE_FILESYSTEM_H_
