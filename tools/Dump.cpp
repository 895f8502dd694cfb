/*
 * Decodes one saved stream and writes it as a JSON or text listing. RunDump first gathers the
 * definitions from the channel-group files in the options, since the decoder takes them as input,
 * then checks the main file and decodes it through the chosen writer. Damage is judged after
 * decoding, so a damaged file still gets its listing, followed by a message and exit code 1.
 */
#include "tools/Dump.h"

#include <cstdio>
#include <vector>

#include "tools/DumpJsonWriter.h"
#include "tools/DumpTextWriter.h"
#include "tools/InputFile.h"

std::string DescribeDamage(const DecodeResult& result) {
  if (result.firstDamage.empty()) return "damaged";
  DumpItem first = result.firstDamage.front();
  first.damage = false;
  // One line: bytes shown in full with --hex are cut as without it.
  constexpr size_t kShortHexChars = 16 * 3 - 1;
  // Sixteen bytes, two digits each with a space between, take 16 * 3 - 1 = 47 characters. A value
  // of 20 bytes has 59, so it is cut to 47 and gets the dots.
  if (first.valueIsHex && first.value.size() > kShortHexChars) {
    first.value = first.value.substr(0, kShortHexChars) + " ...";
  }
  char offset[24];
  // Pads to at least eight digits: offset 300 gives 0000012C.
  std::snprintf(offset, sizeof(offset), "%08llX",
                static_cast<unsigned long long>(first.offset));
  return "damaged in " + std::to_string(result.damageCount) +
         (result.damageCount == 1 ? " place" : " places") + ", the first at " +
         offset + ": " + DumpTextWriter::ItemText(first);
}

DecodeResult WriteDumpJson(std::vector<char>& bytes, const DumpOptions& options,
                           const StoredDefinitions* groups, std::ostream& out) {
  DumpJsonWriter writer(out, options.offsets);
  return DecodeStream(bytes, writer, options.fullHex, groups);
}

int RunDump(const std::string& fileName, const DumpOptions& options,
            std::ostream& out, std::ostream& err) {
  const std::string name = InputDisplayName(fileName);
  std::vector<char> bytes;
  std::string error;
  StoredDefinitions groups;
  // The first group file that fails ends the command before the main file is read, with nothing
  // written to out.
  for (const std::string& group : options.groups) {
    std::vector<char> groupBytes;
    if (!ReadInputFile(group, &groupBytes, &error)) {
      err << "brindle dump: " << InputDisplayName(group) << ": " << error
          << "\n";
      return 1;
    }
    if (StreamKindOf(groupBytes) != StreamKind::kChannelGroup) {
      err << "brindle dump: " << InputDisplayName(group)
          << ": not a channel-group file; it " << DescribeStart(groupBytes)
          << "\n";
      return 1;
    }
    AddDefinitions(DecodeDefinitions(groupBytes).definitions, &groups);
  }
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
  DecodeResult result;
  if (options.json) {
    result = WriteDumpJson(bytes, options, &groups, out);
  } else {
    DumpTextWriter writer(out, options.offsets, options.fullHex);
    result = DecodeStream(bytes, writer, options.fullHex, &groups);
  }
  if (!result.damaged) return 0;
  err << "brindle dump: " << name << ": " << DescribeDamage(result) << "\n";
  return 1;
}
