// Reader of the host's tagged stream (layout in docs/stream-format.md). It
// reads the bytes of a file or of memory given by SetBuffer. Every read is
// bounded by the bytes that remain: nothing is ever read past the end, and a
// read that cannot be completed reports failure.
//
// Every loader reads for one load (brindle/ZelLoadState.h): the load of its
// own that LoadFile and SetBuffer start, owned by the loader, or the load of
// the loader it reads a part for (SetPartBuffer).
#ifndef BRINDLE_ZELFILELOADER_H_
#define BRINDLE_ZELFILELOADER_H_

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "brindle/BrindleExport.h"
#include "brindle/Platform.h"
#include "brindle/StreamTag.h"
#include "brindle/ZelLoadState.h"

class BRINDLE_API ZelFileLoader {
 public:
  ZelFileLoader();
  ZelFileLoader(const ZelFileLoader&) = delete;
  ZelFileLoader& operator=(const ZelFileLoader&) = delete;
  ~ZelFileLoader();

  // Reads the whole file into the loader, as a load of its own. Answers
  // false when it cannot.
  bool LoadFile(const char* fileName);

  // Reads `size` bytes of memory at `data`, as a load of its own. With
  // takeOwnership the loader frees the buffer (delete[]) when it is done
  // with it; callers in this system pass false and keep the buffer alive
  // while the loader reads.
  void SetBuffer(char* data, int size, bool takeOwnership);
  // Reads `size` bytes of memory at `data` for the load `whole` reads for:
  // a part of whole's bytes (a channel's block in a group, a "SAPR" block),
  // or a copy made while whole reads. The bytes stay the caller's; `whole`
  // and its load outlive this loader's reads. Positions in a part are
  // positions in the file; every position in a copy stands for the one
  // where whole read when the copy was made.
  void SetPartBuffer(char* data, int size, const ZelFileLoader& whole);

  // The load this loader reads for.
  ZelLoadState& GetLoadState() const { return *load_; }
  // The read position as an offset in the file of the load.
  uint64_t GetFileOffset() const {
    return bytesInFile_ ? fileOffset_ + position_ : fileOffset_;
  }

  // If the next item is the given 4-character tag, consumes it and answers
  // true; otherwise consumes nothing and answers false (also at the end).
  bool GetInfoIfTag(const char* tag);
  // How many tag tests all loaders of the process have made: the entries a
  // reader visits, for tests that check a load's work grows linearly.
  static uint64_t GetTagTestCount();

  // Consumes the next block and copies at most `room` of its bytes to
  // `dest`; room a shorter block does not fill is left as it was. Answers
  // the block's size, so that a caller can tell a block of the wrong size,
  // or -1 when no whole block remains (then the read position moves to the
  // end, since nothing after a cut block can be read as items). With room 0
  // dest may be null, which skips the block.
  int64_t CopyTagDataToPointer(void* dest, uint64_t room);
  // The same with the room of the destination's own type: a whole array,
  // or the object a pointer points to. An untyped or character pointer does
  // not say how much room lies behind it, so it needs the form above.
  template <typename Dest>
  int64_t CopyTagDataToPointer(Dest&& dest) {
    using Type = std::remove_reference_t<Dest>;
    if constexpr (std::is_array<Type>::value) {
      return CopyTagDataToPointer(static_cast<void*>(dest), sizeof(Type));
    } else {
      static_assert(std::is_pointer<Type>::value,
                    "the destination is a pointer or an array");
      using Target = std::remove_cv_t<std::remove_pointer_t<Type>>;
      static_assert(!std::is_void<Target>::value &&
                        !std::is_same<Target, char>::value &&
                        !std::is_same<Target, signed char>::value &&
                        !std::is_same<Target, unsigned char>::value,
                    "give the room behind an untyped or character pointer");
      return CopyTagDataToPointer(static_cast<void*>(dest), sizeof(Target));
    }
  }

