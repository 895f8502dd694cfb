/*
 * Streams the tree as JSON text without keeping an item: Begin writes the header and opens
 * "items", Item appends an object and leaves its "children" array open, and End closes whatever is
 * still open. The nesting lives in arrays_ between calls, so Begin must come before the first
 * Item.
 */
#include "tools/DumpJsonWriter.h"

#include <string>

#include "tools/JsonValue.h"

namespace {

std::string Indentation(size_t level) {
  return std::string(2 + 2 * level, ' ');
}

}  // namespace

DumpJsonWriter::DumpJsonWriter(std::ostream& out, bool offsets)
    : out_(out), offsets_(offsets) {}

void DumpJsonWriter::Begin(StreamKind kind, uint64_t size) {
  out_ << "{\n  \"dumpFormat\": " << kDumpFormat << ",\n  \"kind\": \""
       << StreamKindName(kind) << "\",\n  \"size\": " << size
       << ",\n  \"items\": [";
  arrays_.assign(1, false);
}

void DumpJsonWriter::CloseInnermost() {
  // Read before the pop, which discards it. An array without entries closes on its own line as
  // "[]}".
  const bool hadEntries = arrays_.back();
  arrays_.pop_back();
  if (hadEntries) out_ << "\n" << Indentation(arrays_.size());
  out_ << "]}";
}

void DumpJsonWriter::Item(int depth, const DumpItem& item) {
  // An item at depth 1 needs two arrays open, "items" and its parent's "children"; with four open,
  // the loop closes two finished items first.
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
  out_ << ", \"tag\": "
       << (item.tag.empty() ? "null" : JsonValue::Quote(item.tag))
       << ", \"size\": ";
  if (item.size >= 0) {
    out_ << item.size;
  } else {
    out_ << "null";
  }
  out_ << ", \"what\": " << JsonValue::Quote(item.what)
       << ", \"value\": " << item.typed.Write() << ", \"text\": "
       << (item.value.empty() ? "null" : JsonValue::Quote(item.value))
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
