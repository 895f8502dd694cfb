#include "tools/Dump.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "tools/DumpJsonWriter.h"
#include "tools/DumpTextWriter.h"
#include "tools/InputFile.h"

std::string DescribeDamage(const DecodeResult& result) {
  if (result.firstDamage.empty()) return "damaged";
  DumpItem first = result.firstDamage.front();
  first.damage = false;
  char offset[24];
  std::snprintf(offset, sizeof(offset), "%08llX",
                static_cast<unsigned long long>(first.offset));
  return "damaged in " + std::to_string(result.damageCount) +
         (result.damageCount == 1 ? " place" : " places") + ", the first at " +
         offset + ": " + DumpTextWriter::ItemText(first);
}

int RunDump(const std::string& fileName, const DumpOptions& options,
            std::ostream& out, std::ostream& err) {
  const std::string name = InputDisplayName(fileName);
  std::vector<char> bytes;
  std::string error;
  if (!ReadInputFile(fileName, &bytes, &error)) {
    err << "brindle dump: " << name << ": " << error << "\n";
    return 1;
  }
  if (StreamKindOf(bytes) == StreamKind::kOther) {
    err << "brindle dump: " << name
        << ": not a channel-group file nor saved class instances; it "
        << DescribeStart(bytes) << "\n";
    return 1;
  }
  std::unique_ptr<DumpSink> sink;
  if (options.json) {
    sink = std::make_unique<DumpJsonWriter>(out, options.offsets);
  } else {
    sink =
        std::make_unique<DumpTextWriter>(out, options.offsets, options.fullHex);
  }
  DecodeResult result = DecodeStream(bytes, *sink, options.fullHex);
  if (!result.damaged) return 0;
  err << "brindle dump: " << name << ": " << DescribeDamage(result) << "\n";
  return 1;
}