  // Typed block reads. Each consumes the whole next block and copies
  // min(block size, field size) of its bytes into the field, as
  // CopyTagDataToPointer does: the rest of a field a shorter block does not
  // fill keeps what it held, and a longer block never writes past the field.
  // They answer false, and change nothing, only when no whole block remains
  // (the read position then moves to the end). To tell a block of the wrong
  // size, use PeekBlockSize or IsTaggedBlockNext first.
  bool ReadBlock(void* field, uint64_t size);
  bool ReadInt32(int32_t* value);
  bool ReadBool(bool* value);  // any nonzero first byte reads as true
  bool ReadGuid(GUID* guid);
  // The same into a text field of fieldSize bytes; when none of the field's
  // bytes is then a zero, the last one becomes the terminator, so the text
  // always ends inside the field.
  bool ReadText(char* field, uint64_t fieldSize);

  // The same, each preceded by its tag: answers false and reads nothing when
  // the tag is not next.
  bool ReadTaggedBlock(const char* tag, void* field, uint64_t size);
  bool ReadTaggedInt32(const char* tag, int32_t* value);
  bool ReadTaggedBool(const char* tag, bool* value);
  bool ReadTaggedGuid(const char* tag, GUID* guid);
  bool ReadTaggedText(const char* tag, char* field, uint64_t fieldSize);

  // Reads the count block of a list after its tag into *count, as
  // ReadInt32 does (a shorter block changes only the bytes it holds). Every
  // entry of a list takes at least one 4-byte tag, so a count the remaining
  // bytes cannot hold means a damaged stream: it is cut down to what they
  // can hold. A negative count reads as 0. kAbsent: no tag or no whole
  // block, *count unchanged; kDamaged: the count had to be cut.
  enum class CountRead { kAbsent, kRead, kDamaged };
  CountRead ReadTaggedCount(const char* tag, int32_t* count);

  // Raw bytes: copies `size` bytes at the read position and moves past them,
  // or, when fewer remain, reads nothing and answers false.
  bool ReadRawData(void* dest, uint64_t size);

  // Pointer to the bytes at the read position, for raw reads; check
  // GetRemainingBytes() first. Never null while a buffer is set.
  char* GetTagData();
  // Moves the read position forward; answers false and moves nothing when
  // `count` is negative or more than the bytes that remain.
  bool AddBufferPos(int count);

  // True when the next items are the tag and a whole block of exactly
  // `size` bytes; consumes nothing. Tells a tagged alternative from raw
  // bytes that merely begin with the tag's characters: this test, unlike the
  // typed reads, is one of exact size.
  bool IsTaggedBlockNext(const char* tag, uint64_t size) const;

  // The size of the next block, without consuming it; -1 when none remains.
  int64_t PeekBlockSize() const;
  // The data of the next block, without consuming it, and its size; null
  // when no whole block remains. The bytes are the loader's buffer: a caller
  // may change them in place and put them back while no other read runs (a
  // scrambled block is read that way without a copy).
  char* PeekBlockData(uint64_t* size);

