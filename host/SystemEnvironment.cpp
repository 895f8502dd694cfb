/*
 * Merges entries into an environment list, working on its own copy. Added entries are taken in
 * order, so a later one overwrites an earlier one of the same name.
 */
#include "SystemEnvironment.h"

#include <cctype>

namespace brindle_system {
namespace {

bool SameName(const std::string& entry, const std::string& name,
              bool ignoreCase) {
  if (entry.size() < name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char a = static_cast<unsigned char>(entry[i]);
    const unsigned char b = static_cast<unsigned char>(name[i]);
    if (ignoreCase ? std::tolower(a) != std::tolower(b) : a != b) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> WithEntries(std::vector<std::string> entries,
                                     const std::vector<std::string>& added,
                                     bool namesIgnoreCase) {
  for (const std::string& entry : added) {
    // The name keeps its '=', so "A=1" gives "A=", which matches "A=2" but not "AB=2".
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    // No early exit: duplicates already present are all overwritten.
    for (std::string& present : entries) {
      if (SameName(present, name, namesIgnoreCase)) {
        present = entry;
        replaced = true;
      }
    }
    if (!replaced) entries.push_back(entry);
  }
  return entries;
}

}  // namespace brindle_system
