/*
 * Stands between ZelFileSaver and the platform's file system to make one chosen call fail. An
 * object installs itself when constructed and uninstalls itself when destroyed, so it must outlive
 * the saves it is meant to affect. Each operation asks Fails first, which counts the call and
 * compares it with the plan made by FailCall; other calls go on to the platform.
 */
#include "testing/FailingFileSystem.h"

#include <cerrno>

#include "brindle/ZelFileSaver.h"

const char* FailingFileSystem::StepName(Step step) {
  switch (step) {
    case Step::kInspect:
      return "inspect the target";
    case Step::kRemoveStale:
      return "remove stale temporary files";
    case Step::kCreate:
      return "create the temporary file";
    case Step::kWrite:
      return "write";
    case Step::kSync:
      return "sync";
    case Step::kTakeOwnership:
      return "take the target's owner and mode";
    case Step::kClose:
      return "close";
    case Step::kReplace:
      return "rename over the target";
    case Step::kRemove:
      return "remove the temporary file";
  }
  return "?";
}

FailingFileSystem::FailingFileSystem() : platform_(FileSystem::Platform()) {
  ZelFileSaver::SetFileSystem(this);
}

FailingFileSystem::~FailingFileSystem() {
  ZelFileSaver::SetFileSystem(nullptr);
}

// nth counts from now: after 3 calls of the step, nth 2 plans the failure for call 5. A new plan
// replaces the previous one.
void FailingFileSystem::FailCall(Step step, int nth, int errorNumber) {
  failStep_ = step;
  failCall_ = Calls(step) + nth;
  failError_ = errorNumber;
}

// The hook runs before the call is counted, also for a call that will fail. The count must match
// exactly, so a plan fails one call and later ones pass.
bool FailingFileSystem::Fails(Step step) {
  if (beforeStep) beforeStep(step);
  const int call = ++calls_[Index(step)];
  if (step != failStep_ || call != failCall_) return false;
  errno = failError_;
  return true;
}

bool FailingFileSystem::Inspect(const std::string& name, Target* target) {
  return !Fails(Step::kInspect) && platform_.Inspect(name, target);
}

// A planned failure shows only as a count of 0 with errno set.
int FailingFileSystem::RemoveStaleTemporaries(const std::string& path) {
  return Fails(Step::kRemoveStale) ? 0 : platform_.RemoveStaleTemporaries(path);
}

FileSystemFile* FailingFileSystem::CreateTemporary(const Target& target,
                                                   std::string* tempPath) {
  return Fails(Step::kCreate) ? nullptr
                              : platform_.CreateTemporary(target, tempPath);
}

bool FailingFileSystem::Write(FileSystemFile* file, const void* data,
                              size_t size) {
  return !Fails(Step::kWrite) && platform_.Write(file, data, size);
}

bool FailingFileSystem::Sync(FileSystemFile* file) {
  return !Fails(Step::kSync) && platform_.Sync(file);
}

bool FailingFileSystem::TakeOwnership(FileSystemFile* file) {
  return !Fails(Step::kTakeOwnership) && platform_.TakeOwnership(file);
}

bool FailingFileSystem::Close(FileSystemFile* file) {
  // Unlike the other steps, the platform is called even when failure is planned, so the real file
  // does not stay open. errno is set again because that call may have changed it.
  const bool fails = Fails(Step::kClose);
  const bool closed = platform_.Close(file);
  if (fails) errno = failError_;
  return closed && !fails;
}

bool FailingFileSystem::Replace(const std::string& from,
                                const std::string& to) {
  return !Fails(Step::kReplace) && platform_.Replace(from, to);
}

bool FailingFileSystem::Remove(const std::string& path) {
  return !Fails(Step::kRemove) && platform_.Remove(path);
}
