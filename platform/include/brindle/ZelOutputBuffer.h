// The room a memory stream is written into: one contiguous block whose first
// Size() bytes are the stream, the rest room for what comes next. The room
// is never initialised, and the block grows with the C library's realloc,
// which moves a large block by remapping its pages instead of copying them:
// a stream touches each page it fills once, however often it grows. Clear
// keeps the block (and its pages) for the next stream; Free gives it back.
// A stream holds at most kMaxBytes bytes (its size is answered as an int).
// The buffer owns its block.
#ifndef BRINDLE_ZELOUTPUTBUFFER_H_
#define BRINDLE_ZELOUTPUTBUFFER_H_

#include <cassert>
#include <cstdint>

#include "brindle/BrindleExport.h"

class BRINDLE_API ZelOutputBuffer final {
 public:
  static constexpr uint64_t kMaxBytes = 0x7FFFFFFF;

  ZelOutputBuffer() = default;
  ~ZelOutputBuffer();
  ZelOutputBuffer(const ZelOutputBuffer&) = delete;
  ZelOutputBuffer& operator=(const ZelOutputBuffer&) = delete;

  // The stream's first byte (null while no block was taken) and its length.
  char* Data() const { return data_; }
  uint64_t Size() const { return size_; }

  // Where `head` + `size` more bytes can be written without growing, or
  // null; Wrote then counts what was written there.
  char* Room(uint64_t head, uint64_t size) const {
    const uint64_t room = capacity_ - size_;
    if (size > room || head > room - size) return nullptr;
    return data_ + size_;
  }
  void Wrote(uint64_t size) {
    assert(size <= capacity_ - size_ && "wrote past the room");
    size_ += size;
  }

  // Appends the bytes, growing the block as needed. False, and nothing
  // written, when the stream would pass kMaxBytes; throws std::bad_alloc,
  // the stream unchanged, when there is no memory for it.
  bool Append(const void* data, uint64_t size);
  // Overwrites `size` bytes written before, from `offset` on: a size that is
  // written before its data and known only after it.
  void Patch(uint64_t offset, const void* data, uint64_t size);

  // Makes room for a stream of `capacity` bytes in all (at most kMaxBytes),
  // so that it does not grow over and over while small writes come in.
  void Reserve(uint64_t capacity);
  // Empties the stream; the block is kept for the next one.
  void Clear() { size_ = 0; }
  // Empties the stream and gives the block back.
  void Free();

 private:
  void Resize(uint64_t capacity);

  // Three words, as the list of bytes a saver held before.
  char* data_ = nullptr;
  uint64_t size_ = 0;
  uint64_t capacity_ = 0;
};

#endif  // BRINDLE_ZELOUTPUTBUFFER_H_