  // The same tag test and tagged reads with the tag as a StreamTag: the tag
  // is compared as one 4-byte word, and a block that lies whole in the
  // buffer is read right here; anything else goes through the untagged
  // reads above, with the same results. The forms above that take the tag
  // as text convert it (StreamTag::FromText) and call these.
  bool GetInfoIfTag(StreamTag tag) {
    ++tagTestCount_;
    if (size_ - position_ < kTagBytes ||
        std::memcmp(data_ + position_, tag.bytes, kTagBytes) != 0) {
      return false;
    }
    position_ += kTagBytes;
    return true;
  }
  bool ReadTaggedBlock(StreamTag tag, void* field, uint64_t size) {
    return GetInfoIfTag(tag) && ReadWholeBlock(field, size);
  }
  bool ReadTaggedInt32(StreamTag tag, int32_t* value) {
    return GetInfoIfTag(tag) && ReadWholeBlock(value, sizeof(int32_t));
  }
  bool ReadTaggedGuid(StreamTag tag, GUID* guid) {
    return GetInfoIfTag(tag) && ReadWholeBlock(guid, sizeof(GUID));
  }
  bool ReadTaggedBool(StreamTag tag, bool* value) {
    if (!GetInfoIfTag(tag)) return false;
    if (value == nullptr) return ReadBool(value);
    // The byte keeps the flag when the block holds none.
    unsigned char byte = *value ? 1 : 0;
    if (!ReadWholeBlock(&byte, 1)) return false;
    *value = byte != 0;
    return true;
  }
  bool ReadTaggedText(StreamTag tag, char* field, uint64_t fieldSize) {
    if (!GetInfoIfTag(tag)) return false;
    if (field == nullptr || fieldSize == 0) return ReadText(field, fieldSize);
    if (!ReadWholeBlock(field, fieldSize)) return false;
    if (std::memchr(field, 0, static_cast<size_t>(fieldSize)) == nullptr) {
      field[fieldSize - 1] = '\0';
    }
    return true;
  }
  CountRead ReadTaggedCount(StreamTag tag, int32_t* count);
  bool IsTaggedBlockNext(StreamTag tag, uint64_t size) const {
    if (size_ - position_ < kTagBytes + kBlockSizeBytes ||
        std::memcmp(data_ + position_, tag.bytes, kTagBytes) != 0) {
      return false;
    }
    const uint64_t stored = LoadLittleEndian64(data_ + position_ + kTagBytes);
    return stored == size &&
           size <= size_ - position_ - kTagBytes - kBlockSizeBytes;
  }
  // ReadRawData, inline.
  bool ReadRawBytes(void* dest, uint64_t size) {
    if (size > size_ - position_ || dest == nullptr) {
      return ReadRawData(dest, size);
    }
    if (size > 0) {
      std::memcpy(dest, data_ + position_, static_cast<size_t>(size));
    }
    position_ += size;
    return true;
  }

  uint64_t GetRemainingBytes() const { return size_ - position_; }
  uint64_t GetBufferPosition() const { return position_; }
  uint64_t GetBufferLength() const { return size_; }

  // The read position as printable text, for messages only: the offset and
  // the next few bytes, escaped. Valid until the next GetBuffer call.
  char* GetBuffer();
  // The next few bytes as GetBuffer shows them, in quotes, or "the end of
  // the data".
  std::string GetNextBytesText() const;

 private:
  static constexpr uint64_t kTagBytes = 4;
  static constexpr uint64_t kBlockSizeBytes = 8;

  static uint64_t LoadLittleEndian64(const char* bytes) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
      value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return value;
  }
  // ReadBlock into a field, inline when the block lies whole in the buffer.
  bool ReadWholeBlock(void* field, uint64_t size) {
    if (field != nullptr && size_ - position_ >= kBlockSizeBytes) {
      const uint64_t stored = LoadLittleEndian64(data_ + position_);
      if (stored <= size_ - position_ - kBlockSizeBytes) {
        const uint64_t copied = stored < size ? stored : size;
        if (copied > 0) {
          std::memcpy(field, data_ + position_ + kBlockSizeBytes,
                      static_cast<size_t>(copied));
        }
        position_ += kBlockSizeBytes + stored;
        return true;
      }
    }
    return ReadBlock(field, size);
  }
  // A tag test with no tag: counted, and it fails.
  static bool NoTag();
  void Reset();
  // The next few bytes, escaped, in quotes.
  std::string QuotedNextBytes() const;

  // Every tag test of every loader (GetTagTestCount).
  static uint64_t tagTestCount_;

  char* data_ = nullptr;
  uint64_t size_ = 0;
  uint64_t position_ = 0;
  // The load of its own, and the load it reads for (its own, or another
  // loader's).
  ZelLoadState ownLoad_;
  ZelLoadState* load_ = &ownLoad_;
  // Where data_ stands in the file of the load; in a copy (bytesInFile_
  // false) every position stands there.
  uint64_t fileOffset_ = 0;
  bool bytesInFile_ = true;
  std::vector<char> fileBytes_;
  char* ownedBuffer_ = nullptr;
  std::string positionText_;
};

#endif  // BRINDLE_ZELFILELOADER_H_
