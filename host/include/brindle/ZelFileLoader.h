// Reader of the host's tagged stream (layout in docs/stream-format.md). It
// reads the bytes of a file or of memory given by SetBuffer. Every read is
// bounded by the bytes that remain: nothing is ever read past the end, and a
// read that cannot be completed reports failure.
#ifndef BRINDLE_ZELFILELOADER_H_
#define BRINDLE_ZELFILELOADER_H_

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "brindle/BrindleExport.h"
#include "brindle/Platform.h"

class BRINDLE_API ZelFileLoader {
 public:
  ZelFileLoader();
  ZelFileLoader(const ZelFileLoader&) = delete;
  ZelFileLoader& operator=(const ZelFileLoader&) = delete;
  ~ZelFileLoader();

  // Reads the whole file into the loader. Answers false when it cannot.
  bool LoadFile(const char* fileName);

  // Reads `size` bytes of memory at `data`. With takeOwnership the loader
  // frees the buffer (delete[]) when it is done with it; callers in this
  // system pass false and keep the buffer alive while the loader reads.
  void SetBuffer(char* data, int size, bool takeOwnership);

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

  uint64_t GetRemainingBytes() const { return size_ - position_; }
  uint64_t GetBufferPosition() const { return position_; }
  uint64_t GetBufferLength() const { return size_; }

  // The read position as printable text, for messages only: the offset and
  // the next few bytes, escaped. Valid until the next GetBuffer call.
  char* GetBuffer();

 private:
  void Reset();

  char* data_ = nullptr;
  uint64_t size_ = 0;
  uint64_t position_ = 0;
  std::vector<char> fileBytes_;
  char* ownedBuffer_ = nullptr;
  std::string positionText_;
};

#endif  // BRINDLE_ZELFILELOADER_H_
