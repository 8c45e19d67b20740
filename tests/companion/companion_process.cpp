/*
 * Runs the companion server as a separate process for a test and lets the test talk to it and wait
 * for it. The constructor picks a port, builds environment and arguments, spawns the server
 * directly or through the starter, then polls until it answers. Constructor and destructor both
 * use wait_end to learn whether it still runs, and starter_pid_ decides how wait_end finds out.
 * The functions at the end inspect processes by id and need no companion object.
 */
#include "companion_process.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "os_process.h"
#include "os_crypto.h"
#include "tmux_session.h"

extern char** environ;

namespace {

constexpr int start_deadline_ms = 20000;
constexpr int stop_deadline_ms = 20000;

// Settings win over inherited variables: an inherited entry is dropped when its name, the part
// before "=", is among the settings.
std::vector<std::string> environment_with(const std::map<std::string, std::string>& settings) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (!settings.count(entry.substr(0, entry.find('=')))) out.push_back(entry);
  }
  for (const auto& s : settings) out.push_back(s.first + "=" + s.second);
  return out;
}

// The result points into texts, so texts must outlive it and stay unchanged. The closing null ends
// the array, as posix_spawn needs.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& t : texts) out.push_back(&t[0]);
  out.push_back(nullptr);
  return out;
}

// Reads the first line the starter writes: the companion's process id.
int read_pid_line(int fd) {
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(start_deadline_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char c = 0;
    if (read(fd, &c, 1) <= 0) break;
    if (c == '\n') return std::atoi(line.c_str());
    line += c;
  }
  return -1;
}

}  // namespace

int free_loopback_port() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Stays 0 when the socket, bind or getsockname call fails.
  int port = 0;
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  if (fd >= 0) close(fd);
  return port;
}

std::string fresh_companion_key() { return platform_random_hex(32); }

std::vector<std::string> key_header(const std::string& key) { return {"-H", "X-Companion-Key: " + key}; }

companion_process::companion_process(const companion_start__& start) : key_(start.key) {
  port_ = start.port > 0 ? start.port : free_loopback_port();
  std::map<std::string, std::string> all = start.settings;
  all["COMPANION_PORT"] = std::to_string(port_);
  // emplace leaves a TMPDIR given in the settings alone, while the port and a non-empty key
  // replace whatever the settings hold.
  all.emplace("TMPDIR", tmp_.path());
  if (!key_.empty()) all["TRACKLIFT_COMPANION_KEY"] = key_;
  std::vector<std::string> env = environment_with(all);
  std::vector<std::string> argv = {COMPANION_SERVER_EXE, start.browser};
  if (start.through_starter) argv.insert(argv.begin(), COMPANION_STARTER_EXE);
  std::vector<char*> env_pointers = pointers(env);
  std::vector<char*> arg_pointers = pointers(argv);

  int out[2] = {-1, -1};
  // Both ends close on exec; the copy adddup2 makes as descriptor 1 does not, so the child keeps
  // the pipe only as standard output.
  if (pipe2(out, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder_.path().c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, folder_.file("stderr.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, arg_pointers[0], &actions, nullptr, arg_pointers.data(),
                            env_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  // While this process held the write end, read_pid_line could not see end of file from a starter
  // that exits without writing a line.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return;
  }
  if (start.through_starter) {
    starter_pid_ = pid;
    pid_ = read_pid_line(out[0]);
  } else {
    pid_ = pid;
  }
  close(out[0]);
  if (pid_ <= 0) return;
  listening_ = eventually(
      [&] {
        // A short time-out: a port taken by a program that never answers must not hold us.
        return wait_end(0) != -2 || curl_call(base() + "/", {"--max-time", "2"}).body == "LISTENING";
      },
      start_deadline_ms);
  // The wait above also ends when the process has ended, and another program on the port could
  // have answered, so the process must still be running too.
  listening_ = listening_ && wait_end(0) == -2;
}

companion_process::~companion_process() {
  if (pid_ > 0 && wait_end(0) == -2) {
    kill(pid_, SIGTERM);
    if (wait_end(stop_deadline_ms) == -2) {
      kill(pid_, SIGKILL);
      wait_end(stop_deadline_ms);
    }
  }
  if (starter_pid_ > 0) {
    kill(starter_pid_, SIGKILL);
    waitpid(starter_pid_, nullptr, 0);
  }
}

http_reply companion_process::get(const std::string& path_and_query) const {
  return curl_call(base() + path_and_query, key_header(key_));
}

int companion_process::wait_end(int deadline_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
  while (true) {
    // Without a starter the companion is our child and waitpid gives its status. Under a starter
    // it is not, so only its liveness is checked and its end is reported as 0.
    if (starter_pid_ < 0) {
      int status = 0;
      pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        ended_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        ended_ = true;
      }
      // waitpid hands out a child's status once, so it is kept for later calls.
      if (ended_) return ended_status_;
    } else if (!platform_process_alive(pid_)) {
      return 0;
    }
    if (std::chrono::steady_clock::now() >= deadline) return -2;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string companion_process::error_output() const { return read_file(folder_.file("stderr.txt")); }

std::map<int, std::string> process_tree(int pid) {
  std::map<int, std::string> tree;
  for (int id : platform_descendants(pid)) {
    std::string command = read_file("/proc/" + std::to_string(id) + "/cmdline");
    for (char& c : command)
      if (c == '\0') c = ' ';
    tree[id] = command;
  }
  return tree;
}

bool all_gone(const std::vector<int>& pids, int deadline_ms) {
  return eventually(
      [&] {
        for (int pid : pids)
          if (platform_process_alive(pid)) return false;
        return true;
      },
      deadline_ms);
}

std::string browser_profile(const std::map<int, std::string>& tree) {
  const std::string option = "--user-data-dir=";
  for (const auto& process : tree) {
    std::size_t at = process.second.find(option);
    if (at == std::string::npos) continue;
    // In "--user-data-dir=/tmp/p --x", at is 0, the option is 16 long and end is 22, so the value
    // has 22 - 0 - 16 = 6 characters: "/tmp/p". Without a blank after it, the value runs to the
    // end.
    std::size_t end = process.second.find(' ', at);
    return process.second.substr(at + option.size(),
                                 end == std::string::npos ? std::string::npos : end - at - option.size());
  }
  return "";
}
