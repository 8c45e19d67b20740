// The Windows console: UTF-8 text from the standard streams written as characters, control
// sequences in virtual-terminal mode, the console API for the cursor, colours and title, and
// putting the console back at every end, a Ctrl+C or a closed window included.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>

#include "os_keyboard_win32.h"
#include "os_terminal.h"
#include "os_title_text.h"
#include "os_utf16_win32.h"

namespace {

std::mutex output_mutex;  // whole writes never interleave with another thread's title
std::string program_title;
bool notice_shown = false;

HANDLE handle_of(console_handle console) { return reinterpret_cast<HANDLE>(console); }

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// Writes UTF-8 as characters: the console would otherwise read the bytes in its code page
// (and the C runtime may hand them over one at a time, splitting a character).
bool write_utf8(HANDLE console, const std::string& bytes) {
  std::wstring wide = widen(bytes);
  for (std::size_t done = 0; done < wide.size();) {
    DWORD written = 0;
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
    if (!WriteConsoleW(console, wide.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

// The length of bytes without an unfinished UTF-8 sequence at its end.
std::size_t complete_utf8(const std::string& bytes) {
  std::size_t end = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    unsigned char c = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (length > back) end = bytes.size() - back;
    break;
  }
  return end;
}

// std::cout and std::cerr on a console: line by line (as a terminal's standard output is),
// a character never split between two writes.
class console_buffer : public std::streambuf {
 public:
  explicit console_buffer(HANDLE console) : console_(console) {}

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) {
      pending_ += static_cast<char>(c);
      if (c == '\n') sync();
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    if (pending_.find('\n') != std::string::npos) sync();
    return n;
  }
  int sync() override {
    std::lock_guard<std::mutex> lock(output_mutex);
    std::size_t end = complete_utf8(pending_);
    bool ok = write_utf8(console_, pending_.substr(0, end));
    pending_.erase(0, end);
    return ok ? 0 : -1;
  }

 private:
  HANDLE console_;
  std::string pending_;
};

// The console as it was before the program changed it.
struct saved_console__ {
  bool taken = false;
  UINT output_code_page = 0;
  UINT input_code_page = 0;
  DWORD output_mode = 0;
  WORD attributes = 0x07;
  CONSOLE_CURSOR_INFO cursor{};
  std::wstring title;  // the console's own, put back at the end; empty when none could be read
};
saved_console__ saved;
std::atomic<bool> guarded{false};

void remember_console(HANDLE console) {
  if (saved.taken || !is_console(console)) return;
  saved.taken = true;
  saved.output_code_page = GetConsoleOutputCP();
  saved.input_code_page = GetConsoleCP();
  GetConsoleMode(console, &saved.output_mode);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(console, &info)) saved.attributes = info.wAttributes;
  GetConsoleCursorInfo(console, &saved.cursor);
  wchar_t title[1024];
  DWORD length = GetConsoleTitleW(title, 1024);
  if (length > 0 && length < 1024) saved.title.assign(title, length);
}

// From the start: the streams take UTF-8 and write LF as it stands (the C runtime would
// otherwise make CR LF of it in a redirected output, and convert the bytes on a console).
struct standard_streams__ {
  console_buffer* out = nullptr;
  console_buffer* err = nullptr;
  standard_streams__() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (is_console(output)) std::cout.rdbuf(out = new console_buffer(output));
    if (is_console(error)) std::cerr.rdbuf(err = new console_buffer(error));
  }
} standard_streams;

void flush_streams() {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(stdout);
}

std::wstring clean_title(const std::string& title) { return widen(title_text(title)); }

void put_console_back(HANDLE console) {
  if (!saved.taken) return;
  CONSOLE_CURSOR_INFO cursor = saved.cursor;
  cursor.bVisible = TRUE;
  SetConsoleCursorInfo(console, &cursor);
  SetConsoleTextAttribute(console, saved.attributes);
  SetConsoleMode(console, saved.output_mode);
  SetConsoleOutputCP(saved.output_code_page);
  SetConsoleCP(saved.input_code_page);
  if (!saved.title.empty()) SetConsoleTitleW(saved.title.c_str());
}

// Ctrl+C, Ctrl+Break, a closed window: the console back as it was, then the system's own
// handler ends the process with its usual status.
BOOL WINAPI on_end_request(DWORD) {
  put_keyboard_back();
  HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  // A notice's title goes; the console's own comes back, when it was read.
  if (!program_title.empty()) SetConsoleTitleW(clean_title(program_title).c_str());
  put_console_back(console);
  return FALSE;
}

}  // namespace

