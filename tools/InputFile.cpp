/*
 * Loads a whole input into memory, from standard input or from a file opened by name. Both ways
 * end in one loop that reads a descriptor until its end, so a pipe of unknown length works like an
 * ordinary file. A descriptor opened here is closed on return, while standard input stays open.
 */
#include "tools/InputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

#include "brindle/System.h"

namespace {

constexpr size_t kChunkSize = 1 << 16;

struct DescriptorCloser {
  void operator()(const int* fd) const { close(*fd); }
};

bool ReadAll(int fd, std::vector<char>* bytes, std::string* error,
             int* errorNumber) {
  bytes->clear();
  for (;;) {
    size_t used = bytes->size();
    // Tested before each read, so the vector may grow up to one chunk past the limit before the
    // input is refused; exactly INT_MAX bytes still pass.
    if (used > static_cast<size_t>(INT_MAX)) {
      *error = "larger than " + std::to_string(INT_MAX) +
               " bytes, the most the loader reads";
      *errorNumber = EFBIG;
      return false;
    }
    bytes->resize(used + kChunkSize);
    ssize_t got = read(fd, bytes->data() + used, kChunkSize);
    if (got < 0) {
      bytes->resize(used);
      if (errno == EINTR) continue;
      *errorNumber = errno;
      *error = std::strerror(errno);
      return false;
    }
    // read may deliver less than a chunk, so the unused tail is cut off before the next round
    // appends.
    bytes->resize(used + static_cast<size_t>(got));
    if (got == 0 && used <= static_cast<size_t>(INT_MAX)) return true;
  }
}

}  // namespace

bool ReadInputFile(const std::string& name, std::vector<char>* bytes,
                   std::string* error, int* errorNumber) {
  int ignored = 0;
  if (errorNumber == nullptr) errorNumber = &ignored;
  if (name == kStandardInputName) {
    return ReadAll(STDIN_FILENO, bytes, error, errorNumber);
  }
  const int fd = brindle_system::OpenForReading(name);
  if (fd < 0) {
    *errorNumber = errno;
    *error = std::strerror(errno);
    return false;
  }
  // Closed however the read ends, memory running out included.
  const std::unique_ptr<const int, DescriptorCloser> closer(&fd);
  return ReadAll(fd, bytes, error, errorNumber);
}

std::string InputDisplayName(const std::string& name) {
  return name == kStandardInputName ? "standard input" : name;
}
