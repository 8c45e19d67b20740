// Work done in a short-lived copy of this process (fork without exec), under limits.
#include "os_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "os_files.h"

namespace {

// The address space the copy starts with, from /proc/self/statm (in pages), read with plain
// system calls: the copy holds no other thread, so nothing that may wait for one is used.
long long address_space_bytes() {
  int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char text[128] = {};
  ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return -1;
  return std::atoll(text) * ::sysconf(_SC_PAGESIZE);
}

[[noreturn]] void run_copy(const apart_work__& work, const std::string& input, long long memory_bytes, int parent,
                           int out) {
  // The copy goes when we go, and keeps no descriptor of ours (a listening socket) open.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(3);
  if (out != 3) {
    ::dup2(out, 3);
    out = 3;
  }
  ::close_range(4, ~0U, 0);
  long long start = address_space_bytes();
  if (start < 0) ::_exit(3);
  rlimit limit{static_cast<rlim_t>(start + memory_bytes), static_cast<rlim_t>(start + memory_bytes)};
  if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(3);
  std::string result;
  try {
    result = work.work(input);
  } catch (...) {
    ::_exit(2);
  }
  ::_exit(platform_write_file(out, result) ? 0 : 3);
}

}  // namespace

// The copy is made by fork: it needs no main of its own.
void platform_copy_main(int, char**, const std::vector<apart_work__>&) {}

bool platform_run_apart(const apart_work__& work, const std::string& input, long long memory_bytes, int timeout_ms,
                        std::string& result) {
  result.clear();
  int pipe_fds[2] = {-1, -1};
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
  const int parent = ::getpid();
  pid_t copy = ::fork();
  if (copy == 0) {
    ::close(pipe_fds[0]);
    run_copy(work, input, memory_bytes, parent, pipe_fds[1]);
  }
  ::close(pipe_fds[1]);
  if (copy < 0) {
    ::close(pipe_fds[0]);
    return false;
  }

  // Read until the copy closes its end, or time is up. The copy is our child and is collected
  // only below, so the SIGKILL cannot reach another process.
  bool timed_out = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  char buffer[65536];
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd p{pipe_fds[0], POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipe_fds[0]);
  if (timed_out) ::kill(copy, SIGKILL);
  int status = 0;
  while (::waitpid(copy, &status, 0) < 0 && errno == EINTR) {
  }
  bool whole = !timed_out && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!whole) result.clear();
  return whole;
}
