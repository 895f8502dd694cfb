// Writer of the host's tagged stream (layout in docs/stream-format.md):
//   tag         4 characters
//   block       8-byte unsigned little-endian size, then that many bytes
//   raw bytes   written as they are
// A saver writes to the file opened with OpenFile, or, after OpenMemory, to a
// buffer in memory until CloseMemory. Once a write fails the saver remembers
// it (HasError) and writes nothing more.
//
// A file is never written in place. OpenFile creates a new temporary file in
// the target's folder, named "<target>.tmp-<process id>-" and a unique
// suffix, created exclusively, and leaves the target alone. CloseFile
// flushes it, syncs it to the disk, closes it and renames it over the
// target, so the target changes only as a whole and only once everything
// reached the disk:
//   - when a write, the flush, the sync, the close or the rename fails,
//     CloseFile removes the temporary file and answers false, and HasError
//     stays set; the target keeps exactly its previous bytes (or stays
//     absent);
//   - a file that is opened but not closed is never committed: DiscardFile,
//     a further OpenFile and the destructor remove the temporary file, and
//     the destructor also writes one line to standard error naming the
//     target that was not saved (code that unwinds on an exception, which
//     tells its caller already, discards its file first);
//   - a target that is not a regular file (a folder, a FIFO, a device, a
//     socket) is refused, and nothing is written;
//   - temporary files of the same target that a save killed before its end
//     left are removed by the next OpenFile (FileSystem.h says which).
// The new file takes the owner, group and permission bits of the file it
// replaces, as far as the process may give them (a new target: the
// process's, and the bits the umask allows); on POSIX systems a target that
// is a symbolic link is replaced where the link points, and the link stays.
// A write past the process's file-size limit fails like any failed write.
// The file operations go through a FileSystem (brindle/FileSystem.h).
#ifndef BRINDLE_ZELFILESAVER_H_
#define BRINDLE_ZELFILESAVER_H_

#include <cstdint>
#include <cstring>
#include <string>

#include "brindle/BrindleExport.h"
#include "brindle/Platform.h"
#include "brindle/StreamTag.h"
#include "brindle/ZelOutputBuffer.h"

class FileSystem;
struct FileSystemFile;

class BRINDLE_API ZelFileSaver final {
 public:
  ZelFileSaver();
  ZelFileSaver(const ZelFileSaver&) = delete;
  ZelFileSaver& operator=(const ZelFileSaver&) = delete;

  // Virtual operations, in this order.
  // Discards a file that was opened but not closed (see above).
  virtual ~ZelFileSaver();  // 0
  // Names the file being written without opening it (a memory saver that
  // writes part of a named file reports the file's name). Null clears it.
  virtual void SetSaveingFileName(const char* fileName);  // 1
  // From now on every write goes to a fresh, empty memory buffer.
  virtual void OpenMemory();  // 2
  // Ends memory mode and frees the buffer; writes go to the file again.
  virtual void CloseMemory();  // 3
  // The bytes written to memory so far (null when there are none).
  virtual char* GetBuffer();    // 4
  virtual int GetBufferSize();  // 5
  // A hint that the stream may be large; the saver reserves room for it.
  virtual void SetifMightBeLargeFile(bool mightBeLarge);  // 6

  // Starts writing the named file: names the saver after it and creates the
  // temporary file beside it (an earlier file still open is discarded
  // first). Answers false, and remembers the error, when no temporary file
  // can be made there, or when the target exists and is not a regular file
  // or may not be written; a file that opens starts a new stream (writing to
  // memory ends) and clears an earlier error.
  bool OpenFile(const char* fileName);
  // Flushes what was written and syncs it to the disk; the file stays open
  // and is not committed. What CloseFile then has to do is close it and
  // rename it, so a program that writes several files that belong together
  // syncs them all before it closes any. False when a write or the sync
  // failed (the error flag is set then) or no file is open.
  bool SyncFile();
  // Commits the file: flushes, syncs and closes it, then renames it over the
  // target. Answers true only when all of that and every write succeeded;
  // otherwise the temporary file is removed and the target is unchanged.
  bool CloseFile();
  // Gives up the file being written without committing it: the temporary
  // file is removed and the target is unchanged. Does nothing when no file
  // is open; the error flag stays as it is.
  void DiscardFile();
  // Why the last OpenFile, file write, SyncFile or CloseFile failed, in
  // words for a user ("Is a directory", "No space left on device"); empty
  // when none did since the last file opened.
  const char* GetFileError() const;

  // The file system every saver's file operations go through: the
  // platform's by default (FileSystem::Platform); tests give one that fails
  // a chosen step. Null gives the platform's back. Set it only while no
  // saver has a file open.
  static void SetFileSystem(FileSystem* fileSystem);

  // The name of the file being written, or null.
  const char* GetSaveingFileName() const;

  // The writes. Each answers the number of bytes written, or -1 on failure.
  int SaveTag(const char* tag);  // the first 4 characters of the tag
  int SaveBlockSize(uint64_t size);
  int SaveDataToFile(const void* data, uint64_t size);

  // A tag and one block holding the given bytes.
  int SaveTaggedBlock(const char* tag, const void* data, uint64_t size);
  int SaveTaggedInt32(const char* tag, int32_t value);
  int SaveTaggedBool(const char* tag, bool value);  // one byte, 0 or 1
  int SaveTaggedGuid(const char* tag, const GUID& guid);

