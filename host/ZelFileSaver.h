// Writer of the host's tagged stream (layout in docs/stream-format.md):
//   tag         4 characters
//   block       8-byte unsigned little-endian size, then that many bytes
//   raw bytes   written as they are
// A saver writes to the file opened with OpenFile, or, after OpenMemory, to a
// buffer in memory until CloseMemory. Once a write fails the saver remembers
// it (HasError) and writes nothing more.
#ifndef BRINDLE_HOST_ZELFILESAVER_H_
#define BRINDLE_HOST_ZELFILESAVER_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/BrindleExport.h"
#include "host/Platform.h"

class BRINDLE_API ZelFileSaver {
 public:
  ZelFileSaver();
  ZelFileSaver(const ZelFileSaver&) = delete;
  ZelFileSaver& operator=(const ZelFileSaver&) = delete;

  // Virtual operations, in this order.
  virtual ~ZelFileSaver();  // closes an open file
  // Names the file being written without opening it (a memory saver that
  // writes part of a named file reports the file's name). Null clears it.
  virtual void SetSaveingFileName(const char* fileName);
  // From now on every write goes to a fresh, empty memory buffer.
  virtual void OpenMemory();
  // Ends memory mode and frees the buffer; writes go to the file again.
  virtual void CloseMemory();
  // The bytes written to memory so far (null when there are none).
  virtual char* GetBuffer();
  virtual int GetBufferSize();
  // A hint that the stream may be large; the saver reserves room for it.
  virtual void SetifMightBeLargeFile(bool mightBeLarge);

  // Opens (creates or truncates) the named file and names the saver after
  // it. Answers false, and remembers the error, when it cannot be opened; a
  // file that opens starts a new stream and clears an earlier error.
  bool OpenFile(const char* fileName);
  // Flushes and closes the file; answers false when any write failed.
  bool CloseFile();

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

  // True once a write has failed.
  bool HasError() const { return error_; }

 private:
  int Write(const void* data, uint64_t size);

  std::string fileName_;
  bool hasFileName_ = false;
  std::FILE* file_ = nullptr;
  bool memoryMode_ = false;
  std::vector<char> memory_;
  bool mightBeLarge_ = false;
  bool error_ = false;
};

#endif  // BRINDLE_HOST_ZELFILESAVER_H_
