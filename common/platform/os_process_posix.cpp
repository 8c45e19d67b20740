// Child processes on POSIX systems: spawned directly, never through a shell.
#include "os_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "os_http.h"
#include "os_spawn_posix.h"

extern char** environ;

namespace {

int exit_status(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

// Writes to a pipe whose reader may be gone without dying of SIGPIPE: the signal is blocked
// for this thread while writing and a pending one is taken back.
ssize_t write_no_sigpipe(int fd, const char* data, std::size_t size) {
  sigset_t pipe_set, old_set;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_set, &old_set);
  ssize_t n = ::write(fd, data, size);
  if (n < 0 && errno == EPIPE) {
    struct timespec zero = {0, 0};
    sigtimedwait(&pipe_set, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &old_set, nullptr);
  return n;
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

process_result__ platform_run(const std::vector<std::string>& argv, stderr_mode err,
                              const std::string& err_file, const std::string& input, bool capture) {
  process_result__ result;
  if (argv.empty()) return result;

  int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1};
  if (::pipe2(in_pipe, O_CLOEXEC) != 0) return result;
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
    close_fd(in_pipe[0]);
    close_fd(in_pipe[1]);
    return result;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  switch (err) {
    case stderr_mode::inherit:
      break;
    case stderr_mode::discard:
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
      break;
    case stderr_mode::merge:
      posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDERR_FILENO);
      break;
    case stderr_mode::file:
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_file.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
      break;
  }

  pid_t pid = -1;
  std::vector<char*> args = c_strings(argv);
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close_fd(in_pipe[0]);
  close_fd(out_pipe[1]);
  if (spawned != 0) {
    close_fd(in_pipe[1]);
    close_fd(out_pipe[0]);
    return result;
  }

  // Feed the input and drain the output together, so neither side can block the other.
  std::size_t written = 0;
  if (input.empty()) close_fd(in_pipe[1]);
  else ::fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
  char buffer[4096];
  while (out_pipe[0] >= 0) {
    struct pollfd fds[2];
    nfds_t count = 0;
    fds[count++] = {out_pipe[0], POLLIN, 0};
    if (in_pipe[1] >= 0) fds[count++] = {in_pipe[1], POLLOUT, 0};
    if (::poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      break;  // both pipes are closed below, so a child still writing ends instead of waiting on us
    }
    if (count == 2 && fds[1].revents) {
      ssize_t n = write_no_sigpipe(in_pipe[1], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n < 0 && errno != EAGAIN && errno != EINTR) close_fd(in_pipe[1]);
      if (written == input.size()) close_fd(in_pipe[1]);
    }
    if (fds[0].revents) {
      ssize_t n = ::read(out_pipe[0], buffer, sizeof buffer);
      if (n > 0) {
        if (capture) result.output.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close_fd(out_pipe[0]);
      }
    }
  }
  close_fd(in_pipe[1]);
  close_fd(out_pipe[0]);

  int wait_status = 0;
  while (::waitpid(pid, &wait_status, 0) < 0) {
    if (errno != EINTR) return result;
  }
  result.status = exit_status(wait_status);
  return result;
}

bool platform_can_run(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

process_result__ platform_run_bounded(const std::vector<std::string>& argv, int timeout_ms) {
  process_result__ result;
  if (argv.empty()) return result;
  int out_pipe[2] = {-1, -1};
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own group: what it starts is ended with it.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  pid_t pid = -1;
  std::vector<char*> args = c_strings(argv);
  int spawned = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close_fd(out_pipe[1]);
  if (spawned != 0) {
    close_fd(out_pipe[0]);
    return result;
  }
  // Read until the output ends or the time is up; a child of the program that keeps the
  // pipe open does not hold us past the deadline either.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  bool in_time = true;
  char buffer[4096];
  while (out_pipe[0] >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      in_time = false;
      break;
    }
    struct pollfd fd = {out_pipe[0], POLLIN, 0};
    int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    ssize_t n = ::read(out_pipe[0], buffer, sizeof buffer);
    if (n > 0) result.output.append(buffer, static_cast<std::size_t>(n));
    else if (n == 0 || errno != EINTR) close_fd(out_pipe[0]);
  }
  close_fd(out_pipe[0]);
  // Until it is collected the program's id, and so its group's, stays ours: whatever it
  // left running in the group is ended before that.
  bool ended = false;
  while (in_time && !ended) {
    siginfo_t info = {};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0 && errno != EINTR) break;
    ended = info.si_pid == pid;
    if (!ended && std::chrono::steady_clock::now() >= deadline) break;
    if (!ended) ::usleep(10000);
  }
  ::kill(-pid, SIGKILL);
  int wait_status = 0;
  while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  if (ended) result.status = exit_status(wait_status);
  return result;
}

int platform_start_detached(const std::vector<std::string>& argv, const std::string& folder,
                            bool wait) {
  if (argv.empty()) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.empty() ? "." : folder.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own session: a Ctrl+C meant for us does not reach it.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

  pid_t pid = -1;
  std::vector<char*> args = c_strings(argv);
  int spawned = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return -1;
  if (wait) {
    int wait_status = 0;
    while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
  }
  return static_cast<int>(pid);
}

bool platform_write_output_line(const std::string& line) {
  std::string whole = line + "\n";
  std::size_t written = 0;
  while (written < whole.size()) {
    ssize_t n = write_no_sigpipe(STDOUT_FILENO, whole.data() + written, whole.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

std::vector<std::string> merged_environment(const std::vector<std::string>& changes) {
  std::vector<std::string> out;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    std::string name = text.substr(0, text.find('=') + 1);
    bool replaced = false;
    for (const std::string& change : changes) replaced = replaced || change.compare(0, name.size(), name) == 0;
    if (!replaced) out.push_back(text);
  }
  out.insert(out.end(), changes.begin(), changes.end());
  return out;
}

std::vector<char*> c_strings(const std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (const std::string& t : texts) out.push_back(const_cast<char*>(t.c_str()));
  out.push_back(nullptr);
  return out;
}

int platform_process_id() { return static_cast<int>(::getpid()); }

// /proc/PID/cmdline and ps read the argument strings from the process's memory: once they
// hold zeros, the secret is gone from every view of them.
void platform_hide_argument(char* argument) {
  if (argument) ::explicit_bzero(argument, std::strlen(argument));
}

void platform_forget_environment(const char* name) { ::unsetenv(name); }

// The system hands them over as they were given: UTF-8 wherever names are.
void platform_utf8_arguments(int&, char**&) {}

// In a session of its own (platform_start_detached), so nothing that ends this run's group
// reaches it.
bool platform_open_address(const std::string& address) {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  bool desktop = (x11 && *x11) || (wayland && *wayland);
  return desktop && http_address_plain(address) && platform_start_detached({"xdg-open", address}, "", false) > 0;
}
