/*
 * Turns a stream's bytes into sink calls, a damage verdict and stored definitions. DecodeStream
 * chooses the walk by the first four bytes, then lets one StreamItemReader serve the
 * ChannelGroupDecoder, which is also handed result.definitions to fill. DecodeDefinitions runs the
 * same walk with a sink that drops what it gets, so both share one rule for damage.
 */
#include "tools/StreamDecoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "brindle/ZelFileLoader.h"
#include "tools/ChannelGroupDecoder.h"
#include "tools/StreamItemReader.h"

StreamKind StreamKindOf(const std::vector<char>& bytes) {
  if (bytes.size() < 4) return StreamKind::kOther;
  auto startsWith = [&](const char* tag) {
    return std::memcmp(bytes.data(), tag, 4) == 0;
  };
  if (startsWith("ZCGF")) return StreamKind::kChannelGroup;
  // A class-instance stream may open with an instance that was not saved, so both tags count.
  if (startsWith("ICIC") || startsWith("ICNS")) {
    return StreamKind::kClassInstances;
  }
  return StreamKind::kOther;
}

std::string DescribeStart(const std::vector<char>& bytes) {
  if (bytes.empty()) return "is empty";
  const size_t shown = std::min<size_t>(bytes.size(), 8);
  std::string text = "\"";
  for (size_t i = 0; i < shown; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      text += static_cast<char>(c);
    } else {
      // The longest escape, such as \xFF, takes 4 characters and a terminator; the unsigned byte
      // keeps it at two digits.
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\x%02X", c);
      text += escaped;
    }
  }
  return "starts with " + StreamItemReader::Hex(bytes.data(), shown, shown) +
         " (" + text + "\")";
}

DecodeResult DecodeStream(std::vector<char>& bytes, DumpSink& sink,
                          bool fullHex, const StoredDefinitions* groups) {
  DecodeResult result;
  result.kind = StreamKindOf(bytes);
  if (result.kind == StreamKind::kOther) {
    result.damaged = true;
    return result;
  }
  ZelFileLoader loader;
  loader.SetBuffer(bytes.data(), static_cast<int>(bytes.size()), false);
  StreamItemReader reader(sink, fullHex, &loader, &result);
  ChannelGroupDecoder group(reader, &result.definitions, groups);
  sink.Begin(result.kind, bytes.size());
  if (result.kind == StreamKind::kChannelGroup) {
    group.DumpGroup();
  } else {
    group.Module().DumpClassInstances();
  }
  // Has to come before End and the verdict, since bytes left after the last entry are damage too.
  reader.Leftover("after the last entry of the file");
  sink.End(reader.Damaged());
  result.damaged = reader.Damaged();
  return result;
}

namespace {

class IgnoringSink : public DumpSink {
 public:
  void Begin(StreamKind, uint64_t) override {}
  void Item(int, const DumpItem&) override {}
  void End(bool) override {}
};

}  // namespace

DecodeResult DecodeDefinitions(std::vector<char>& bytes,
                               const StoredDefinitions* groups) {
  IgnoringSink ignore;
  return DecodeStream(bytes, ignore, false, groups);
}

// Appends without looking for duplicates; FindInterface returns the first match, so definitions
// added earlier win over later ones of the same GUID.
void AddDefinitions(const StoredDefinitions& from, StoredDefinitions* into) {
  into->interfaces.insert(into->interfaces.end(), from.interfaces.begin(),
                          from.interfaces.end());
  into->combinations.insert(into->combinations.end(), from.combinations.begin(),
                            from.combinations.end());
}
