// A new, empty folder of its own in the folder for temporary files, removed
// with everything in it when the object goes: for tests that check what
// else a folder holds (a temporary file left behind would show there).
#ifndef BRINDLE_TESTING_TEMPFOLDER_H_
#define BRINDLE_TESTING_TEMPFOLDER_H_

#include <string>
#include <vector>

class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  bool made() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  // The path of `name` in the folder ("" gives the folder with a trailing
  // separator).
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  // The names in the folder, sorted.
  std::vector<std::string> Names() const;

 private:
  std::string path_;
};

#endif  // BRINDLE_TESTING_TEMPFOLDER_H_
