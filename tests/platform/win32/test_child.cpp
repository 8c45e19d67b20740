// What the Windows tests start: a program that does one thing, named by its first argument,
// and reports on standard output.
//   args ...          each argument as main has it once made UTF-8, one hex line each
//   echo              standard input back on standard output
//   streams           "out" on standard output, "err" on standard error
//   exit N            ends with status N
//   cwd               the folder it runs in
//   output-line TEXT  TEXT as one line on standard output, written past the C runtime
//   env NAME          the variable's value, or "<unset>"
//   hide SECRET       blanks the secret, then shows the command line as the system keeps it
//   pipes             a line from descriptor 3, answered on descriptor 4 as "got: LINE" (and
//                     the value of PIPE_NOTE when set)
//   sleep MS          waits, then ends
//   orphan            starts "sleep 60000" detached, says its id and ends at once
//   job-parent        joins a job of its own, starts "sleep 60000", says its id, waits
//   hold-stop         holds the stop requests: "stopped" when one comes within 20 s
//   start-watcher F   starts "watch-parent F" detached, says its own id, ends after 1 s
//   watch-parent F    writes its parent's id to F, then "then 0" once that reads 0
//   console           the console in a terminal (console_in_tmux.sh)
//   open ADDRESS      opens the address in the user's browser (platform_open_address)
//   stand-in-browser F ADDRESS ...
//                     what the tests register as the browser: writes its id and each argument
//                     after F (in hex) to F, then waits 60 s
#include <windows.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "hex_text.h"
#include "os_files.h"
#include "os_process.h"
#include "os_terminal.h"
#include "os_utf16_win32.h"

namespace {

void say(const std::string& line) { std::cout << line << "\n" << std::flush; }

int console_mode() {
  platform_guard_terminal();
  console_handle console = platform_console();
  say(std::string("terminal ") + (platform_is_terminal(console) ? "yes" : "no"));
  platform_set_title(console, "tunebridge \xC3\xA9 title");
  say("caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xE2\x96\x88\xE2\x96\x91 text");
  platform_text_attribute(console, 0xB0);
  std::cout << "   Paused...  " << std::flush;
  platform_text_attribute(console, 0x07);
  say("");
  platform_write_control(console, "erase me\x1b[2K\rkept line\n");
  int row = -1, column = -1;
  std::cout << "abc" << std::flush;
  platform_cursor_position(console, &row, &column);
  say(" cursor " + std::to_string(row) + "," + std::to_string(column));
  std::cout << "secret: " << std::flush;
  std::string secret;
  platform_read_hidden_line(&secret);
  say("secret " + hex(secret));
  std::string line;
  std::cout << "line: " << std::flush;
  std::getline(std::cin, line);
  say("line " + hex(line));
  platform_keyboard_open();
  say("keys ready");
  std::string keys;
  for (int i = 0; i < 100 && keys.find('q') == std::string::npos; ++i) {
    keys += platform_keyboard_read();
    Sleep(50);
  }
  platform_keyboard_close();
  say("keys " + hex(keys));
  platform_restore_terminal();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  platform_copy_main(argc, argv, {});
  platform_utf8_arguments(argc, argv);
  const int count = argc;
  std::string mode = count > 1 ? argv[1] : "";
  if (mode == "args") {
    for (int i = 2; i < count; ++i) say(hex(argv[i]));
  } else if (mode == "echo") {
    char buffer[4096];
    DWORD n = 0, written = 0;
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE), out = GetStdHandle(STD_OUTPUT_HANDLE);
    while (ReadFile(in, buffer, sizeof buffer, &n, nullptr) && n > 0) WriteFile(out, buffer, n, &written, nullptr);
  } else if (mode == "streams") {
    std::fputs("out", stdout);
    std::fflush(stdout);
    std::fputs("err", stderr);
  } else if (mode == "exit" && count > 2) {
    return std::atoi(argv[2]);
  } else if (mode == "output-line" && count > 2) {
    return platform_write_output_line(argv[2]) ? 0 : 1;
  } else if (mode == "cwd") {
    say(platform_current_directory());
  } else if (mode == "env" && count > 2) {
    const char* value = std::getenv(argv[2]);
    say(value ? value : "<unset>");
  } else if (mode == "hide" && count > 2) {
    platform_hide_argument(argv[2]);
    say(narrow(std::wstring(GetCommandLineW())));
    say(GetCommandLineA());
  } else if (mode == "pipes") {
    std::string line;
    char c = 0;
    while (_read(3, &c, 1) == 1 && c != '\n') line += c;
    const char* note = std::getenv("PIPE_NOTE");
    std::string answer = "got: " + line + (note ? std::string(" ") + note : std::string()) + "\n";
    _write(4, answer.data(), static_cast<unsigned>(answer.size()));
  } else if (mode == "sleep" && count > 2) {
    Sleep(static_cast<DWORD>(std::atoi(argv[2])));
  } else if (mode == "orphan") {
    say(std::to_string(platform_start_detached({platform_exe_path(), "sleep", "60000"}, "", false)));
  } else if (mode == "job-parent") {
    if (!platform_adopt_orphans()) return 2;
    say(std::to_string(platform_start_detached({platform_exe_path(), "sleep", "60000"}, "", false)));
    Sleep(60000);
  } else if (mode == "hold-stop") {
    platform_hold_stop_signals();
    say("ready");
    say(platform_wait_stop_signal(20000) ? "stopped" : "timeout");
  } else if (mode == "start-watcher" && count > 2) {
    platform_start_detached({platform_exe_path(), "watch-parent", argv[2]}, "", false);
    say(std::to_string(platform_process_id()));
    Sleep(1000);
  } else if (mode == "watch-parent" && count > 2) {
    std::string report = "first " + std::to_string(platform_parent_process_id()) + "\n";
    for (int i = 0; i < 200 && platform_parent_process_id() != 0; ++i) Sleep(50);
    if (platform_parent_process_id() == 0) report += "then 0\n";
    platform_replace_file(argv[2], report);
  } else if (mode == "console") {
    return console_mode();
  } else if (mode == "open" && count > 2) {
    return platform_open_address(argv[2]) ? 0 : 1;
  } else if (mode == "stand-in-browser" && count > 2) {
    std::string record = std::to_string(platform_process_id()) + "\n";
    for (int i = 3; i < count; ++i) record += hex(argv[i]) + "\n";
    platform_replace_file(argv[2], record);
    Sleep(60000);
  } else {
    return 64;
  }
  return 0;
}
