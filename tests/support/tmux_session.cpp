/*
 * Drives a terminal program inside a private tmux server by running tmux commands through the
 * shell. Every call goes through tmux(), which names the session's own socket; typing sends keys,
 * and the capture functions return the pane's text as rows. Since the pane changes on its own
 * time, eventually() is there to poll for a state, and the remaining helpers search rows and
 * handle files.
 */
#include "tmux_session.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

// Reads until the command closes its output. The exit status is dropped, so a failing command
// shows only in what it printed.
std::string run_capturing(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run " + command);
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  ::pclose(pipe);
  return output;
}

std::vector<std::string> split_rows(const std::string& text) {
  std::vector<std::string> rows;
  std::istringstream in(text);
  // Blank rows stay in the list as empty strings, so an index still equals the row on the screen.
  for (std::string row; std::getline(in, row);) {
    while (!row.empty() && row.back() == ' ') row.pop_back();
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

// Makes the text one shell word. A single quote closes the quoting, adds an escaped quote and
// opens it again: it's becomes 'it'\''s'.
std::string shell_quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

tmux_session::tmux_session(int columns, int rows, const std::string& command) {
  // The process id separates test programs running at once, the counter the sessions within one.
  static int sessions = 0;
  socket = "console-test-" + std::to_string(::getpid()) + "-" + std::to_string(++sessions);
  char pattern[] = "/tmp/console-test-XXXXXX";
  if (!::mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary folder");
  folder = pattern;
  std::string pane = command.empty() ? "env PS1='$ ' /bin/sh" : command;
  // The empty configuration file keeps the user's own tmux settings out of the test.
  tmux("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
       " " + shell_quote(pane));
  // Asked while the server runs, because the destructor needs the path after killing it.
  socket_path = format("#{socket_path}");
  // Keeps the pane after its command ends, so its last screen can still be read.
  tmux("set-option -g remain-on-exit on");
  tmux("set-option -g history-limit 2000");
}

tmux_session::~tmux_session() {
  tmux("kill-server");
  std::error_code ignored;
  if (!socket_path.empty()) std::filesystem::remove(socket_path, ignored);
  std::filesystem::remove_all(folder, ignored);
}

std::string tmux_session::tmux(const std::string& arguments) const {
  // TMUX is unset so that a test started inside tmux does not act as its client. Errors are
  // discarded, so a failed command usually gives an empty string.
  return run_capturing("env -u TMUX tmux -L " + socket + " " + arguments + " 2>/dev/null");
}

void tmux_session::type(const std::string& text) const {
  // With -l the text Enter is typed as five letters, not pressed as a key.
  tmux("send-keys -l " + shell_quote(text));
}

void tmux_session::keys(const std::string& names) const { tmux("send-keys " + names); }

void tmux_session::line(const std::string& text) const {
  type(text);
  keys("Enter");
}

std::vector<std::string> tmux_session::capture(const std::string& extra) const {
  return split_rows(tmux("capture-pane -p " + extra));
}

std::vector<std::string> tmux_session::screen() const { return capture(""); }

// The two dashes stand for the start of the history and the end of the visible screen.
std::vector<std::string> tmux_session::history() const { return capture("-S - -E -"); }

std::string tmux_session::screen_with_attributes() const { return tmux("capture-pane -p -e"); }

std::string tmux_session::format(const std::string& name) const {
  std::string value = tmux("display-message -p " + shell_quote(name));
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

bool eventually(const std::function<bool()>& condition, int deadline_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
  for (;;) {
    // Checked before the deadline, so the condition is tested at least once even with a deadline
    // of 0.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
}

int count_containing(const std::vector<std::string>& rows, const std::string& part) {
  int n = 0;
  // Counts rows, not occurrences: a row holding the part twice adds one.
  for (const std::string& row : rows) n += row.find(part) != std::string::npos ? 1 : 0;
  return n;
}

int row_of(const std::vector<std::string>& rows, const std::string& part) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].find(part) != std::string::npos) return static_cast<int>(i);
  return -1;
}

std::string joined(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::string partial = path + ".partial";
  // The temporary stream is closed here, so the text is written out before the rename.
  std::ofstream(partial) << text;
  std::rename(partial.c_str(), path.c_str());
}