  // A value stored as raw bytes whose reader also takes the tag with a block
  // of exactly `size` bytes in their place. The raw bytes, unless they start
  // with the tag and that block size, so that the reader would take them for
  // the tagged form: then the tagged form, which reads back as the value.
  int SaveRawDataOrTaggedBlock(const char* tag, const void* data,
                               uint64_t size);

  // The same writes with the tag as a StreamTag, and raw bytes. In memory
  // mode, a write that fits in the room the buffer already has is made
  // right here; any other goes through Write, which grows the buffer. The
  // forms above convert a text tag (StreamTag::FromText) and call these.
  int SaveTag(StreamTag tag) {
    if (char* at = Room(kTagBytes, 0)) {
      std::memcpy(at, tag.bytes, kTagBytes);
      return Wrote(kTagBytes);
    }
    return Write(tag.bytes, kTagBytes);
  }
  int SaveBytes(const void* data, uint64_t size) {
    char* at = Room(0, size);
    if (at == nullptr || data == nullptr) return Write(data, size);
    if (size > 0) std::memcpy(at, data, static_cast<size_t>(size));
    return Wrote(size);
  }
  int SaveTaggedBlock(StreamTag tag, const void* data, uint64_t size) {
    char* at = Room(kTagAndSizeBytes, size);
    if (at == nullptr || (data == nullptr && size > 0)) {
      return SaveTaggedBlockSlowly(tag, data, size);
    }
    std::memcpy(at, tag.bytes, kTagBytes);
    StoreLittleEndian64(at + kTagBytes, size);
    if (size > 0) {
      std::memcpy(at + kTagAndSizeBytes, data, static_cast<size_t>(size));
    }
    return Wrote(kTagAndSizeBytes + size);
  }
  int SaveTaggedInt32(StreamTag tag, int32_t value) {
    return SaveTaggedBlock(tag, &value, sizeof(value));
  }
  int SaveTaggedBool(StreamTag tag, bool value) {
    const unsigned char byte = value ? 1 : 0;
    return SaveTaggedBlock(tag, &byte, 1);
  }
  int SaveTaggedGuid(StreamTag tag, const GUID& guid) {
    return SaveTaggedBlock(tag, &guid, sizeof(guid));
  }
  int SaveRawDataOrTaggedBlock(StreamTag tag, const void* data, uint64_t size) {
    if (data != nullptr && size >= kTagAndSizeBytes) {
      char tagged[kTagAndSizeBytes];
      std::memcpy(tagged, tag.bytes, kTagBytes);
      StoreLittleEndian64(tagged + kTagBytes, size);
      if (std::memcmp(data, tagged, kTagAndSizeBytes) == 0) {
        return SaveTaggedBlock(tag, data, size);
      }
    }
    return SaveBytes(data, size);
  }

  // A tagged block whose size is known only once its bytes are written, in
  // memory mode: writes the tag and a size, and answers where that size
  // stands for EndTaggedBlock, which sets it to the bytes written since.
  // Outside memory mode or after a failed write it writes nothing and
  // answers -1: the block is then written whole with SaveTaggedBlock.
  int64_t BeginTaggedBlock(StreamTag tag);
  void EndTaggedBlock(int64_t sizeAt);

  // True once a write has failed.
  bool HasError() const { return error_; }

 private:
  static constexpr uint64_t kTagBytes = 4;
  static constexpr uint64_t kBlockSizeBytes = 8;
  static constexpr uint64_t kTagAndSizeBytes = kTagBytes + kBlockSizeBytes;

  static void StoreLittleEndian64(char* at, uint64_t value) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<char>(value >> (8 * i));
  }
  // Where `head` + `size` bytes can be written at once in memory mode
  // without growing the buffer, or null.
  char* Room(uint64_t head, uint64_t size) {
    if (!memoryMode_ || error_) return nullptr;
    return memory_.Room(head, size);
  }
  int Wrote(uint64_t size) {
    memory_.Wrote(size);
    return static_cast<int>(size);
  }
  int SaveTaggedBlockSlowly(StreamTag tag, const void* data, uint64_t size);
  int Write(const void* data, uint64_t size);

  // Why a file operation failed, for GetFileError.
  enum FileFailure : uint8_t {
    kNoFileFailure,
    kNoFileName,
    kNoFileOpen,
    kFolderTarget,
    kFifoTarget,
    kDeviceTarget,
    kSocketTarget,
    kOtherTarget,
    kSystemFailure,  // the system's error number says why
  };
  // Remembers the failure, sets the error flag and answers false.
  bool Fail(FileFailure failure, int errorNumber);
  // Clears what names the file that was open.
  void ForgetFile();

  std::string fileName_;
  bool hasFileName_ = false;
  // Why the last file operation failed. (They sit in what was padding
  // after hasFileName_: the saver's layout is unchanged.)
  FileFailure fileFailure_ = kNoFileFailure;
  int fileErrorNumber_ = 0;
  // While a file is open: the name it was opened under, the file the
  // rename replaces (where a symbolic link points) and the temporary file.
  std::string target_;
  std::string commitPath_;
  std::string tempPath_;
  FileSystemFile* file_ = nullptr;
  bool memoryMode_ = false;
  // In memory mode, the stream and the room for what comes next.
  ZelOutputBuffer memory_;
  bool mightBeLarge_ = false;
  bool error_ = false;
};

#endif  // BRINDLE_ZELFILESAVER_H_
