/*
 * Starts the fakeweb program as a child process, learns its address from the first line it prints
 * and ends it with a signal. The constructor does the whole start: pid_ is set once the child
 * exists, base_ only when an address arrived, and running() looks at base_ alone. The log readers
 * go to the files the child writes, so they show what has been written so far and still work after
 * stop(). settings() runs the program a second time with base_, so call it while the server is up.
 */
#include "fakeweb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "run_program.h"

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

// Loading a large catalogue on a busy machine takes a while; a hung start must not hang
// the suite.
constexpr std::chrono::seconds start_deadline{60};
// How long a signalled server may take to end by itself before stop() sends SIGKILL.
constexpr std::chrono::seconds stop_deadline{20};

// Reads one line from fd, giving up at the deadline or at the end of the output.
bool read_line(int fd, clock_type::time_point deadline, std::string& line) {
  line.clear();
  while (true) {
    // Worked out anew each round, so interrupted calls and slow bytes all count against one
    // deadline.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
    // Keeps a negative time from poll(), which would take it as waiting without limit.
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char c = 0;
    ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    // The end of the output before a line feed is a failure, even when line already holds text.
    if (n <= 0) return false;
    if (c == '\n') return true;
    line += c;
  }
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

fakeweb_server::fakeweb_server(const std::vector<std::string>& options,
                               const std::string& catalogue) {
  if (folder_.path().empty()) return;
  log_path_ = folder_.file("requests.log");
  wire_log_path_ = folder_.file("wire.log");
  stderr_path_ = folder_.file("stderr.txt");
  std::vector<std::string> argv = {FAKEWEB_EXE, "--catalogue", catalogue, "--port", "0",
                                   "--log",     log_path_,     "--wire-log", wire_log_path_};
  argv.insert(argv.end(), options.begin(), options.end());
  // These pointers lead into argv's strings, so argv must not change until the spawn is done.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  int out[2];
  // Both pipe ends close when the child's program starts; the copy made on descriptor 1 does not
  // carry the flag and stays open.
  if (pipe2(out, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With this writing end left open, read_line() would not see the output end when the server dies
  // early, and would wait out the full minute.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return;
  }
  pid_ = pid;
  std::string line;
  if (read_line(out[0], clock_type::now() + start_deadline, line) &&
      line.compare(0, 7, "http://") == 0)
    base_ = line;
  // fakeweb writes nothing more to standard output.
  close(out[0]);
  // Reaps the child and resets pid_, so the destructor's stop() finds nothing to do.
  if (base_.empty()) stop(SIGKILL);
}

fakeweb_server::~fakeweb_server() { stop(); }

std::vector<std::string> fakeweb_server::log_lines() const {
  std::vector<std::string> lines;
  std::ifstream in(log_path_);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<json_value> fakeweb_server::wire_log() const {
  std::vector<json_value> requests;
  std::ifstream in(wire_log_path_);
  for (std::string line; std::getline(in, line);) {
    json_value request;
    // Lines that do not parse are left out, such as one the server has only half written.
    if (str2json(line, request, nullptr)) requests.push_back(request);
  }
  return requests;
}

std::string fakeweb_server::error_output() const {
  if (stderr_path_.empty()) return "no temporary folder for the server";
  std::string text = read_file(stderr_path_);
  return text.empty() ? "fakeweb printed no base address and no error" : text;
}

std::vector<std::pair<std::string, std::string>> fakeweb_server::settings() const {
  std::vector<std::pair<std::string, std::string>> out;
  program_result r = run_program({FAKEWEB_EXE, "--print-env", base_});
  std::istringstream lines(r.output);
  // Lines read: export NAME='VALUE'
  for (std::string line; std::getline(lines, line);) {
    // For export A='x' eq is 8 and the size 12: the name is 1 character from 7, the value 12 - 8 -
    // 3 = 1 character from 10. An empty value still has both quotes, hence at least eq + 3
    // characters.
    std::size_t eq = line.find('=');
    if (line.compare(0, 7, "export ") != 0 || eq == std::string::npos || line.size() < eq + 3)
      continue;
    out.emplace_back(line.substr(7, eq - 7), line.substr(eq + 2, line.size() - eq - 3));
  }
  return out;
}

int fakeweb_server::stop(int signal_number) {
  // Also keeps -1 from kill(), where it would mean every process this user may signal.
  if (pid_ <= 0) return -1;
  kill(pid_, signal_number);
  int status = 0;
  auto deadline = clock_type::now() + stop_deadline;
  pid_t done = 0;
  while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && clock_type::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (done == 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  // Once waited for, the number may go to another process, so it must not be signalled again.
  pid_ = -1;
  base_.clear();
  // A server ended by SIGKILL (9) gives 128 + 9 = 137.
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

std::vector<std::string> fault_options(const std::vector<std::string>& rules) {
  std::vector<std::string> options;
  for (const std::string& rule : rules) {
    options.push_back("--fault-at");
    options.push_back(rule);
  }
  return options;
}
