// The console's input on Windows: lines typed at standard input read as characters (UTF-8 at
// the seam), a secret read without echo, and key presses read as the same bytes a terminal
// sends, so that the keys' code is one on both systems.
#include <windows.h>

#include <iostream>
#include <mutex>
#include <streambuf>

#include "os_keyboard_win32.h"
#include "os_terminal.h"
#include "os_utf16_win32.h"

namespace {

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// std::cin on a console: whole lines from ReadConsoleW as UTF-8, CR LF read as LF. A line
// that begins with Ctrl+Z is the end of input, as the console's own readers take it.
class console_input_buffer : public std::streambuf {
 public:
  explicit console_input_buffer(HANDLE console) : console_(console) {}

 protected:
  int_type underflow() override {
    if (ended_) return traits_type::eof();
    std::wstring line;
    wchar_t buffer[1024];
    DWORD n = 0;
    do {
      if (!ReadConsoleW(console_, buffer, 1024, &n, nullptr) || n == 0) break;
      line.append(buffer, n);
    } while (line.back() != L'\n');
    if (line.empty() || line[0] == 0x1a) {
      ended_ = true;
      return traits_type::eof();
    }
    if (line.size() >= 2 && line[line.size() - 2] == L'\r' && line.back() == L'\n') line.erase(line.size() - 2, 1);
    text_ = narrow(line);
    setg(&text_[0], &text_[0], &text_[0] + text_.size());
    return traits_type::to_int_type(text_[0]);
  }

 private:
  HANDLE console_;
  std::string text_;
  bool ended_ = false;
};

struct standard_input__ {
  standard_input__() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (is_console(input)) std::cin.rdbuf(new console_input_buffer(input));
  }
} standard_input;

// The hidden prompt's mode, put back should the process be ended while it waits.
std::mutex prompt_mutex;
HANDLE prompt_console = nullptr;
DWORD prompt_saved_mode = 0;

BOOL WINAPI restore_echo(DWORD) {
  if (prompt_console) SetConsoleMode(prompt_console, prompt_saved_mode);
  return FALSE;  // then the system's handler ends the process
}

// The keyboard: the console's input (CONIN$, whatever standard input is).
std::mutex keyboard_mutex;
HANDLE keyboard = nullptr;
int keyboard_opens = 0;
DWORD keyboard_saved_mode = 0;
wchar_t high_surrogate = 0;

void append_character(std::string& keys, wchar_t c, int times) {
  std::wstring one;
  if (c >= 0xD800 && c <= 0xDBFF) {
    high_surrogate = c;
    return;
  }
  if (c >= 0xDC00 && c <= 0xDFFF && high_surrogate) one += high_surrogate;
  high_surrogate = 0;
  one += c;
  std::string bytes = narrow(one);
  for (int i = 0; i < times; ++i) keys += bytes;
}

// A pressed key as the bytes an xterm-like terminal sends for it: a character as UTF-8 (CTRL
// + a letter is its control byte), END and CTRL + END as their escape sequences.
void translate(const KEY_EVENT_RECORD& key, std::string& keys) {
  if (!key.bKeyDown) return;
  int times = key.wRepeatCount > 0 ? key.wRepeatCount : 1;
  bool ctrl = key.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED);
  if (key.wVirtualKeyCode == VK_END) {
    for (int i = 0; i < times; ++i) keys += ctrl ? "\x1b[1;5F" : "\x1b[F";
  } else if (key.uChar.UnicodeChar != 0) {
    append_character(keys, key.uChar.UnicodeChar, times);
  }
}

}  // namespace

bool platform_input_is_terminal() { return is_console(GetStdHandle(STD_INPUT_HANDLE)); }

bool platform_read_hidden_line(std::string* line) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  bool console = is_console(input) && GetConsoleMode(input, &mode);
  if (console) {
    std::lock_guard<std::mutex> hold(prompt_mutex);
    prompt_console = input;
    prompt_saved_mode = mode;
    SetConsoleCtrlHandler(restore_echo, TRUE);
    SetConsoleMode(input, (mode & ~ENABLE_ECHO_INPUT) | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT);
  }
  bool ok = static_cast<bool>(std::getline(std::cin, *line));
  if (console) {
    std::lock_guard<std::mutex> hold(prompt_mutex);
    SetConsoleMode(input, mode);
    SetConsoleCtrlHandler(restore_echo, FALSE);
    prompt_console = nullptr;
    // The Enter still moves to the next line.
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    if (is_console(output)) WriteConsoleW(output, L"\r\n", 2, &written, nullptr);
  }
  if (ok && !line->empty() && line->back() == '\r') line->pop_back();
  return ok;
}

bool platform_keyboard_open() {
  std::lock_guard<std::mutex> hold(keyboard_mutex);
  if (!keyboard) {
    HANDLE opened = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return false;
    keyboard = opened;
  }
  if (keyboard_opens == 0) {
    if (!GetConsoleMode(keyboard, &keyboard_saved_mode)) return false;
    // Keys one by one and unshown; Ctrl+C still reaches the control handlers.
    SetConsoleMode(keyboard, (keyboard_saved_mode & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) | ENABLE_PROCESSED_INPUT);
  }
  ++keyboard_opens;
  return true;
}

void platform_keyboard_close() {
  std::lock_guard<std::mutex> hold(keyboard_mutex);
  if (keyboard_opens > 0 && --keyboard_opens == 0) SetConsoleMode(keyboard, keyboard_saved_mode);
}

std::string platform_keyboard_read() {
  std::lock_guard<std::mutex> hold(keyboard_mutex);
  std::string keys;
  if (keyboard_opens == 0) return keys;
  // Waiting on the console (for no time) is what makes it look at what was typed.
  while (WaitForSingleObject(keyboard, 0) == WAIT_OBJECT_0) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(keyboard, &waiting) || waiting == 0) break;
    INPUT_RECORD records[64];
    DWORD got = 0;
    if (!ReadConsoleInputW(keyboard, records, waiting < 64 ? waiting : 64, &got) || got == 0) break;
    for (DWORD i = 0; i < got; ++i)
      if (records[i].EventType == KEY_EVENT) translate(records[i].Event.KeyEvent, keys);
  }
  return keys;
}

void put_keyboard_back() {
  std::lock_guard<std::mutex> hold(keyboard_mutex);
  if (keyboard_opens > 0) SetConsoleMode(keyboard, keyboard_saved_mode);
  keyboard_opens = 0;
}
