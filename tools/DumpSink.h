// Where the stream decoder sends what it decodes, as a tree: Begin, then
// every item with its depth (0 for the top level; an item one level deeper
// than the item before it is that item's child), then End. The text and
// JSON writers print it; check collects only the damage.
#ifndef BRINDLE_TOOLS_DUMPSINK_H_
#define BRINDLE_TOOLS_DUMPSINK_H_

#include <cstdint>

#include "tools/DumpItem.h"

// What a stream holds, told by its first tag.
enum class StreamKind {
  kChannelGroup,    // "ZCGF": a channel-group file
  kClassInstances,  // "ICIC" or "ICNS": class instances a module saved
  kOther,           // neither; the decoder does not read it
};

// "channel-group", "class-instances" or "other": the kind's name in JSON.
inline const char* StreamKindName(StreamKind kind) {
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

class DumpSink {
 public:
  virtual ~DumpSink() = default;
  virtual void Begin(StreamKind kind, uint64_t size) = 0;
  virtual void Item(int depth, const DumpItem& item) = 0;
  virtual void End(bool damaged) = 0;
};

#endif  // BRINDLE_TOOLS_DUMPSINK_H_
