/*
 * Builds and reads back the names of temporary files: the target's name, an infix, the writer's
 * process id, a hyphen and a fixed-length suffix. TemporaryPrefix makes all but the suffix and
 * TemporaryWriter parses the whole, so a change to one needs the same change in the other.
 */
#include "brindle/FileSystem.h"

namespace {

constexpr char kTemporaryInfix[] = ".tmp-";
constexpr size_t kTemporaryInfixLength = sizeof(kTemporaryInfix) - 1;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetterOrDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

FileSystem::~FileSystem() = default;

std::string FileSystem::TemporaryPrefix(const std::string& path,
                                        unsigned long processId) {
  return path + kTemporaryInfix + std::to_string(processId) + "-";
}

unsigned long FileSystem::TemporaryWriter(const std::string& fileName,
                                          const std::string& targetFileName) {
  // The order matters: a match on the target's name proves fileName is long enough for the second
  // compare, which throws when its start lies past the end.
  if (fileName.compare(0, targetFileName.size(), targetFileName) != 0 ||
      fileName.compare(targetFileName.size(), kTemporaryInfixLength,
                       kTemporaryInfix) != 0) {
    return 0;
  }
  size_t at = targetFileName.size() + kTemporaryInfixLength;
  const size_t digitsFrom = at;
  unsigned long processId = 0;
  for (; at < fileName.size() && IsDigit(fileName[at]); ++at) {
    if (at - digitsFrom >= 10) return 0;  // more than a 32-bit id
    processId = processId * 10 + static_cast<unsigned long>(fileName[at] - '0');
  }
  // For target "a.txt", "a.txt.tmp-412-" with a full suffix gives 412. An id of 0 reads the same
  // as a name that doesn't fit.
  if (at == digitsFrom || processId > 0xFFFFFFFFul || at >= fileName.size() ||
      fileName[at] != '-' ||
      fileName.size() - (at + 1) != kTemporarySuffixLength) {
    return 0;
  }
  for (++at; at < fileName.size(); ++at) {
    if (!IsLetterOrDigit(fileName[at])) return 0;
  }
  return processId;
}
