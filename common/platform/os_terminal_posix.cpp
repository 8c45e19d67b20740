// The console on POSIX terminals: control sequences on standard output, the cursor report,
// key input from the controlling terminal, and putting the terminal back at every exit.
#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iostream>
#include <mutex>

#include "os_stop_posix.h"
#include "os_terminal.h"
#include "os_title_text.h"

namespace {

// A terminal that does not answer the cursor report within this time is taken to have none.
constexpr int cursor_report_timeout_ms = 500;

// Output: whole control writes never interleave with the title written by another thread.
std::mutex output_mutex;
std::string program_title;
bool notice_shown = false;
// The terminal's own title is pushed on its title stack before the program sets one, and
// popped at every exit and stop; the program's title sequence is kept for a continue.
std::atomic<bool> title_pushed{false};
std::atomic<bool> title_stopped{false};  // popped by a stop: pushed and set again on a continue
char title_again[512] = "";

// Input: the controlling terminal, its saved modes and what was read but not yet handed out.
std::mutex input_mutex;
int tty_fd = -1;
termios saved_modes;
int keyboard_opens = 0;
std::string pending_input;

// Read by the signal handlers, so plain lock-free atomics.
std::atomic<bool> modes_changed{false};    // the terminal holds the key modes, saved_modes its own
std::atomic<bool> keyboard_wanted{false};  // the keyboard is open: the key modes belong on
std::atomic<bool> cursor_hidden{false};
std::atomic<int> guarded_tty{-1};
std::atomic<bool> guarded_console_is_terminal{false};
std::atomic<int> continues{0};

// Who is changing the terminal's modes: nobody (0), the program (1) or a signal handler (2).
// A change and its record (saved_modes, modes_changed) must look like one step to the other
// side, or a Ctrl+C between the two would leave the terminal without echo.
enum { modes_free = 0, modes_program = 1, modes_handler = 2 };
std::atomic<int> modes_owner{modes_free};
static_assert(std::atomic<int>::is_always_lock_free, "taken in signal handlers");

void take_modes(int who) {
  for (int expected = modes_free; !modes_owner.compare_exchange_weak(expected, who);)
    expected = modes_free;
}

// The signals whose handlers change the terminal's modes.
sigset_t terminal_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal_number : {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGTSTP, SIGCONT})
    sigaddset(&signals, signal_number);
  return signals;
}

// The program changes the modes only while holding this: the handlers cannot run on this
// thread meanwhile, and one running on another thread waits until the change is recorded.
class modes_lock__ {
 public:
  sigset_t previous_mask;
  modes_lock__() {
    sigset_t signals = terminal_signals();
    ::pthread_sigmask(SIG_BLOCK, &signals, &previous_mask);
    take_modes(modes_program);
  }
  ~modes_lock__() {
    modes_owner = modes_free;
    ::pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
  }
  modes_lock__(const modes_lock__&) = delete;
  modes_lock__& operator=(const modes_lock__&) = delete;
};

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool write_locked(console_handle console, const std::string& bytes) {
  std::lock_guard<std::mutex> lock(output_mutex);
  return write_all(console, bytes.data(), bytes.size());
}

std::string title_sequence(const std::string& title) { return "\x1b]0;" + title_text(title) + "\x07"; }

// Called with input_mutex held.
bool open_tty() {
  if (tty_fd < 0) {
    tty_fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    guarded_tty = tty_fd;
  }
  return tty_fd >= 0;
}

