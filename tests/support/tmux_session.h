// A private tmux server with one pane, for tests that look at a real terminal. Each session
// has its own socket and temporary folder; both go when it is destroyed.
#pragma once
#include <functional>
#include <string>
#include <vector>

std::string shell_quote(const std::string& text);

class tmux_session {
 public:
  // A pane of the given size running command; by default a plain shell (dash: typed keys
  // show only when the terminal echoes them) with the prompt "$ ".
  tmux_session(int columns, int rows, const std::string& command = "");
  ~tmux_session();
  tmux_session(const tmux_session&) = delete;
  tmux_session& operator=(const tmux_session&) = delete;

  // Runs tmux on this server with the arguments (shell words) and returns its output.
  std::string tmux(const std::string& arguments) const;
  void type(const std::string& text) const;   // literal keys
  void keys(const std::string& names) const;  // key names, e.g. "C-p" or "Enter"
  void line(const std::string& text) const;   // literal keys, then Enter
  std::vector<std::string> screen() const;    // the visible rows, trailing blanks dropped
  std::vector<std::string> history() const;   // scrolled-off rows, then the visible ones
  std::string screen_with_attributes() const;
  std::string format(const std::string& name) const;  // a format such as "#{cursor_flag}"

  std::string folder;  // removed with the session
  std::string socket;
  std::string socket_path;  // tmux leaves the file behind

 private:
  std::vector<std::string> capture(const std::string& extra) const;
};

// Polls until the condition holds or the deadline passes; true when it held.
bool eventually(const std::function<bool()>& condition, int deadline_ms = 20000);

int count_containing(const std::vector<std::string>& rows, const std::string& part);
// The index of the first row holding part, or -1.
int row_of(const std::vector<std::string>& rows, const std::string& part);
std::string joined(const std::vector<std::string>& rows);
std::string read_file(const std::string& path);
// Written whole and renamed into place, so a reader never sees half of it.
void write_file(const std::string& path, const std::string& text);
