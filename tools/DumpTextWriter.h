// Prints a decoded stream as an indented tree, one line per item: its
// offset (eight hex digits, unless left out for diffs), then the tag in
// double quotes, what it stands for and its value. Damage lines start with
// "! ". The writer prints to a stream it does not own.
#ifndef BRINDLE_TOOLS_DUMPTEXTWRITER_H_
#define BRINDLE_TOOLS_DUMPTEXTWRITER_H_

#include <ostream>
#include <string>

#include "tools/DumpSink.h"

class DumpTextWriter : public DumpSink {
 public:
  // With fullHex, hex values longer than 16 bytes are printed 16 bytes a
  // line below their item, each line with its own offset.
  DumpTextWriter(std::ostream& out, bool offsets, bool fullHex);

  void Begin(StreamKind kind, uint64_t size) override;
  void Item(int depth, const DumpItem& item) override;
  void End(bool damaged) override;

  // An item's line without offset and indentation: "! " for damage, the
  // tag in double quotes, what it is, ": " and its value.
  static std::string ItemText(const DumpItem& item);

 private:
  void Line(uint64_t offset, int depth, const std::string& text);

  std::ostream& out_;
  bool offsets_;
  bool fullHex_;
};

#endif  // BRINDLE_TOOLS_DUMPTEXTWRITER_H_
