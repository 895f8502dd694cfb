/*
 * Turns each decoder call straight into lines of text and keeps nothing between calls, so End has
 * nothing to finish. Begin prints a title at depth 0, and items are therefore indented one level
 * more than their own depth.
 */
#include "tools/DumpTextWriter.h"

#include <cstdio>
#include <string>

namespace {

// "XX " per byte, without the last space.
constexpr size_t kHexCharsPerLine = 16 * 3 - 1;

}  // namespace

DumpTextWriter::DumpTextWriter(std::ostream& out, bool offsets, bool fullHex)
    : out_(out), offsets_(offsets), fullHex_(fullHex) {}

void DumpTextWriter::Line(uint64_t offset, int depth, const std::string& text) {
  if (offsets_) {
    // Eight digits are a minimum: a 64-bit offset may take 16, which with two spaces and the
    // terminator still fits.
    char prefix[24];
    std::snprintf(prefix, sizeof(prefix), "%08llX  ",
                  static_cast<unsigned long long>(offset));
    out_ << prefix;
  }
  out_ << std::string(static_cast<size_t>(depth) * 2, ' ') << text << "\n";
}

void DumpTextWriter::Begin(StreamKind kind, uint64_t size) {
  const char* what = kind == StreamKind::kChannelGroup ? "channel-group file"
                     : kind == StreamKind::kClassInstances ? "class instances"
                                                           : "stream";
  Line(0, 0, std::string(what) + ", " + std::to_string(size) + " bytes");
}

std::string DumpTextWriter::ItemText(const DumpItem& item) {
  std::string text = item.damage ? "! " : "";
  if (!item.tag.empty()) text += "\"" + item.tag + "\" ";
  text += item.what;
  if (!item.value.empty()) text += ": " + item.value;
  return text;
}

void DumpTextWriter::Item(int depth, const DumpItem& item) {
  // Sixteen bytes are 47 characters and stay on the item's line; seventeen are 50 and are split.
  const bool split =
      fullHex_ && item.valueIsHex && item.value.size() > kHexCharsPerLine;
  if (split) {
    DumpItem head = item;
    head.value.clear();
    Line(item.offset, depth + 1, ItemText(head) + ":");
    // Steps 48 characters, the 47 printed and the space after them. Twenty bytes (59 characters)
    // give a full line and one of 11, at hexOffset + 16.
    for (size_t at = 0, line = 0; at < item.value.size();
         at += kHexCharsPerLine + 1, ++line) {
      Line(item.hexOffset + 16 * line, depth + 2,
           item.value.substr(at, kHexCharsPerLine));
    }
    return;
  }
  Line(item.offset, depth + 1, ItemText(item));
}

void DumpTextWriter::End(bool) {}
