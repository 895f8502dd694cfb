// A file system for tests of saving: every operation goes to the
// platform's, except the one a test chose to fail, which answers as the
// system would (false, with errno set) without doing anything; a failed
// Close still closes the file, as Close always does. While it lives, every
// saver's file operations go through it (ZelFileSaver::SetFileSystem).
#ifndef BRINDLE_TESTING_FAILINGFILESYSTEM_H_
#define BRINDLE_TESTING_FAILINGFILESYSTEM_H_

#include <functional>
#include <string>

#include "brindle/FileSystem.h"

class FailingFileSystem final : public FileSystem {
 public:
  // The operations, in the order a save makes them.
  enum class Step {
    kInspect,
    kRemoveStale,
    kCreate,
    kWrite,
    kSync,
    kTakeOwnership,
    kClose,
    kReplace,
    kRemove,
  };
  static constexpr Step kSteps[] = {
      Step::kInspect, Step::kRemoveStale, Step::kCreate,
      Step::kWrite,   Step::kSync,        Step::kTakeOwnership,
      Step::kClose,   Step::kReplace,     Step::kRemove};
  static const char* StepName(Step step);

  FailingFileSystem();
  ~FailingFileSystem() override;

  // From now on the `nth` call (from 1) of `step` fails with errorNumber.
  void FailCall(Step step, int nth, int errorNumber);
  // How often `step` was called.
  int Calls(Step step) const { return calls_[Index(step)]; }
  // Called before every operation runs, failed or not: for a test that
  // looks at the target at that moment.
  std::function<void(Step)> beforeStep;

  bool Inspect(const std::string& name, Target* target) override;
  int RemoveStaleTemporaries(const std::string& path) override;
  FileSystemFile* CreateTemporary(const Target& target,
                                  std::string* tempPath) override;
  bool Write(FileSystemFile* file, const void* data, size_t size) override;
  bool Sync(FileSystemFile* file) override;
  bool TakeOwnership(FileSystemFile* file) override;
  bool Close(FileSystemFile* file) override;
  bool Replace(const std::string& from, const std::string& to) override;
  bool Remove(const std::string& path) override;

 private:
  static size_t Index(Step step) { return static_cast<size_t>(step); }
  // Counts the call; true when it is the one to fail (errno is then set).
  bool Fails(Step step);

  FileSystem& platform_;
  int calls_[sizeof(kSteps) / sizeof(kSteps[0])] = {};
  Step failStep_ = Step::kInspect;
  int failCall_ = 0;
  int failError_ = 0;
};

#endif  // BRINDLE_TESTING_FAILINGFILESYSTEM_H_