// Non-canonical, no echo, one byte is enough for a read; signal keys stay.
termios key_modes(termios modes) {
  modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

// A program in the background leaves the terminal alone: changing its modes would stop it
// (SIGTTOU), and reading it too (SIGTTIN).
bool in_foreground(int tty) { return ::tcgetpgrp(tty) == ::getpgrp(); }

// Called with input_mutex held.
bool apply_key_modes() {
  modes_lock__ lock;
  if (modes_changed) return true;
  if (!in_foreground(tty_fd) || ::tcgetattr(tty_fd, &saved_modes) != 0) return false;
  termios modes = key_modes(saved_modes);
  if (::tcsetattr(tty_fd, TCSANOW, &modes) != 0) return false;
  modes_changed = true;
  return true;
}

void restore_modes() {
  modes_lock__ lock;
  if (!modes_changed) return;
  ::tcsetattr(tty_fd, TCSANOW, &saved_modes);
  modes_changed = false;
}

// Appends what the terminal has to pending_input, waiting at most timeout_ms for a first byte.
void read_input(int timeout_ms) {
  pollfd p{tty_fd, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0 || !(p.revents & POLLIN)) return;
  char buffer[256];
  ssize_t n = ::read(tty_fd, buffer, sizeof buffer);
  if (n > 0) pending_input.append(buffer, static_cast<std::size_t>(n));
}

// Takes the first report "ESC [ row ; column R" out of pending_input.
bool take_cursor_report(int* row, int* column) {
  for (std::size_t at = pending_input.find("\x1b["); at != std::string::npos;
       at = pending_input.find("\x1b[", at + 1)) {
    std::size_t i = at + 2;
    int values[2] = {0, 0};
    bool ok = true;
    for (int k = 0; k < 2 && ok; ++k) {
      std::size_t digits = i;
      while (i < pending_input.size() && pending_input[i] >= '0' && pending_input[i] <= '9' &&
             i - digits < 5)
        values[k] = values[k] * 10 + (pending_input[i++] - '0');
      char expected = k == 0 ? ';' : 'R';
      ok = i > digits && i < pending_input.size() && pending_input[i] == expected;
      ++i;
    }
    if (ok) {
      *row = values[0] - 1;
      *column = values[1] - 1;
      pending_input.erase(at, i - at);
      return true;
    }
  }
  return false;
}

// The signal handlers use only async-signal-safe calls: the terminal calls, write, raise,
// stop_process_in_handler and lock-free atomics.

// With the modes taken: the terminal's own modes back.
void put_modes_back_in_handler() {
  int tty = guarded_tty;
  if (modes_changed && tty >= 0) ::tcsetattr(tty, TCSANOW, &saved_modes);
  modes_changed = false;
}

// Normal colours and the cursor shown. A display still on screen keeps its last line; what
// the shell prints next starts below.
void show_cursor_in_handler() {
  if (!guarded_console_is_terminal) return;
  static const char with_break[] = "\x1b[0m\x1b[?25h\r\n";
  static const char plain[] = "\x1b[0m\x1b[?25h";
  if (cursor_hidden)
    write_all(STDOUT_FILENO, with_break, sizeof with_break - 1);
  else
    write_all(STDOUT_FILENO, plain, sizeof plain - 1);
}

constexpr char push_title[] = "\x1b[22;0t";
constexpr char pop_title[] = "\x1b[23;0t";

void pop_title_in_handler() {
  if (guarded_console_is_terminal && title_pushed.exchange(false))
    write_all(STDOUT_FILENO, pop_title, sizeof pop_title - 1);
}

void end_on_signal(int signal_number) {
  take_modes(modes_handler);  // kept to the end: nothing may change the modes again
  put_modes_back_in_handler();
  show_cursor_in_handler();
  pop_title_in_handler();
  ::raise(signal_number);  // the handler was reset on entry: this ends with the usual status
}

// Ctrl+Z: the shell gets the terminal as it was, then the program stops as it would without
// this handler, and goes on from here when it is continued.
void stop_on_signal(int) {
  int saved_errno = errno;
  take_modes(modes_handler);
  put_modes_back_in_handler();
  modes_owner = modes_free;
  show_cursor_in_handler();
  if (title_pushed) title_stopped = true;
  pop_title_in_handler();
  stop_process_in_handler();
  errno = saved_errno;
}

// fg (or any continue): in the foreground the key modes and the hidden cursor come back.
// Either way the shell may have written to the screen meanwhile, which the count tells.
void continue_on_signal(int) {
  int saved_errno = errno;
  int tty = guarded_tty;
  if (tty >= 0 && in_foreground(tty)) {
    take_modes(modes_handler);
    if (keyboard_wanted && !modes_changed && ::tcgetattr(tty, &saved_modes) == 0) {
      termios modes = key_modes(saved_modes);
      if (::tcsetattr(tty, TCSANOW, &modes) == 0) modes_changed = true;
    }
    modes_owner = modes_free;
    static const char hide[] = "\x1b[?25l";
    if (guarded_console_is_terminal && cursor_hidden)
      write_all(STDOUT_FILENO, hide, sizeof hide - 1);
    if (guarded_console_is_terminal && title_stopped.exchange(false)) {
      write_all(STDOUT_FILENO, push_title, sizeof push_title - 1);
      write_all(STDOUT_FILENO, title_again, std::strlen(title_again));
      title_pushed = true;
    }
  }
  ++continues;
  errno = saved_errno;
}

// TERM names a terminal that takes control sequences: not unset, empty or "dumb".
bool terminal_capable() {
  static const bool capable = [] {
    const char* term = std::getenv("TERM");
    return term && *term && std::strcmp(term, "dumb") != 0;
  }();
  return capable;
}

}  // namespace

