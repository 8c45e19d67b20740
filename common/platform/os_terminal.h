// The terminal: standard input read as a terminal, the console (standard output), the
// keyboard and notices. When standard output is not a terminal, or is one without terminal
// capabilities (TERM unset, empty or "dumb"), nothing below writes a byte to it and reads
// answer "unknown", so output redirected to a file or a pipe holds no escape byte. On Windows
// the console is the terminal: the standard streams write UTF-8 to it as characters and read
// it as UTF-8, keys come from its input (CONIN$) as the bytes a terminal sends for them, and
// Ctrl+C or a closed window put it back before the end.
#pragma once
#include <cstdint>
#include <string>

// ---- Standard input --------------------------------------------------------------------
// Whether standard input is a terminal, which echoes what is typed.
bool platform_input_is_terminal();
// Reads one line from standard input without showing it when standard input is a terminal
// (echo off while typing, restored afterwards). False at the end of input.
bool platform_read_hidden_line(std::string* line);

// ---- Console ---------------------------------------------------------------------------
#ifdef _WIN32
using console_handle = std::intptr_t;  // standard output's HANDLE, as its value
#else
using console_handle = int;  // standard output's descriptor
#endif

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
// The terminal's own title comes back at the end: a POSIX terminal's is pushed on its title
// stack by the first title set, and popped by the restoring below and at every end or stop on
// a signal; a Windows console's is read when the terminal is guarded, and set again then.
bool platform_set_title(console_handle console, const std::string& title);
// Size of the window. When it cannot be asked (not a terminal): $LINES and $COLUMNS when
// they hold positive numbers, else 24 rows and 80 columns.
void platform_window_size(console_handle console, int* rows, int* columns);
// Terminals here always take UTF-8 (code page 65001): there is nothing to switch.
std::uint32_t platform_output_code_page();
bool platform_set_output_code_page(std::uint32_t code_page);
// Cells a character takes on the terminal: 0 (combining, control), 1, or 2 (wide).
int platform_char_columns(char32_t c);

// ---- Keyboard --------------------------------------------------------------------------
// Keys from the controlling terminal. While the keyboard is open the terminal does not echo
// and hands over each key at once; Ctrl+C and the other signal keys keep working. Opens
// nest; the last close puts the input modes back. False when there is no terminal.
bool platform_keyboard_open();
void platform_keyboard_close();
// The bytes of the keys pressed since the last read; empty when none, and while the program
// runs in the background. Never waits.
std::string platform_keyboard_read();

// ---- Notices and restoring -------------------------------------------------------------
// A notice that stays out of the display: the terminal's title. Safe from any thread.
void platform_notice(const std::string& text);
// Puts back the title the program set last, when a notice replaced it.
void platform_clear_notice();

// The terminal as it was: input modes, cursor visible, normal colours, its own title.
void platform_restore_terminal();
// On SIGINT, SIGTERM, SIGQUIT and SIGHUP the terminal is restored, then the process ends
// with that signal's usual status. On Ctrl+Z (SIGTSTP) it is restored before the process
// stops; when the process is continued in the foreground the open keyboard's modes and a
// hidden cursor come back.
void platform_guard_terminal();
// How many times the process was continued after a stop (guarded terminals only). The shell
// may have written to the screen meanwhile: a display drawn before is no longer where the
// cursor left it.
int platform_continue_count();
