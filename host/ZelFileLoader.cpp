/*
 * Moves a read position through a buffer of tags and blocks, a block being an 8-byte little-endian
 * size followed by its data. LoadFile, SetBuffer and SetPartBuffer each start with Reset and then
 * set the data and its size; the reads follow. The block reads here go through
 * CopyTagDataToPointer, which relies on PeekBlockSize to check the size, so position_ stays at or
 * below size_. A tag given as text is turned into a StreamTag first, and a null one fails its
 * test.
 */
#include "brindle/ZelFileLoader.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Bytes GetBuffer shows after the offset.
constexpr uint64_t kShownBytes = 8;

// GetTagData's answer while no bytes are set.
char emptyBuffer[1] = {0};

}  // namespace

// Shared by all loaders and left alone by Reset.
uint64_t ZelFileLoader::tagTestCount_ = 0;

ZelFileLoader::ZelFileLoader() = default;

ZelFileLoader::~ZelFileLoader() { Reset(); }

void ZelFileLoader::Reset() {
  delete[] ownedBuffer_;
  ownedBuffer_ = nullptr;
  // clear() would keep the capacity; the swap gives the memory back.
  std::vector<char>().swap(fileBytes_);
  data_ = nullptr;
  size_ = 0;
  position_ = 0;
  load_ = &ownLoad_;
  ownLoad_.Restart(0);
  fileOffset_ = 0;
  bytesInFile_ = true;
}

bool ZelFileLoader::LoadFile(const char* fileName) {
  Reset();
  if (fileName == nullptr) return false;
  // Closed on every way out, also when growing the bytes throws.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      std::fopen(fileName, "rb"), &std::fclose);
  if (file == nullptr) return false;
  // Collected apart from fileBytes_, so a failed read leaves the loader empty, as Reset made it.
  std::vector<char> bytes;
  char chunk[1 << 16];
  size_t read = 0;
  while ((read = std::fread(chunk, 1, sizeof(chunk), file.get())) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + read);
  }
  // fread returns 0 both at the end and on an error, and ferror has to be asked before the file is
  // closed.
  const bool failed = std::ferror(file.get()) != 0;
  file.reset();
  if (failed) return false;
  fileBytes_.swap(bytes);
  // An empty file loads with success, with null data and size 0.
  data_ = fileBytes_.empty() ? nullptr : fileBytes_.data();
  size_ = fileBytes_.size();
  ownLoad_.Restart(size_);
  return true;
}

void ZelFileLoader::SetBuffer(char* data, int size, bool takeOwnership) {
  Reset();
  // Taken over before the checks, so a buffer with a size of 0 or less is still freed by the next
  // Reset. It must come from new[].
  if (takeOwnership) ownedBuffer_ = data;
  if (data == nullptr || size <= 0) return;
  data_ = data;
  size_ = static_cast<uint64_t>(size);
  ownLoad_.Restart(size_);
}

// Takes over the load pointer of whole, which may point into whole itself, so whole must outlive
// this use. It must not be this loader either, which Reset empties first. A part that lies 20
// bytes into a whole at file offset 100 gets offset 120.
void ZelFileLoader::SetPartBuffer(char* data, int size,
                                  const ZelFileLoader& whole) {
  Reset();
  load_ = whole.load_;
  // A copy's bytes lie in another buffer: compared as addresses, which
  // unrelated pointers may not be.
  const auto at = reinterpret_cast<uintptr_t>(data);
  const auto start = reinterpret_cast<uintptr_t>(whole.data_);
  // The distance may equal the size, so an empty part at the very end still counts as inside.
  const bool inWhole = data != nullptr && whole.data_ != nullptr &&
                       at >= start && at - start <= whole.size_;
  bytesInFile_ = inWhole && whole.bytesInFile_;
  fileOffset_ = bytesInFile_ ? whole.fileOffset_ +
                                   static_cast<uint64_t>(data - whole.data_)
                             : whole.GetFileOffset();
  if (data == nullptr || size <= 0) return;
  data_ = data;
  size_ = static_cast<uint64_t>(size);
}

uint64_t ZelFileLoader::GetTagTestCount() { return tagTestCount_; }