console_handle platform_console() { return STDOUT_FILENO; }

bool platform_is_terminal(console_handle console) { return ::isatty(console) == 1 && terminal_capable(); }

bool platform_write_control(console_handle console, const std::string& bytes) {
  if (bytes.empty() || !platform_is_terminal(console)) return false;
  std::cout.flush();
  std::fflush(stdout);
  return write_locked(console, bytes);
}

bool platform_cursor_position(console_handle console, int* row, int* column) {
  if (!platform_is_terminal(console)) return false;
  std::lock_guard<std::mutex> lock(input_mutex);
  if (!open_tty()) return false;
  bool had_modes = modes_changed;
  if (!apply_key_modes()) return false;
  // A report that came after an earlier query gave up is stale.
  while (take_cursor_report(row, column)) {
  }
  bool found = false;
  if (platform_write_control(console, "\x1b[6n")) {
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(cursor_report_timeout_ms);
    while (!(found = take_cursor_report(row, column))) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      deadline - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0) break;
      read_input(static_cast<int>(left));
    }
  }
  if (!had_modes) restore_modes();
  return found;
}

bool platform_set_cursor_position(console_handle console, int row, int column) {
  if (row < 0 || column < 0) return false;
  return platform_write_control(
      console, "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H");
}

bool platform_cursor_visible(console_handle console, bool visible) {
  if (!platform_write_control(console, visible ? "\x1b[?25h" : "\x1b[?25l")) return false;
  cursor_hidden = !visible;
  return true;
}

bool platform_text_attribute(console_handle console, std::uint16_t attribute) {
  if (attribute == 0x07) return platform_write_control(console, "\x1b[0m");
  // Console colour bits run blue, green, red; the terminal's run red, green, blue.
  auto ansi = [](int bits) { return (bits & 1) << 2 | (bits & 2) | (bits & 4) >> 2; };
  int text = attribute & 0x0f;
  int back = (attribute >> 4) & 0x0f;
  int text_code = (text & 8 ? 90 : 30) + ansi(text);
  int back_code = (back & 8 ? 100 : 40) + ansi(back);
  return platform_write_control(
      console, "\x1b[" + std::to_string(text_code) + ";" + std::to_string(back_code) + "m");
}

bool platform_set_title(console_handle console, const std::string& title) {
  if (!platform_is_terminal(console)) return false;
  std::cout.flush();
  std::fflush(stdout);
  std::lock_guard<std::mutex> lock(output_mutex);
  program_title = title;
  notice_shown = false;
  std::string sequence = title_sequence(title);
  // Kept for the stop handler before it may need it (the title is set before it is guarded).
  if (sequence.size() < sizeof title_again) std::memcpy(title_again, sequence.c_str(), sequence.size() + 1);
  if (!title_pushed.exchange(true)) sequence = push_title + sequence;
  return write_all(console, sequence.data(), sequence.size());
}

