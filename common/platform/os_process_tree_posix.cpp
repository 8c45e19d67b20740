// Process trees below the companion server, its starter, and the signals that end it.
#include "os_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>

extern char** environ;

namespace {

// The parent id and state letter from /proc/PID/stat; false when the process is gone.
bool read_stat(int pid, int& parent, char& state) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(in, text)) return false;
  // The command name is in parentheses and may itself hold ") ": read after the last one.
  std::size_t close = text.rfind(')');
  if (close == std::string::npos || close + 4 >= text.size()) return false;
  state = text[close + 2];
  parent = std::atoi(text.c_str() + close + 4);
  return true;
}

sigset_t stop_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

int platform_start_logged(const std::vector<std::string>& argv, const std::string& log_file) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own group, and the default signal mask: the stop signals we hold are its to take.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  int spawned = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return spawned == 0 ? static_cast<int>(pid) : -1;
}

bool platform_adopt_orphans() { return prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0; }

std::vector<int> platform_descendants(int pid) {
  std::multimap<int, int> children;  // parent -> child
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      int id = std::atoi(entry->d_name);
      int parent = 0;
      char state = 0;
      if (id > 0 && read_stat(id, parent, state) && state != 'Z') children.emplace(parent, id);
    }
    closedir(proc);
  }
  std::vector<int> found;
  std::vector<int> waiting = {pid};
  while (!waiting.empty()) {
    int parent = waiting.back();
    waiting.pop_back();
    auto range = children.equal_range(parent);
    for (auto it = range.first; it != range.second; ++it) {
      found.push_back(it->second);
      waiting.push_back(it->second);
    }
  }
  return found;
}

bool platform_process_alive(int pid) {
  if (pid <= 0) return false;
  // A child of ours that ended stays a zombie until collected; it counts as gone.
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == pid) return false;
  int parent = 0;
  char state = 0;
  return kill(pid, 0) == 0 && read_stat(pid, parent, state) && state != 'Z' && state != 'X';
}

void platform_end_processes(const std::vector<int>& pids, int grace_ms) {
  for (int pid : pids)
    if (pid > 0) kill(pid, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(grace_ms);
  while (true) {
    bool any = false;
    for (int pid : pids) any = any || platform_process_alive(pid);
    if (!any) return;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (int pid : pids)
    if (platform_process_alive(pid)) kill(pid, SIGKILL);
  for (int pid : pids) {
    int status = 0;
    waitpid(pid, &status, WNOHANG);
  }
}

void platform_end_process_tree(int pid, int grace_ms) {
  if (pid <= 0) return;
  // The tree is listed first: once pid is gone, what it started is out of sight.
  std::vector<int> tree = platform_descendants(pid);
  tree.insert(tree.begin(), pid);
  platform_end_processes(tree, grace_ms);
}

int platform_parent_process_id() { return static_cast<int>(getppid()); }

void platform_collect_children() {
  int status = 0;
  while (waitpid(-1, &status, WNOHANG) > 0) {
  }
}

void platform_hold_stop_signals() {
  sigset_t set = stop_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool platform_wait_stop_signal(int timeout_ms) {
  sigset_t set = stop_signals();
  timespec wait = {timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
  return sigtimedwait(&set, nullptr, &wait) > 0;
}

bool platform_is_superuser() { return geteuid() == 0; }