// The forms that take the tag as text read through the StreamTag forms
// (inline in the header); a null tag is a test that fails.
bool ZelFileLoader::NoTag() {
  ++tagTestCount_;
  return false;
}

bool ZelFileLoader::GetInfoIfTag(const char* tag) {
  return tag != nullptr ? GetInfoIfTag(StreamTag::FromText(tag)) : NoTag();
}

bool ZelFileLoader::IsTaggedBlockNext(const char* tag, uint64_t size) const {
  return tag != nullptr && IsTaggedBlockNext(StreamTag::FromText(tag), size);
}

// Answers -1 unless the size field and all the data it claims are there. The first test also keeps
// the subtraction in the second from wrapping; adding 8 to the size instead could overflow. With
// 12 bytes left and a size of 5, 5 > 12 - 8 gives -1.
int64_t ZelFileLoader::PeekBlockSize() const {
  if (GetRemainingBytes() < kBlockSizeBytes) return -1;
  uint64_t size = LoadLittleEndian64(data_ + position_);
  if (size > GetRemainingBytes() - kBlockSizeBytes) return -1;
  return static_cast<int64_t>(size);
}

char* ZelFileLoader::PeekBlockData(uint64_t* size) {
  const int64_t blockSize = PeekBlockSize();
  if (blockSize < 0) return nullptr;
  if (size != nullptr) *size = static_cast<uint64_t>(blockSize);
  return data_ + position_ + kBlockSizeBytes;
}

// Returns the block's full size, not the number of bytes copied: for 8 bytes of data and room 4 it
// copies 4, moves on by 16 and returns 8.
int64_t ZelFileLoader::CopyTagDataToPointer(void* dest, uint64_t room) {
  int64_t size = PeekBlockSize();
  if (size < 0) {
    // With a bad size the start of the next block is unknown, so the rest is given up and later
    // reads find the end.
    position_ = size_;
    return -1;
  }
  uint64_t blockSize = static_cast<uint64_t>(size);
  uint64_t copied = room < blockSize ? room : blockSize;
  if (dest != nullptr && copied > 0) {
    std::memcpy(dest, data_ + position_ + kBlockSizeBytes,
                static_cast<size_t>(copied));
  }
  position_ += kBlockSizeBytes + blockSize;
  return size;
}

bool ZelFileLoader::ReadBlock(void* field, uint64_t size) {
  if (field == nullptr) size = 0;
  return CopyTagDataToPointer(field, size) >= 0;
}

bool ZelFileLoader::ReadInt32(int32_t* value) {
  return ReadBlock(value, sizeof(int32_t));
}

bool ZelFileLoader::ReadBool(bool* value) {
  // The byte keeps the flag when the block holds none.
  unsigned char byte = value != nullptr && *value ? 1 : 0;
  // Reads into a byte because a bool must not hold a value such as 2. A null value still consumes
  // the block but returns false.
  if (!ReadBlock(value != nullptr ? &byte : nullptr, 1) || value == nullptr) {
    return false;
  }
  *value = byte != 0;
  return true;
}

bool ZelFileLoader::ReadGuid(GUID* guid) {
  return ReadBlock(guid, sizeof(GUID));
}

bool ZelFileLoader::ReadText(char* field, uint64_t fieldSize) {
  if (field == nullptr || fieldSize == 0) {
    // The block is skipped even with no field to fill, so the next read starts in the right place.
    CopyTagDataToPointer(nullptr, 0);
    return false;
  }
  if (CopyTagDataToPointer(field, fieldSize) < 0) return false;
  // Searches the whole field, including bytes the block did not reach: ab read into five Qs gives
  // abQQ and a zero.
  if (std::memchr(field, 0, static_cast<size_t>(fieldSize)) == nullptr) {
    field[fieldSize - 1] = '\0';
  }
  return true;
}

bool ZelFileLoader::ReadTaggedBlock(const char* tag, void* field,
                                    uint64_t size) {
  return tag != nullptr ? ReadTaggedBlock(StreamTag::FromText(tag), field, size)
                        : NoTag();
}

