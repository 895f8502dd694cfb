// POSIX forms of the services of brindle/System.h.
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "SystemProcess.h"
#include "brindle/System.h"

extern char** environ;

namespace brindle_system {
namespace {

std::string SystemReason(int code) { return std::strerror(code); }

// A closed descriptor makes fcntl fail with EBADF; another failure still means that it is open.
bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

}  // namespace

void* OpenLibrary(const std::string& path, std::string* error) {
  // RTLD_NOW resolves the library's symbols at once, so a missing function fails here and not at a
  // later call. RTLD_LOCAL keeps its symbols out of libraries loaded afterwards.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr && error != nullptr) {
    // Read once into a variable, because dlerror clears the message it returns.
    const char* reason = dlerror();
    *error = reason != nullptr ? reason : "unknown reason";
  }
  return library;
}

void* FindSymbol(void* library, const char* name) {
  return library != nullptr ? dlsym(library, name) : nullptr;
}

void CloseLibrary(void* library) {
  if (library != nullptr) dlclose(library);
}

std::string ExecutableDirectory() {
  std::string path(4096, '\0');
  // readlink adds no terminating null, so the string is cut to the returned length. For
  // "/opt/app/host" the last slash is at 8, giving "/opt/app".
  const ssize_t length = readlink("/proc/self/exe", &path[0], path.size() - 1);
  if (length <= 0) return ".";
  path.resize(static_cast<size_t>(length));
  const size_t slash = LastSeparator(path);
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string TemporaryDirectory() {
  const char* fromEnvironment = std::getenv("TMPDIR");
  std::string directory =
      fromEnvironment != nullptr && fromEnvironment[0] != '\0' ? fromEnvironment
                                                               : "/tmp";
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  return directory;
}

std::string MakeUniqueDirectory(const std::string& parent,
                                const std::string& prefix, std::string* error) {
  std::string pattern = parent + "/" + prefix + "XXXXXX";
  // mkdtemp replaces the six X characters in place and creates the directory for this user only,
  // so the pattern itself becomes the result. An empty string signals failure.
  if (mkdtemp(&pattern[0]) == nullptr) {
    if (error != nullptr) *error = SystemReason(errno);
    return std::string();
  }
  return pattern;
}

bool MakeDirectory(const std::string& path, std::string* error) {
  if (mkdir(path.c_str(), 0777) == 0) return true;
  // Saved first, since stat may change errno. An existing directory counts as success, while a
  // plain file of that name fails with the reason from mkdir.
  const int code = errno;
  struct stat status;
  if (code == EEXIST && stat(path.c_str(), &status) == 0 &&
      S_ISDIR(status.st_mode)) {
    return true;
  }
  if (error != nullptr) *error = SystemReason(code);
  return false;
}

size_t LastSeparator(const std::string& path) { return path.rfind('/'); }

namespace process {

std::string InFolder(const std::string& folder, const char* name) {
  return folder + "/" + name;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes,
                    std::string* reason) {
  const int file =
      open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (file < 0) {
    *reason = SystemReason(errno);
    return false;
  }
  size_t done = 0;
  // write may take fewer bytes than offered, so the loop goes on from where it stopped. A call
  // interrupted by a signal is repeated.
  while (done < bytes.size()) {
    const ssize_t wrote = write(file, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      *reason = SystemReason(errno);
      close(file);
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  // Some file systems report a failed write only at close, so its result counts as well.
  if (close(file) != 0) {
    *reason = SystemReason(errno);
    return false;
  }
  return true;
}

std::string TakeFile(const std::string& path) {
  std::string text;
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file >= 0) {
    char buffer[65536];
    ssize_t got;
    // Zero marks the end of the file. A read error other than an interruption ends the loop with
    // the text gathered so far.
    while ((got = read(file, buffer, sizeof(buffer))) != 0) {
      if (got < 0) {
        if (errno == EINTR) continue;
        break;
      }
      text.append(buffer, static_cast<size_t>(got));
    }
    close(file);
  }
  // The file is removed even when it could not be opened or read.
  unlink(path.c_str());
  return text;
}

void RemoveFile(const std::string& path) { unlink(path.c_str()); }

void RemoveFolder(const std::string& path) { rmdir(path.c_str()); }

std::vector<std::string> CurrentEnvironment() {
  std::vector<std::string> present;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    present.emplace_back(*entry);
  }
  return present;
}

bool EnvironmentNamesIgnoreCase() { return false; }

bool StartAndWait(const std::vector<std::string>& arguments,
                  const std::vector<std::string>& environment,
                  const ChildFiles& files, int* exitStatus,
                  std::string* reason) {
  // posix_spawnp takes arrays of writable char pointers ended by a null, hence the copies. The
  // pointers lead into these strings, so neither vector of copies may change before the spawn.
  std::vector<std::string> entries(environment);
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(&entry[0]);
  envp.push_back(nullptr);
  std::vector<std::string> argumentCopies(arguments);
  std::vector<char*> argv;
  for (std::string& argument : argumentCopies) argv.push_back(&argument[0]);
  argv.push_back(nullptr);

  // These opens happen in the child and put the files on descriptors 0, 1 and 2; the parent's own
  // streams stay untouched.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, files.input.c_str(), O_RDONLY,
                                   0);
  posix_spawn_file_actions_addopen(&actions, 1, files.output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, files.errors.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = 0;
  // The error number is the return value, not errno.
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr,
                                   argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    *reason = SystemReason(spawned);
    return false;
  }
  int status = 0;
  // A signal can interrupt the wait, which is then resumed. A child that exits with 3 gives 3, and
  // one killed by a signal gives -1.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

}  // namespace process

int OpenForReading(const std::string& path) {
  return open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

// Fills a closed input or error stream with /dev/null, so that a file opened later cannot land on
// its number. Standard output is not replaced; the result tells whether it is open.
bool PrepareStandardStreams() {
  for (int fd : {STDIN_FILENO, STDERR_FILENO}) {
    if (IsOpen(fd)) continue;
    const int opened =
        open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    // open returns the lowest free number. With 0 closed it is already 0 and stays. With 1 and 2
    // closed it is 1, which is copied to 2 and closed again, leaving output closed.
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
  return IsOpen(STDOUT_FILENO);
}

}  // namespace brindle_system
