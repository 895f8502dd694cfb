// The stream decoder's primitives: reads a tagged stream item by item
// through the host's loader and hands each item to a DumpSink, with its
// depth in the tree. Every read is bounded by the bytes that remain; a
// block that does not fit or a tag that is not there is marked as damage,
// never read past. The channel-group framing and the module's layouts
// (ChannelGroupDecoder, ModuleLayoutDecoder) are written with these verbs.
//
// The reader fills the damage fields of the DecodeResult it is given; it
// reads the loader it is given (and, inside InRegion, a loader of its own),
// and owns neither.
#ifndef BRINDLE_TOOLS_STREAMITEMREADER_H_
#define BRINDLE_TOOLS_STREAMITEMREADER_H_

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "brindle/Platform.h"
#include "brindle/ZelFileLoader.h"
#include "tools/DumpSink.h"
#include "tools/StreamDecoder.h"

class StreamItemReader {
 public:
  using Bytes = std::vector<char>;

  // With fullHex the bytes of unknown and damaged blocks are given in full
  // rather than their first 16.
  StreamItemReader(DumpSink& sink, bool fullHex, ZelFileLoader* in,
                   DecodeResult* result);

  // Up to `most` bytes in hex, two digits each, separated by spaces; " ..."
  // after them when there are more.
  static std::string Hex(const char* bytes, size_t size, size_t most);

  // The value whose bytes the block starts with (the block holds at least
  // sizeof(T) bytes).
  template <typename T>
  static T ValueOf(const Bytes& bytes) {
    T value;
    std::memcpy(&value, bytes.data(), sizeof(T));
    return value;
  }

  static std::string Quoted(const std::string& tag) {
    return "\"" + tag + "\"";
  }

  // The items emitted while it lives are one level deeper.
  class Indent {
   public:
    explicit Indent(StreamItemReader& reader) : reader_(reader) {
      ++reader_.depth_;
    }
    ~Indent() { --reader_.depth_; }
    Indent(const Indent&) = delete;
    Indent& operator=(const Indent&) = delete;

   private:
    StreamItemReader& reader_;
  };

  // Collects the items emitted while it lives (they still reach the sink).
  class Capture {
   public:
    explicit Capture(StreamItemReader& reader)
        : reader_(reader), outer_(reader.capture_) {
      reader_.capture_ = &items_;
    }
    ~Capture() { reader_.capture_ = outer_; }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    const std::vector<DumpItem>& Items() const { return items_; }

   private:
    StreamItemReader& reader_;
    std::vector<DumpItem>* outer_;
    std::vector<DumpItem> items_;
  };

  // Where the next byte lies in the file, and how many remain to be read.
  uint64_t Offset() const { return base_ + in_->GetBufferPosition(); }
  uint64_t Remaining() const { return in_->GetRemainingBytes(); }
  // Where the item of the tag last taken starts.
  uint64_t ItemStart() const { return start_; }
  ZelFileLoader& Loader() { return *in_; }
  bool Damaged() const { return damaged_; }

  // Hands an item to the sink, one level below the last one at most, so
  // that every item has a parent in the tree.
  void Emit(const DumpItem& item);
  void Tagged(uint64_t offset, const std::string& tag, int64_t size,
              const std::string& what, const std::string& value = "",
              JsonValue typed = JsonValue());
  void Note(uint64_t offset, const std::string& what,
            const std::string& value = "");
  void Damage(const std::string& what);
  // Bytes shown in hex: the first 16, or all of them with fullHex.
  void HexItem(uint64_t offset, const std::string& tag, const char* bytes,
               size_t size, uint64_t bytesOffset, const std::string& what,
               bool damage);

  bool NextIsTag(const char* tag) const;
  bool NextIsAnyTag() const;
  // "tag "X"", raw bytes in hex or "the end of the data".
  std::string DescribeNext() const;

  // Consumes the tag when it is next, remembering where its item starts.
  bool Take(const char* tag);
  // Reads the block after a tag just taken. A block cut short is marked at
  // its tag, with the bytes of it that are there (its size, then its data).
  // `itemOffset` is where the block's item starts: its tag, or the block
  // itself when it has none.
  bool TakeBlock(Bytes* bytes, uint64_t itemOffset, const std::string& tag);
  // A tagged block of the size its writer always gives it.
  std::optional<Bytes> Expect(const char* tag, const std::string& label,
                              size_t size);

  // Tagged fields, emitted with their values. `describe` names a number.
  std::optional<int32_t> Int(const char* tag, const std::string& label,
                             std::string (*describe)(int) = nullptr);
  std::optional<bool> Bool(const char* tag, const std::string& label);
  std::optional<GUID> Guid(const char* tag, const std::string& label);
  // A text field; answers its text, the bytes before the terminator.
  std::optional<std::string> Text(const char* tag, const std::string& label,
                                  size_t fieldSize);
  void Float(const char* tag, const std::string& label);
  bool Marker(const char* tag, const std::string& label);

  // An optional field that is not there: the loader keeps its default.
  void Absent(const char* tag, const std::string& what);
  // A count from the stream, never more than the remaining bytes can hold
  // (every entry takes at least a 4-byte tag).
  int Count(std::optional<int32_t> count);
  void Missing(const char* tag);
  void Unexpected(const std::string& where);

  // Items without a known layout: tags, blocks and raw bytes, up to the end
  // of the data or up to the stop tag. A run of raw bytes goes up to the
  // next four bytes that could be a tag.
  void DumpRaw(const char* stopTag = nullptr, bool damage = false);
  // Marks and shows what remains unread, `where` saying where it lies.
  void Leftover(const char* where);

  // Decodes bytes of their own (a channel's block) with a fresh loader, so
  // that nothing inside can read past them; `base` is where they lie in the
  // file.
  template <typename Decode>
  void InRegion(Bytes& bytes, uint64_t base, Decode decode) {
    ZelFileLoader loader;
    loader.SetBuffer(bytes.data(), static_cast<int>(bytes.size()), false);
    ZelFileLoader* outer = in_;
    uint64_t outerBase = base_;
    in_ = &loader;
    base_ = base;
    decode();
    Leftover("after the end of the channel's data");
    in_ = outer;
    base_ = outerBase;
  }

 private:
  DumpSink& sink_;
  DecodeResult* result_;
  std::vector<DumpItem>* capture_ = nullptr;
  size_t hexBytes_;
  ZelFileLoader* in_;
  uint64_t base_ = 0;
  uint64_t start_ = 0;
  int depth_ = 0;
  int lastDepth_ = -1;
  bool damaged_ = false;
};

#endif  // BRINDLE_TOOLS_STREAMITEMREADER_H_
