/*
 * Builds byte streams in memory and moves them to and from the file saver and loader. Every append
 * ends in Raw, which adds to bytes_ and returns the builder, so chained calls lay out data in call
 * order. A block is an eight-byte size followed by that many bytes, and the tagged calls put a
 * four-character tag before it. SaveToBytes captures what a saver writes, while BytesLoader sets a
 * loader to read such bytes.
 */
#include "testing/StreamBuilder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

// Copies exactly four characters without a terminator, so the tag must have at least four.
StreamBuilder& StreamBuilder::Tag(const char* tag) { return Raw(tag, 4); }

StreamBuilder& StreamBuilder::Size(uint64_t size) {
  unsigned char sizeBytes[8];
  for (int i = 0; i < 8; ++i) {
    // Lowest byte first on any host: 80 becomes 50 followed by seven zero bytes. The numeric
    // blocks instead copy the value in the host's own order.
    sizeBytes[i] = static_cast<unsigned char>(size >> (8 * i));
  }
  return Raw(sizeBytes, 8);
}

StreamBuilder& StreamBuilder::Block(const void* data, size_t size) {
  Size(size);
  return Raw(data, size);
}

StreamBuilder& StreamBuilder::Block(const Bytes& data) {
  return Block(data.data(), data.size());
}

StreamBuilder& StreamBuilder::Int32Block(int32_t value) {
  return Block(&value, 4);
}

StreamBuilder& StreamBuilder::Uint32Block(uint32_t value) {
  return Block(&value, 4);
}

StreamBuilder& StreamBuilder::BoolBlock(bool value) {
  char byte = value ? 1 : 0;
  return Block(&byte, 1);
}

StreamBuilder& StreamBuilder::FloatBlock(float value) {
  return Block(&value, 4);
}

StreamBuilder& StreamBuilder::GuidBlock(const GUID& guid) {
  return Block(&guid, 16);
}

StreamBuilder& StreamBuilder::TextBlock(const char* text, size_t fieldSize) {
  Bytes field(fieldSize, 0);
  // Longer text is cut to the field and then has no terminating zero; "abc" in a field of 80 is
  // followed by 77 zeros.
  size_t length = std::min(std::strlen(text), fieldSize);
  std::memcpy(field.data(), text, length);
  return Block(field);
}

StreamBuilder& StreamBuilder::Int32(const char* tag, int32_t value) {
  return Tag(tag).Int32Block(value);
}

StreamBuilder& StreamBuilder::Bool(const char* tag, bool value) {
  return Tag(tag).BoolBlock(value);
}

StreamBuilder& StreamBuilder::Float(const char* tag, float value) {
  return Tag(tag).FloatBlock(value);
}

StreamBuilder& StreamBuilder::Guid(const char* tag, const GUID& guid) {
  return Tag(tag).GuidBlock(guid);
}

StreamBuilder& StreamBuilder::Text(const char* tag, const char* text,
                                   size_t fieldSize) {
  return Tag(tag).TextBlock(text, fieldSize);
}

StreamBuilder& StreamBuilder::Raw(const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  bytes_.insert(bytes_.end(), bytes, bytes + size);
  return *this;
}

StreamBuilder& StreamBuilder::Raw(const Bytes& data) {
  return Raw(data.data(), data.size());
}

StreamBuilder& StreamBuilder::RawGuid(const GUID& guid) {
  return Raw(&guid, 16);
}

StreamBuilder& StreamBuilder::RawFloat(float value) { return Raw(&value, 4); }

Bytes ChannelBaseData(const char* name, int32_t interfaceType) {
  return StreamBuilder()
      .Int32("ZCHN", 1)
      .Text("ZCNM", name, 80)
      .Int32("ZCIT", interfaceType)
      .bytes();
}

Bytes SaveToBytes(const std::function<void(ZelFileSaver*)>& save) {
  ZelFileSaver saver;
  saver.OpenMemory();
  save(&saver);
  const char* buffer = saver.GetBuffer();
  // Copied before CloseMemory, so the result does not depend on the saver's buffer afterwards.
  Bytes bytes(buffer, buffer + saver.GetBufferSize());
  saver.CloseMemory();
  return bytes;
}

BytesLoader::BytesLoader(Bytes bytes) : bytes_(std::move(bytes)) {
  // Uses the member because the parameter has already been moved from.
  loader_.SetBuffer(bytes_.data(), static_cast<int>(bytes_.size()), false);
}

Bytes CorruptByte(Bytes bytes, size_t offset, unsigned char mask) {
  // An offset past the end leaves the bytes unchanged.
  if (offset < bytes.size()) {
    bytes[offset] = static_cast<char>(bytes[offset] ^ mask);
  }
  return bytes;
}

std::string DescribeBytes(const Bytes& bytes) {
  std::string out;
  size_t i = 0;
  while (i < bytes.size()) {
    // Four capitals or digits in a row print as a tag, even inside data: AZCHN gives "AZCH" 4E.
    bool tag = i + 4 <= bytes.size();
    for (size_t k = 0; tag && k < 4; ++k) {
      tag = std::isupper(static_cast<unsigned char>(bytes[i + k])) ||
            std::isdigit(static_cast<unsigned char>(bytes[i + k]));
    }
    if (tag) {
      out += " \"" + std::string(bytes.data() + i, 4) + "\"";
      i += 4;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof(hex), " %02X",
                    static_cast<unsigned char>(bytes[i]));
      out += hex;
      ++i;
    }
  }
  return out;
}