console_handle platform_console() { return reinterpret_cast<console_handle>(GetStdHandle(STD_OUTPUT_HANDLE)); }

bool platform_is_terminal(console_handle console) { return is_console(handle_of(console)); }

bool platform_write_control(console_handle console, const std::string& bytes) {
  HANDLE h = handle_of(console);
  if (bytes.empty() || !is_console(h)) return false;
  flush_streams();
  std::lock_guard<std::mutex> lock(output_mutex);
  DWORD mode = 0;
  if (GetConsoleMode(h, &mode) && !(mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    remember_console(h);
    SetConsoleMode(h, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
  return write_utf8(h, bytes);
}

bool platform_cursor_position(console_handle console, int* row, int* column) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(handle_of(console), &info)) return false;
  *row = info.dwCursorPosition.Y - info.srWindow.Top;
  *column = info.dwCursorPosition.X;
  return true;
}

bool platform_set_cursor_position(console_handle console, int row, int column) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (row < 0 || column < 0 || !GetConsoleScreenBufferInfo(handle_of(console), &info)) return false;
  flush_streams();
  COORD to{static_cast<SHORT>(column), static_cast<SHORT>(row + info.srWindow.Top)};
  return SetConsoleCursorPosition(handle_of(console), to);
}

bool platform_cursor_visible(console_handle console, bool visible) {
  CONSOLE_CURSOR_INFO cursor{};
  if (!GetConsoleCursorInfo(handle_of(console), &cursor)) return false;
  remember_console(handle_of(console));
  flush_streams();
  cursor.bVisible = visible ? TRUE : FALSE;
  return SetConsoleCursorInfo(handle_of(console), &cursor);
}

bool platform_text_attribute(console_handle console, std::uint16_t attribute) {
  if (!is_console(handle_of(console))) return false;
  remember_console(handle_of(console));
  flush_streams();
  // 0x07 is the normal colour: the console's own, whatever the user chose.
  return SetConsoleTextAttribute(handle_of(console), attribute == 0x07 ? saved.attributes : attribute);
}

bool platform_set_title(console_handle console, const std::string& title) {
  if (!is_console(handle_of(console))) return false;
  std::lock_guard<std::mutex> lock(output_mutex);
  program_title = title;
  notice_shown = false;
  return SetConsoleTitleW(clean_title(title).c_str());
}

void platform_window_size(console_handle console, int* rows, int* columns) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(handle_of(console), &info)) {
    *rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    *columns = info.srWindow.Right - info.srWindow.Left + 1;
    return;
  }
  auto from_environment = [](const char* name, int fallback) {
    const char* value = std::getenv(name);
    char* end = nullptr;
    long number = value ? std::strtol(value, &end, 10) : 0;
    return value && *value && !*end && number > 0 && number < 100000 ? static_cast<int>(number) : fallback;
  };
  *rows = from_environment("LINES", 24);
  *columns = from_environment("COLUMNS", 80);
}

std::uint32_t platform_output_code_page() { return GetConsoleOutputCP(); }

bool platform_set_output_code_page(std::uint32_t code_page) {
  remember_console(GetStdHandle(STD_OUTPUT_HANDLE));
  return SetConsoleOutputCP(code_page);
}

void platform_notice(const std::string& text) {
  if (!is_console(GetStdHandle(STD_OUTPUT_HANDLE))) return;
  std::lock_guard<std::mutex> lock(output_mutex);
  notice_shown = true;
  SetConsoleTitleW(clean_title(text).c_str());
}

void platform_clear_notice() {
  if (!is_console(GetStdHandle(STD_OUTPUT_HANDLE))) return;
  std::lock_guard<std::mutex> lock(output_mutex);
  if (!notice_shown) return;
  notice_shown = false;
  SetConsoleTitleW(clean_title(program_title).c_str());
}

void platform_restore_terminal() {
  put_keyboard_back();
  platform_clear_notice();
  HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!is_console(console)) return;
  flush_streams();
  std::lock_guard<std::mutex> lock(output_mutex);
  put_console_back(console);
}

// The console speaks UTF-8 and the control sequences from here on; how it was comes back at
// the end (platform_restore_terminal) or on Ctrl+C, Ctrl+Break and a closed window.
void platform_guard_terminal() {
  HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  if (is_console(console)) {
    remember_console(console);
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
    SetConsoleMode(console, saved.output_mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
  if (!guarded.exchange(true)) SetConsoleCtrlHandler(on_end_request, TRUE);
}

// No job control on Windows: a program is never stopped and continued.
int platform_continue_count() { return 0; }
