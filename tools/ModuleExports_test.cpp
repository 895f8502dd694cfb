// The module's DLL exports its entry points under their plain names, as a
// host that finds them with GetProcAddress("GetType") needs: the test reads
// the export table of the built DLL's file (PE/COFF format).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Little-endian reads that answer false instead of reading past the end.
bool Read16(const Bytes& bytes, size_t at, uint32_t* value) {
  if (at + 2 > bytes.size()) return false;
  *value = bytes[at] | (bytes[at + 1] << 8);
  return true;
}

bool Read32(const Bytes& bytes, size_t at, uint32_t* value) {
  if (at + 4 > bytes.size()) return false;
  *value = bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
           (uint32_t{bytes[at + 3]} << 24);
  return true;
}

// The names of the export table, or an explanation of what is missing.
struct Exports {
  std::vector<std::string> names;
  std::string problem;
};

Exports ReadExports(const Bytes& file) {
  Exports exports;
  uint32_t peOffset = 0;
  uint32_t signature = 0;
  if (!Read32(file, 0x3C, &peOffset) || !Read32(file, peOffset, &signature) ||
      signature != 0x00004550) {  // "PE\0\0"
    exports.problem = "not a PE file";
    return exports;
  }
  const size_t coff = peOffset + 4;
  uint32_t sectionCount = 0;
  uint32_t optionalSize = 0;
  uint32_t magic = 0;
  Read16(file, coff + 2, &sectionCount);
  Read16(file, coff + 16, &optionalSize);
  const size_t optional = coff + 20;
  if (!Read16(file, optional, &magic) || magic != 0x20B) {
    exports.problem = "not a 64-bit image";
    return exports;
  }
  uint32_t exportRva = 0;
  Read32(file, optional + 112, &exportRva);  // data directory 0 of PE32+
  // Section table: an RVA becomes a file offset through its section.
  const size_t sections = optional + optionalSize;
  auto toOffset = [&](uint32_t rva, size_t* offset) {
    for (uint32_t i = 0; i < sectionCount; ++i) {
      const size_t header = sections + 40 * size_t{i};
      uint32_t size = 0, address = 0, rawSize = 0, raw = 0;
      if (!Read32(file, header + 8, &size) ||
          !Read32(file, header + 12, &address) ||
          !Read32(file, header + 16, &rawSize) ||
          !Read32(file, header + 20, &raw)) {
        return false;
      }
      if (rva >= address && rva < address + std::max(size, rawSize)) {
        *offset = raw + (rva - address);
        return *offset < file.size();
      }
    }
    return false;
  };
  size_t directory = 0;
  uint32_t nameCount = 0;
  uint32_t namesRva = 0;
  size_t names = 0;
  if (exportRva == 0 || !toOffset(exportRva, &directory) ||
      !Read32(file, directory + 24, &nameCount) ||
      !Read32(file, directory + 32, &namesRva) || !toOffset(namesRva, &names)) {
    exports.problem = "no export table";
    return exports;
  }
  for (uint32_t i = 0; i < nameCount; ++i) {
    uint32_t nameRva = 0;
    size_t name = 0;
    if (!Read32(file, names + 4 * size_t{i}, &nameRva) ||
        !toOffset(nameRva, &name)) {
      exports.problem = "a name outside the file";
      return exports;
    }
    std::string text;
    while (name < file.size() && file[name] != 0) text += char(file[name++]);
    exports.names.push_back(text);
  }
  return exports;
}

TEST(ModuleExportsTest, EntryPointsAreExportedUnderTheirPlainNames) {
  std::ifstream in(BRINDLE_MODULE_PATH, std::ios::binary);
  ASSERT_TRUE(in) << BRINDLE_MODULE_PATH;
  const Bytes file((std::istreambuf_iterator<char>(in)),
                   std::istreambuf_iterator<char>());
  const Exports exports = ReadExports(file);
  ASSERT_EQ(exports.problem, "");
  for (const char* entry : {"GetType", "InitDLL"}) {
    EXPECT_EQ(std::count(exports.names.begin(), exports.names.end(), entry), 1)
        << entry;
  }
  // The exported classes' members are there too, mangled; nothing else of
  // the module is plain C.
  EXPECT_GT(exports.names.size(), 2u);
}

}  // namespace