bool ZelFileLoader::ReadTaggedInt32(const char* tag, int32_t* value) {
  return tag != nullptr ? ReadTaggedInt32(StreamTag::FromText(tag), value)
                        : NoTag();
}

bool ZelFileLoader::ReadTaggedBool(const char* tag, bool* value) {
  return tag != nullptr ? ReadTaggedBool(StreamTag::FromText(tag), value)
                        : NoTag();
}

bool ZelFileLoader::ReadTaggedGuid(const char* tag, GUID* guid) {
  return tag != nullptr ? ReadTaggedGuid(StreamTag::FromText(tag), guid)
                        : NoTag();
}

bool ZelFileLoader::ReadTaggedText(const char* tag, char* field,
                                   uint64_t fieldSize) {
  return tag != nullptr
             ? ReadTaggedText(StreamTag::FromText(tag), field, fieldSize)
             : NoTag();
}

ZelFileLoader::CountRead ZelFileLoader::ReadTaggedCount(const char* tag,
                                                        int32_t* count) {
  if (tag == nullptr) {
    NoTag();
    return CountRead::kAbsent;
  }
  return ReadTaggedCount(StreamTag::FromText(tag), count);
}

ZelFileLoader::CountRead ZelFileLoader::ReadTaggedCount(StreamTag tag,
                                                        int32_t* count) {
  // A block shorter than 4 bytes changes only the bytes it holds.
  int32_t stored = *count;
  if (!ReadTaggedInt32(tag, &stored)) return CountRead::kAbsent;
  if (stored < 0) stored = 0;
  // Every entry of a list takes at least one tag.
  const uint64_t most = GetRemainingBytes() / kTagBytes;
  // With 12 bytes left at most 3 entries fit, so a stored 4 is lowered to 3 and reported as
  // damaged. The bound fits an int32_t because it is below stored here.
  if (static_cast<uint64_t>(stored) > most) {
    *count = static_cast<int32_t>(most);
    return CountRead::kDamaged;
  }
  *count = stored;
  return CountRead::kRead;
}

// Copies all of size or nothing, and the position moves only on success.
bool ZelFileLoader::ReadRawData(void* dest, uint64_t size) {
  if (size > GetRemainingBytes() || (dest == nullptr && size > 0)) {
    return false;
  }
  if (size > 0) {
    std::memcpy(dest, data_ + position_, static_cast<size_t>(size));
  }
  position_ += size;
  return true;
}

char* ZelFileLoader::GetTagData() {
  return data_ != nullptr ? data_ + position_ : emptyBuffer;
}

bool ZelFileLoader::AddBufferPos(int count) {
  if (count < 0 || static_cast<uint64_t>(count) > GetRemainingBytes()) {
    return false;
  }
  position_ += static_cast<uint64_t>(count);
  return true;
}

// Describes the position instead of returning the data. The text lives in positionText_, so the
// next call replaces it.
char* ZelFileLoader::GetBuffer() {
  // Two 20-digit numbers and the words around them take 53 characters, so 64 is enough.
  char text[64];
  std::snprintf(text, sizeof(text), "offset %llu of %llu: ",
                static_cast<unsigned long long>(position_),
                static_cast<unsigned long long>(size_));
  positionText_ = text;
  positionText_ += QuotedNextBytes();
  return &positionText_[0];
}

std::string ZelFileLoader::GetNextBytesText() const {
  return GetRemainingBytes() > 0 ? QuotedNextBytes() : "the end of the data";
}

std::string ZelFileLoader::QuotedNextBytes() const {
  std::string quoted = "'";
  uint64_t shown = GetRemainingBytes();
  if (shown > kShownBytes) shown = kShownBytes;
  for (uint64_t i = 0; i < shown; ++i) {
    // Where char is signed, 0x80 would otherwise widen to 0xFFFFFF80 and come out as \xFF once cut
    // to the size of escaped.
    unsigned char byte = static_cast<unsigned char>(data_[position_ + i]);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\' && byte != '\'') {
      quoted += static_cast<char>(byte);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof(escaped), "\\x%02X", byte);
      quoted += escaped;
    }
  }
  quoted += '\'';
  return quoted;
}