void platform_window_size(console_handle console, int* rows, int* columns) {
  winsize size{};
  if (platform_is_terminal(console) && ::ioctl(console, TIOCGWINSZ, &size) == 0 &&
      size.ws_row > 0 && size.ws_col > 0) {
    *rows = size.ws_row;
    *columns = size.ws_col;
    return;
  }
  auto from_environment = [](const char* name, int fallback) {
    const char* value = std::getenv(name);
    if (!value) return fallback;
    char* end = nullptr;
    long number = std::strtol(value, &end, 10);
    return *value && !*end && number > 0 && number < 100000 ? static_cast<int>(number) : fallback;
  };
  *rows = from_environment("LINES", 24);
  *columns = from_environment("COLUMNS", 80);
}

std::uint32_t platform_output_code_page() { return 65001; }

bool platform_set_output_code_page(std::uint32_t code_page) { return code_page == 65001; }

int platform_char_columns(char32_t c) {
  if (c < 0x20 || c == 0x7f) return 0;
  if (c < 0x7f) return 1;
  // Character widths come from the UTF-8 tables of the C library, whatever the user's locale.
  static locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (!utf8) return 1;
  locale_t previous = ::uselocale(utf8);
  int width = ::wcwidth(static_cast<wchar_t>(c));
  ::uselocale(previous);
  return width < 0 ? 1 : width;
}

bool platform_keyboard_open() {
  std::lock_guard<std::mutex> lock(input_mutex);
  if (!open_tty()) return false;
  // In the background the modes wait until the program is continued in the foreground.
  if (keyboard_opens == 0) apply_key_modes();
  ++keyboard_opens;
  keyboard_wanted = true;
  return true;
}

void platform_keyboard_close() {
  std::lock_guard<std::mutex> lock(input_mutex);
  if (keyboard_opens > 0 && --keyboard_opens == 0) {
    keyboard_wanted = false;
    restore_modes();
  }
}

std::string platform_keyboard_read() {
  std::lock_guard<std::mutex> lock(input_mutex);
  if (keyboard_opens == 0 || !in_foreground(tty_fd)) return std::string();
  read_input(0);
  std::string keys;
  keys.swap(pending_input);
  return keys;
}

void platform_notice(const std::string& text) {
  console_handle console = platform_console();
  if (!platform_is_terminal(console)) return;
  std::lock_guard<std::mutex> lock(output_mutex);
  notice_shown = true;
  std::string sequence = title_sequence(text);
  write_all(console, sequence.data(), sequence.size());
}

void platform_clear_notice() {
  console_handle console = platform_console();
  if (!platform_is_terminal(console)) return;
  std::lock_guard<std::mutex> lock(output_mutex);
  if (!notice_shown) return;
  notice_shown = false;
  std::string sequence = title_sequence(program_title);
  write_all(console, sequence.data(), sequence.size());
}

void platform_restore_terminal() {
  {
    std::lock_guard<std::mutex> lock(input_mutex);
    keyboard_opens = 0;
    keyboard_wanted = false;
    restore_modes();
  }
  console_handle console = platform_console();
  platform_clear_notice();
  if (platform_write_control(console, "\x1b[0m\x1b[?25h")) cursor_hidden = false;
  if (title_pushed.exchange(false)) platform_write_control(console, pop_title);
}

void platform_guard_terminal() {
  {
    std::lock_guard<std::mutex> lock(input_mutex);
    open_tty();
  }
  guarded_console_is_terminal = platform_is_terminal(platform_console());
  // One handler at a time on a thread; interrupted reads and waits go on after a stop.
  auto guard = [](int signal_number, void (*handler)(int), int flags) {
    struct sigaction previous {};
    // A signal the parent set to be ignored (a background job) stays ignored.
    if (::sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
      return;
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = terminal_signals();
    action.sa_flags = flags;
    ::sigaction(signal_number, &action, nullptr);
  };
  for (int signal_number : {SIGINT, SIGTERM, SIGQUIT, SIGHUP})
    guard(signal_number, end_on_signal, SA_RESETHAND);
  guard(SIGTSTP, stop_on_signal, SA_RESTART);
  guard(SIGCONT, continue_on_signal, SA_RESTART);
}

int platform_continue_count() { return continues; }
