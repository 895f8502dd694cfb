#include "tools/Subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace {

// The three pipes between this process and the program, closed on exit
// from RunProgram whatever happened.
class Pipes {
 public:
  Pipes() = default;
  Pipes(const Pipes&) = delete;
  Pipes& operator=(const Pipes&) = delete;
  ~Pipes() {
    for (int& fd : fds_) Close(fd);
  }

  bool Open() {
    for (int i = 0; i < 3; ++i) {
      if (pipe2(&fds_[2 * i], O_CLOEXEC) != 0) return false;
    }
    return true;
  }

  // The program reads fds_[0] and writes fds_[3] and fds_[5].
  int ChildIn() const { return fds_[0]; }
  int ChildOut() const { return fds_[3]; }
  int ChildErr() const { return fds_[5]; }
  int& ToChild() { return fds_[1]; }
  int& FromChildOut() { return fds_[2]; }
  int& FromChildErr() { return fds_[4]; }
  void CloseChildEnds() {
    Close(fds_[0]);
    Close(fds_[3]);
    Close(fds_[5]);
  }

  static void Close(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }

 private:
  int fds_[6] = {-1, -1, -1, -1, -1, -1};
};

// A write to a program that has stopped reading must fail with EPIPE, not
// end this process; the handler that was set comes back afterwards.
class IgnoredBrokenPipe {
 public:
  IgnoredBrokenPipe() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &saved_);
  }
  IgnoredBrokenPipe(const IgnoredBrokenPipe&) = delete;
  IgnoredBrokenPipe& operator=(const IgnoredBrokenPipe&) = delete;
  ~IgnoredBrokenPipe() { sigaction(SIGPIPE, &saved_, nullptr); }

 private:
  struct sigaction saved_ = {};
};

bool ReadSome(int& fd, std::string* into) {
  char buffer[1 << 14];
  ssize_t got = read(fd, buffer, sizeof(buffer));
  if (got > 0) {
    into->append(buffer, static_cast<size_t>(got));
  } else if (got == 0 || errno != EINTR) {
    Pipes::Close(fd);
    return got == 0;
  }
  return true;
}

// Feeds the input and drains both outputs at once, so that neither side
// can block on a full pipe.
bool Exchange(Pipes& pipes, const std::string& input, ProgramRun* run,
              std::string* error) {
  fcntl(pipes.ToChild(), F_SETFL, O_NONBLOCK);
  size_t written = 0;
  if (input.empty()) Pipes::Close(pipes.ToChild());
  while (pipes.FromChildOut() >= 0 || pipes.FromChildErr() >= 0) {
    pollfd polled[3] = {{pipes.ToChild(), POLLOUT, 0},
                        {pipes.FromChildOut(), POLLIN, 0},
                        {pipes.FromChildErr(), POLLIN, 0}};
    if (poll(polled, 3, -1) < 0) {
      if (errno == EINTR) continue;
      *error = std::strerror(errno);
      return false;
    }
    if (polled[0].revents != 0) {
      ssize_t sent = write(pipes.ToChild(), input.data() + written,
                           input.size() - written);
      if (sent > 0) written += static_cast<size_t>(sent);
      // A program that stops reading early ends its input here; what it
      // wrote and its status tell the rest.
      if ((sent < 0 && errno != EAGAIN && errno != EINTR) ||
          written == input.size()) {
        Pipes::Close(pipes.ToChild());
      }
    }
    if (polled[1].revents != 0 && !ReadSome(pipes.FromChildOut(), &run->out)) {
      *error = std::strerror(errno);
      return false;
    }
    if (polled[2].revents != 0 && !ReadSome(pipes.FromChildErr(), &run->err)) {
      *error = std::strerror(errno);
      return false;
    }
  }
  return true;
}

}  // namespace

bool RunProgram(const std::vector<std::string>& argv, const std::string& input,
                ProgramRun* run, std::string* error) {
  Pipes pipes;
  if (!pipes.Open()) {
    *error = std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipes.ChildIn(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipes.ChildOut(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipes.ChildErr(), STDERR_FILENO);
  std::vector<char*> arguments;
  for (const std::string& argument : argv) {
    arguments.push_back(const_cast<char*>(argument.c_str()));
  }
  arguments.push_back(nullptr);
  pid_t pid = -1;
  int spawned = posix_spawnp(&pid, arguments[0], &actions, nullptr,
                             arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    *error = std::strerror(spawned);
    return false;
  }
  pipes.CloseChildEnds();
  bool exchanged;
  {
    IgnoredBrokenPipe ignored;
    exchanged = Exchange(pipes, input, run, error);
  }
  Pipes::Close(pipes.ToChild());
  Pipes::Close(pipes.FromChildOut());
  Pipes::Close(pipes.FromChildErr());
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      *error = std::strerror(errno);
      return false;
    }
  }
  run->exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return exchanged;
}
