// A driver for one fuzz target without libFuzzer: runs the target's
// LLVMFuzzerTestOneInput once on every file it is given and on every file of
// every folder it is given (in name order; names starting with '.' or
// "README" are not inputs). A target reports a fault by crashing or
// aborting; the driver names each input before it runs it, so the last name
// printed is the input at fault. A folder or file that does not exist is an
// error.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

bool IsInput(const fs::path& path) {
  const std::string name = path.filename().string();
  return !name.empty() && name[0] != '.' && name.rfind("README", 0) != 0;
}

bool Replay(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", path.string().c_str());
    return false;
  }
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  std::fprintf(stderr, "replaying %s (%zu bytes)\n", path.string().c_str(),
               bytes.size());
  // An empty input still gets a valid pointer, as libFuzzer gives one.
  static const uint8_t kEmpty = 0;
  const uint8_t* data =
      bytes.empty() ? &kEmpty : reinterpret_cast<const uint8_t*>(bytes.data());
  LLVMFuzzerTestOneInput(data, bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE_OR_FOLDER...\n", argv[0]);
    return 2;
  }
  size_t replayed = 0;
  for (int i = 1; i < argc; ++i) {
    const fs::path given(argv[i]);
    std::error_code error;
    if (fs::is_directory(given, error)) {
      std::vector<fs::path> inputs;
      for (const fs::directory_entry& entry :
           fs::directory_iterator(given, error)) {
        if (entry.is_regular_file() && IsInput(entry.path())) {
          inputs.push_back(entry.path());
        }
      }
      std::sort(inputs.begin(), inputs.end());
      for (const fs::path& input : inputs) {
        if (!Replay(input)) return 1;
        ++replayed;
      }
    } else if (fs::is_regular_file(given, error)) {
      if (!Replay(given)) return 1;
      ++replayed;
    } else {
      std::fprintf(stderr, "%s: no such file or folder\n", argv[i]);
      return 1;
    }
  }
  std::printf("%zu inputs replayed\n", replayed);
  return 0;
}
