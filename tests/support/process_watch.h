// Watches, while it lives, the processes that the programs a test starts start in turn: the
// children of this process's children, and theirs. For each it keeps what the system shows of
// it, its arguments and its environment, read as late as it could be while it ran (after its
// program started, when it lived long enough to be seen twice).
#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct watched_process__ {
  int pid = 0;
  std::string arguments;    // /proc/PID/cmdline: NUL-separated
  std::string environment;  // /proc/PID/environ: NUL-separated NAME=VALUE
};

class process_watch {
 public:
  process_watch();
  ~process_watch();
  process_watch(const process_watch&) = delete;
  process_watch& operator=(const process_watch&) = delete;

  // Every process seen so far.
  std::vector<watched_process__> seen() const;

 private:
  void look();

  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::map<int, watched_process__> seen_;
  std::thread thread_;
};
