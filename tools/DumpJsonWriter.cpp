#include "tools/DumpJsonWriter.h"

#include <cstdio>
#include <string>

namespace {

// A JSON string. The decoder's texts are printable ASCII already (names
// are escaped when quoted); anything else is escaped here all the same.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\u%04X", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string Indentation(size_t level) {
  return std::string(2 + 2 * level, ' ');
}

const char* KindName(StreamKind kind) {
  switch (kind) {
    case StreamKind::kChannelGroup:
      return "channel-group";
    case StreamKind::kClassInstances:
      return "class-instances";
    case StreamKind::kOther:
      break;
  }
  return "other";
}

}  // namespace

DumpJsonWriter::DumpJsonWriter(std::ostream& out, bool offsets)
    : out_(out), offsets_(offsets) {}

void DumpJsonWriter::Begin(StreamKind kind, uint64_t size) {
  out_ << "{\n  \"dumpFormat\": 1,\n  \"kind\": \"" << KindName(kind)
       << "\",\n  \"size\": " << size << ",\n  \"items\": [";
  arrays_.assign(1, false);
}

void DumpJsonWriter::CloseInnermost() {
  const bool hadEntries = arrays_.back();
  arrays_.pop_back();
  if (hadEntries) out_ << "\n" << Indentation(arrays_.size());
  out_ << "]}";
}

void DumpJsonWriter::Item(int depth, const DumpItem& item) {
  const size_t level = static_cast<size_t>(depth < 0 ? 0 : depth);
  while (arrays_.size() > level + 1) CloseInnermost();
  if (arrays_.back()) out_ << ",";
  arrays_.back() = true;
  out_ << "\n" << Indentation(arrays_.size()) << "{\"offset\": ";
  if (offsets_) {
    out_ << item.offset;
  } else {
    out_ << "null";
  }
  out_ << ", \"tag\": " << (item.tag.empty() ? "null" : JsonString(item.tag))
       << ", \"size\": ";
  if (item.size >= 0) {
    out_ << item.size;
  } else {
    out_ << "null";
  }
  out_ << ", \"what\": " << JsonString(item.what) << ", \"value\": "
       << (item.value.empty() ? "null" : JsonString(item.value))
       << ", \"damage\": " << (item.damage ? "true" : "false")
       << ", \"children\": [";
  arrays_.push_back(false);
}

void DumpJsonWriter::End(bool damaged) {
  while (arrays_.size() > 1) CloseInnermost();
  if (!arrays_.empty() && arrays_.back()) out_ << "\n  ";
  out_ << "],\n  \"damaged\": " << (damaged ? "true" : "false") << "\n}\n";
  arrays_.clear();
}
