// A child with two extra pipes on its descriptors 3 and 4.
#include "os_piped_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "os_spawn_posix.h"

namespace {

// The -1 left behind makes a second call do nothing, so an end is never closed twice, when its
// number may already belong to another file.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// A pipe whose ends are above the standard descriptors and the two the child is given, so
// that placing them on 3 and 4 never overwrites one another. Both ends close on exec.
bool high_pipe(int ends[2]) {
  int made[2];
  if (::pipe2(made, O_CLOEXEC) != 0) return false;
  for (int i = 0; i < 2; ++i) {
    // Takes the lowest free descriptor from 10 up. The one pipe2 made may itself be 3 or 4, so it
    // is closed whether or not the copy worked; a failed copy leaves -1, and the check below then
    // gives up both ends.
    ends[i] = ::fcntl(made[i], F_DUPFD_CLOEXEC, 10);
    ::close(made[i]);
  }
  if (ends[0] >= 0 && ends[1] >= 0) return true;
  close_fd(ends[0]);
  close_fd(ends[1]);
  return false;
}

// Never negative, because poll would take a negative time-out as waiting forever.
int remaining_ms(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

piped_process__ platform_start_piped(const std::vector<std::string>& argv,
                                     const std::vector<std::string>& environment,
                                     const std::string& log_file) {
  piped_process__ process;
  if (argv.empty()) return process;
  int to[2] = {-1, -1}, from[2] = {-1, -1};
  if (!high_pipe(to)) return process;
  if (!high_pipe(from)) {
    close_fd(to[0]);
    close_fd(to[1]);
    return process;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child runs these in the order they are added: the log must be on standard output before
  // standard error is copied from it. dup2 leaves close-on-exec off on its copies, so 3 and 4
  // outlast the exec while the high originals vanish.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&actions, to[0], 3);
  posix_spawn_file_actions_adddup2(&actions, from[1], 4);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  // Group 0 means a new group numbered like the child's pid. This and the signal mask count only
  // through the flags set next.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
  std::vector<std::string> env = merged_environment(environment);
  std::vector<char*> args = c_strings(argv);
  std::vector<char*> env_pointers = c_strings(env);
  pid_t pid = -1;
  int spawned = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), env_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The child's ends must be closed here too. If we kept from[1], reading would never see the end
  // of the file after the program ended; if we kept to[0], writing would not fail once its reader
  // was gone.
  close_fd(to[0]);
  close_fd(from[1]);
  if (spawned != 0) {
    close_fd(to[1]);
    close_fd(from[0]);
    return process;
  }
  ::fcntl(to[1], F_SETFL, O_NONBLOCK);
  ::fcntl(from[0], F_SETFL, O_NONBLOCK);
  process.pid = static_cast<int>(pid);
  process.to_program = to[1];
  process.from_program = from[0];
  return process;
}

bool platform_pipe_write(int fd, const std::string& data, int timeout_ms) {
  if (fd < 0) return false;
  // A reader that is gone must not end us with SIGPIPE: the signal is held for this thread
  // while writing, and one that came is taken back.
  sigset_t pipe_set, old_set;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_set, &old_set);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::size_t written = 0;
  bool ok = true;
  // A write may take only part: if 65536 of 100000 bytes go in, the next starts at offset 65536.
  // Only a full pipe leads to poll, and the deadline is looked at only there.
  while (ok && written < data.size()) {
    ssize_t n = ::write(fd, data.data() + written, data.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      ok = false;
      break;
    }
    pollfd p{fd, POLLOUT, 0};
    int left = remaining_ms(deadline);
    ok = left > 0 && ::poll(&p, 1, left) > 0 && !(p.revents & (POLLERR | POLLHUP | POLLNVAL));
  }
  timespec zero = {0, 0};
  // Must come before the old mask is restored, or a pending SIGPIPE would be delivered at that
  // moment. The zero time-out makes it return at once when there is none.
  sigtimedwait(&pipe_set, nullptr, &zero);
  pthread_sigmask(SIG_SETMASK, &old_set, nullptr);
  return ok;
}

// Reads before it waits, so bytes already there are returned even with timeout_ms 0. One call
// appends at most 65536 bytes.
int platform_pipe_read(int fd, std::string& data, int timeout_ms) {
  if (fd < 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  char buffer[65536];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      data.append(buffer, static_cast<std::size_t>(n));
      return 1;
    }
    if (n == 0) return -1;
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return -1;
    pollfd p{fd, POLLIN, 0};
    int left = remaining_ms(deadline);
    if (left <= 0) return 0;
    int ready = ::poll(&p, 1, left);
    if (ready == 0) return 0;
    // A hang-up is not judged here: the next read first hands over what is still in the pipe, and
    // only then returns 0, which becomes -1.
    if (ready < 0 && errno != EINTR) return -1;
  }
}

void platform_close_pipes(piped_process__& process) {
  close_fd(process.to_program);
  close_fd(process.from_program);
}
