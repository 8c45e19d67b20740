// The operating-system layer. Everything the programs need from the system goes through
// these functions; the rest of the code holds no system calls and no #ifdef.
#pragma once
#include <string>
#include <vector>

// ---- Paths and files -------------------------------------------------------------------
extern const char path_separator;        // "/" here, "\\" on Windows
extern const char foreign_separator;     // the other slash, not allowed in a path
extern const bool drive_letter_paths;    // "C:\\" style roots

bool platform_exists(const std::string& path);
bool platform_remove(const std::string& path);
// Moves a file, copying then removing when the target is on another file system.
bool platform_rename(const std::string& from, const std::string& to);
std::string platform_exe_path();
std::string platform_current_directory();
bool platform_set_current_directory(const std::string& folder);
// Lexical absolute form: relative paths are taken from the current folder, "." and ".."
// are resolved without looking at the disk.
std::string platform_absolute_path(const std::string& path);
bool platform_make_directories(const std::string& folder);
// Makes an empty file at path unless something is there already; false when it was there
// or could not be made. Two processes can never both make the same file.
bool platform_create_new_file(const std::string& path);
// Only the owner may read and write the file.
bool platform_restrict_to_user(const std::string& path);
// The user's configuration folder ($XDG_CONFIG_HOME, else ~/.config); empty when unknown.
std::string platform_config_directory();

// ---- Processes -------------------------------------------------------------------------
enum class stderr_mode { inherit, discard, merge, file };

struct process_result__ {
  std::string output;  // standard output, when captured
  int status = -1;     // exit status; -1 when the program could not be started
};

// Runs argv[0] (looked up in PATH when it holds no "/") with the arguments, no shell.
// input is written to its standard input, which is closed afterwards.
process_result__ platform_run(const std::vector<std::string>& argv, stderr_mode err,
                              const std::string& err_file, const std::string& input, bool capture);
// Starts a detached program with its standard streams on /dev/null, in folder. Waits for
// it when wait is set. Its process id, or -1.
int platform_start_detached(const std::vector<std::string>& argv, const std::string& folder,
                            bool wait);

// ---- Standard input --------------------------------------------------------------------
// Whether standard input is a terminal, which echoes what is typed.
bool platform_input_is_terminal();
// Reads one line from standard input without showing it when standard input is a terminal
// (echo off while typing, restored afterwards). False at the end of input.
bool platform_read_hidden_line(std::string* line);

// ---- Data protection -------------------------------------------------------------------
// Seals bytes for the current user: authenticated encryption under a per-user key kept in a
// user-only file in the configuration folder, made on first use. False when no key can be had.
bool platform_protect(const std::string& plain, std::string* sealed);
// False when the bytes were not sealed by platform_protect under this user's key.
bool platform_unprotect(const std::string& sealed, std::string* plain);

// ---- Network ---------------------------------------------------------------------------
// True when a TCP connection to host:port opens within timeout_ms.
bool platform_tcp_connect(const std::string& host, int port, int timeout_ms);

// ---- Terminal --------------------------------------------------------------------------
// The console is standard output. When it is not a terminal nothing below writes a byte and
// reads answer "unknown", so output redirected to a file or a pipe holds no escape byte.
#include <cstdint>

using console_handle = int;  // standard output's descriptor here; a HANDLE on Windows

console_handle platform_console();
bool platform_is_terminal(console_handle console);
// Writes text mixed with control sequences (the VT dialect, which terminals here and the
// Windows console in virtual-terminal mode understand) in one piece, after whatever the
// standard streams hold. False when nothing was written.
bool platform_write_control(console_handle console, const std::string& bytes);
// Zero-based window row and column from the terminal's cursor report; false when the
// terminal does not answer within a short time.
bool platform_cursor_position(console_handle console, int* row, int* column);
bool platform_set_cursor_position(console_handle console, int row, int column);
bool platform_cursor_visible(console_handle console, bool visible);
// A console text attribute: low nibble text, high nibble background, bits blue 1, green 2,
// red 4, bright 8. 0x07 is the terminal's normal colour.
bool platform_text_attribute(console_handle console, std::uint16_t attribute);
bool platform_set_title(console_handle console, const std::string& title);
// Size of the window. When it cannot be asked (not a terminal): $LINES and $COLUMNS when
// they hold positive numbers, else 24 rows and 80 columns.
void platform_window_size(console_handle console, int* rows, int* columns);
// Terminals here always take UTF-8 (code page 65001): there is nothing to switch.
std::uint32_t platform_output_code_page();
bool platform_set_output_code_page(std::uint32_t code_page);
// Cells a character takes on the terminal: 0 (combining, control), 1, or 2 (wide).
int platform_char_columns(char32_t c);

// Keys from the controlling terminal. While the keyboard is open the terminal does not echo
// and hands over each key at once; Ctrl+C and the other signal keys keep working. Opens
// nest; the last close puts the input modes back.
bool platform_keyboard_open();
void platform_keyboard_close();
// The bytes of the keys pressed since the last read; empty when none. Never waits.
std::string platform_keyboard_read();

// A notice that stays out of the display: the terminal's title. Safe from any thread.
void platform_notice(const std::string& text);
// Puts back the title the program set last, when a notice replaced it.
void platform_clear_notice();

// The terminal as it was: input modes, cursor visible, normal colours, the program's title.
void platform_restore_terminal();
// On SIGINT, SIGTERM, SIGQUIT and SIGHUP the terminal is restored, then the process ends
// with that signal's usual status.
void platform_guard_terminal();
