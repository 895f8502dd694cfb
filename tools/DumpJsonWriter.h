// Prints a decoded stream as one JSON object, the same tree the text form
// shows (layout in docs/brindle.md, "dump --json"). Items are written as
// they arrive, so memory does not grow with the stream. The writer prints
// to a stream it does not own.
#ifndef BRINDLE_TOOLS_DUMPJSONWRITER_H_
#define BRINDLE_TOOLS_DUMPJSONWRITER_H_

#include <ostream>
#include <vector>

#include "tools/DumpSink.h"

class DumpJsonWriter : public DumpSink {
 public:
  // The "dumpFormat" of the output; it changes whenever a key is renamed or
  // removed, or a value changes its type.
  static constexpr int kDumpFormat = 2;

  // Without offsets every "offset" is null, for diffs.
  DumpJsonWriter(std::ostream& out, bool offsets);

  void Begin(StreamKind kind, uint64_t size) override;
  void Item(int depth, const DumpItem& item) override;
  void End(bool damaged) override;

 private:
  void CloseInnermost();

  std::ostream& out_;
  bool offsets_;
  // One entry per open array: the top-level "items", then the "children"
  // of each open item; true once the array holds an entry.
  std::vector<bool> arrays_;
};

#endif  // BRINDLE_TOOLS_DUMPJSONWRITER_H_
