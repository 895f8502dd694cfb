// Builds the bytes a tagged stream is expected to hold, item by item, so
// that tests state byte layouts as tags and blocks instead of counted
// offsets. Also the verbs tests use on streams: save into memory, load from
// bytes, describe bytes for a failure message.
#ifndef BRINDLE_TESTING_STREAMBUILDER_H_
#define BRINDLE_TESTING_STREAMBUILDER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "brindle/Platform.h"
#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"

using Bytes = std::vector<char>;

class StreamBuilder {
 public:
  StreamBuilder& Tag(const char* tag);
  // A block size alone (8 bytes, little-endian), with no block after it.
  StreamBuilder& Size(uint64_t size);
  StreamBuilder& Block(const void* data, size_t size);
  StreamBuilder& Block(const Bytes& data);
  StreamBuilder& Int32Block(int32_t value);
  StreamBuilder& Uint32Block(uint32_t value);
  StreamBuilder& BoolBlock(bool value);
  StreamBuilder& FloatBlock(float value);
  StreamBuilder& GuidBlock(const GUID& guid);
  // A block of fieldSize bytes: the text, then zeros.
  StreamBuilder& TextBlock(const char* text, size_t fieldSize);
  // A tag followed by one of the blocks above.
  StreamBuilder& Int32(const char* tag, int32_t value);
  StreamBuilder& Bool(const char* tag, bool value);
  StreamBuilder& Float(const char* tag, float value);
  StreamBuilder& Guid(const char* tag, const GUID& guid);
  StreamBuilder& Text(const char* tag, const char* text, size_t fieldSize);
  // Raw bytes with no size.
  StreamBuilder& Raw(const void* data, size_t size);
  StreamBuilder& Raw(const Bytes& data);
  StreamBuilder& RawGuid(const GUID& guid);
  StreamBuilder& RawFloat(float value);

  const Bytes& bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

 private:
  Bytes bytes_;
};

// The base data Zel_Channel::SaveChannel writes: version, name field and
// interface type.
Bytes ChannelBaseData(const char* name, int32_t interfaceType);

// What `save` writes into a fresh memory saver.
Bytes SaveToBytes(const std::function<void(ZelFileSaver*)>& save);

// A loader reading a copy of the bytes (the copy lives as long as it).
class BytesLoader {
 public:
  explicit BytesLoader(Bytes bytes);
  ZelFileLoader* get() { return &loader_; }
  ZelFileLoader& operator*() { return loader_; }
  ZelFileLoader* operator->() { return &loader_; }
  uint64_t remaining() const { return loader_.GetRemainingBytes(); }

 private:
  Bytes bytes_;
  ZelFileLoader loader_;
};

// The bytes with one byte changed (XOR with `mask`) at `offset`.
Bytes CorruptByte(Bytes bytes, size_t offset, unsigned char mask = 0xFF);

// A readable dump: tags as text, other bytes as hex, for failure messages.
std::string DescribeBytes(const Bytes& bytes);

#endif  // BRINDLE_TESTING_STREAMBUILDER_H_
