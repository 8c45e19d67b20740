// Runs a program through the process runner while every poll() of this process fails (the
// link wraps poll): the runner must close its pipes, so the program, writing more than a
// pipe holds, ends instead of waiting on us, and no descriptor stays open. A runner that
// hangs is ended by the alarm.
#include <dirent.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "os_process.h"

extern "C" int __wrap_poll(struct pollfd*, nfds_t, int) {
  errno = ENOMEM;
  return -1;
}

namespace {

int open_descriptors() {
  int count = 0;
  if (DIR* folder = ::opendir("/proc/self/fd")) {
    while (::readdir(folder)) ++count;
    ::closedir(folder);
  }
  return count;
}

}  // namespace

int main() {
  ::alarm(20);
  int before = open_descriptors();
  process_result__ run = platform_run({"head", "-c", "1048576", "/dev/zero"}, stderr_mode::discard, "",
                                      std::string(1 << 20, 'i'), true);
  int after = open_descriptors();
  std::printf("descriptors before %d, after %d; program status %d\n", before, after, run.status);
  return before == after && run.status != 0 ? 0 : 1;
}
