// Process trees below the companion server, its starter, and the signals that end it.
#include "os_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "os_spawn_posix.h"

extern char** environ;

namespace {

struct stat_line__ {
  int parent = 0;
  int session = 0;
  char state = 0;
};

// The fields we use from /proc/PID/stat; false when the process is gone.
bool read_stat(int pid, stat_line__& stat) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(in, text)) return false;
  // The command name is in parentheses and may itself hold ") ": read after the last one.
  // Then: state, parent, process group, session.
  std::size_t close = text.rfind(')');
  if (close == std::string::npos || close + 4 >= text.size()) return false;
  std::istringstream fields(text.substr(close + 2));
  int group = 0;
  return static_cast<bool>(fields >> stat.state >> stat.parent >> group >> stat.session);
}

sigset_t stop_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

int pidfd_open(int pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }
int pidfd_send_signal(int fd, int sig) { return static_cast<int>(::syscall(SYS_pidfd_send_signal, fd, sig, nullptr, 0)); }

// A process held by a descriptor (a pidfd): whatever is done through it reaches that process
// and no other, even once its id has passed to another.
struct held__ {
  int pid = -1;
  int fd = -1;
};

bool has_ended(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) != 0;
}

// Holds pid when it passes the test, read after the descriptor is open: a process that is
// still running at the end of the test is the one that passed it.
template <typename Test>
bool hold_if(int pid, Test test, held__& held) {
  int fd = pidfd_open(pid);
  if (fd < 0) return false;
  stat_line__ stat;
  if (!read_stat(pid, stat) || !test(stat) || has_ended(fd)) {
    ::close(fd);
    return false;
  }
  held = {pid, fd};
  return true;
}

// Whether pid is below this process: its parent, or its parent's parent, and so on, is us.
bool below_us(const stat_line__& stat) {
  const int self = ::getpid();
  int parent = stat.parent;
  for (int steps = 0; parent > 1 && steps < 4096; ++steps) {
    if (parent == self) return true;
    stat_line__ up;
    if (!read_stat(parent, up)) return false;
    parent = up.parent;
  }
  return false;
}

// Sends sig to each held process that is still running, then, with grace_ms, waits for all
// of them to end. True when they all did.
bool signal_and_wait(const std::vector<held__>& held, int sig, int grace_ms) {
  for (const held__& h : held)
    if (!has_ended(h.fd)) pidfd_send_signal(h.fd, sig);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(grace_ms);
  while (true) {
    bool any = false;
    for (const held__& h : held) any = any || !has_ended(h.fd);
    if (!any) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Collects those that were our children, lets go of all.
void release(std::vector<held__>& held) {
  for (const held__& h : held) {
    int status = 0;
    ::waitpid(h.pid, &status, WNOHANG);
    ::close(h.fd);
  }
  held.clear();
}

std::vector<int> live_process_ids() {
  std::vector<int> ids;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      int id = std::atoi(entry->d_name);
      if (id > 0) ids.push_back(id);
    }
    closedir(proc);
  }
  return ids;
}

// Every running process of the session, held.
std::vector<held__> hold_session(int session) {
  std::vector<held__> held;
  for (int id : live_process_ids()) {
    held__ h;
    if (hold_if(id, [&](const stat_line__& s) { return s.session == session && s.state != 'Z'; }, h))
      held.push_back(h);
  }
  return held;
}

}  // namespace

int platform_start_logged(const std::vector<std::string>& argv, const std::string& log_file) {
  if (argv.empty()) return -1;
  std::vector<char*> args = c_strings(argv);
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
  for (int id : live_process_ids()) {
    stat_line__ stat;
    if (read_stat(id, stat) && stat.state != 'Z') children.emplace(stat.parent, id);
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
  stat_line__ stat;
  return kill(pid, 0) == 0 && read_stat(pid, stat) && stat.state != 'Z' && stat.state != 'X';
}

void platform_end_processes(const std::vector<int>& pids, int grace_ms) {
  // An id read a moment ago may since have passed to a process that is none of ours: only
  // what is still below us is held, and only what is held is signalled.
  std::vector<held__> held;
  for (int pid : pids) {
    held__ h;
    if (pid > 0 && hold_if(pid, below_us, h)) held.push_back(h);
  }
  if (!signal_and_wait(held, SIGTERM, grace_ms)) signal_and_wait(held, SIGKILL, grace_ms);
  release(held);
  // Children of ours that had ended already were not held; they are collected all the same.
  for (int pid : pids) {
    int status = 0;
    if (pid > 0) ::waitpid(pid, &status, WNOHANG);
  }
}

void platform_end_process_tree(int pid, int grace_ms) {
  if (pid <= 0) return;
  // The tree is listed first: once pid is gone, what it started is out of sight.
  std::vector<int> tree = platform_descendants(pid);
  tree.insert(tree.begin(), pid);
  platform_end_processes(tree, grace_ms);
}

session_process__ platform_start_session(const std::vector<std::string>& argv, const std::string& folder,
                                         const std::vector<std::string>& environment) {
  session_process__ process;
  if (argv.empty()) return process;
  std::vector<std::string> env = merged_environment(environment);
  std::vector<char*> args = c_strings(argv), envp = c_strings(env);

  int out[2] = {-1, -1};
  if (::pipe2(out, O_CLOEXEC) != 0) return process;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.empty() ? "." : folder.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own session (a Ctrl+C meant for us does not reach it), and the default signal mask.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  int spawned = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return process;
  }
  // Not collected before platform_end_session: its id, and so its session's, stays ours.
  process.pid = pid;
  process.handle = pidfd_open(pid);
  process.output = out[0];
  return process;
}

bool platform_session_running(const session_process__& process) {
  return process.handle >= 0 && !has_ended(process.handle);
}

bool platform_session_line(const session_process__& process, std::string& line, int timeout_ms) {
  line.clear();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (process.output >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{process.output, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count())));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char c = 0;
    ssize_t n = ::read(process.output, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (c == '\n') return true;
    if (line.size() < 4096) line += c;
  }
  return false;
}

void platform_end_session(session_process__& process, int grace_ms) {
  if (process.pid <= 0) return;
  // Until the program is collected below, no other process can get its id, and so no other
  // session can have it: every process found in this session is one it started.
  for (int round = 0; round < 3; ++round) {
    std::vector<held__> held = hold_session(process.pid);
    if (held.empty()) break;
    if (!signal_and_wait(held, SIGTERM, grace_ms)) signal_and_wait(held, SIGKILL, grace_ms);
    release(held);
  }
  if (process.handle >= 0 && !has_ended(process.handle)) {
    pidfd_send_signal(process.handle, SIGKILL);
  }
  int status = 0;
  while (::waitpid(process.pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (process.handle >= 0) ::close(process.handle);
  if (process.output >= 0) ::close(process.output);
  process = session_process__();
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
