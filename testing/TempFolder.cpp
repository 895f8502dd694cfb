/*
 * Makes a uniquely named directory on construction and deletes it with its contents on
 * destruction.
 */
#include "testing/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "brindle/System.h"

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  std::string error;
  path_ = brindle_system::MakeUniqueDirectory(
      brindle_system::TemporaryDirectory(), "brindle_test_", &error);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code overload reports a failed removal instead of throwing, which would end the
  // program in a destructor.
  if (!path_.empty()) fs::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::Names() const {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives entries in no specified order.
  std::sort(names.begin(), names.end());
  return names;
}
