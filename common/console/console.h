// The console: standard output as a terminal. Positions are zero-based rows of the window
// and columns. Text goes through std::cout; cursor moves, erasing and colours are control
// sequences written after the stream is flushed, so the two never cross. When standard
// output is not a terminal every function here is silent: reads give row 0, column 0 and
// nothing but plain text reaches the output.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "os_terminal.h"

extern const console_handle hstdout;

// Keeps the console's output code page; the progress display switches to UTF-8 meanwhile.
class codepage__ {
 public:
  std::uint32_t saved;
  codepage__();
  void unicode();
  void restore();
};

// Colour attributes the system uses.
constexpr std::uint16_t notice_color = 0xB0;  // black on light aqua
constexpr std::uint16_t normal_color = 0x07;

bool console_is_terminal();
// set 0: stores the cursor's position and returns true. Otherwise moves the cursor there
// and returns whether it moved.
bool current_console_cursor(int& row, int& column, int set);
void console_cursor(bool visible);
void setConsoleColor(std::uint16_t attribute);
void set_console_title(const std::string& text);
// which 0: rows of the window; otherwise its columns.
int get_console_rc(int which);

// Escape words: "up", "b", "el" (erase the line), "els" (erase it, back to column 0),
// "sl" (back to column 0). Other words write nothing.
void console_pointer_code(const std::string& word);

// One command of a console_pointer text. Numbers are decimal digits only; a command whose
// number is not valid does nothing.
struct console_command__ {
  std::string word;
  int first = 0;
  int second = 0;
  bool valid = true;
};
// Every pair of blanks becomes one blank (one pass), then the text is read word by word;
// "ml", "mr", "mu", "md", "etl", "etls" take one number, "sp" two (the second only read
// when the first is valid).
std::vector<console_command__> console_commands(const std::string& text);
// Runs the commands: ml/mr/mu/md n (move left, right, up, down), sp row column, st (top
// left), cl (erase every line up to row 0), etl n / etls n (erase_console_line up to row n,
// etls then back to column 0), ess (cl st); any other word goes to console_pointer_code.
void console_pointer(const std::string& commands, int protected_row);
// Erases whole lines from the cursor's row up to top_row, except protected_row; the cursor
// ends on top_row in its column. Nothing when the cursor is above top_row.
void erase_console_line(int top_row, int protected_row);
// Clears from (row, column) down to the cursor's line, except protected_row; text left of
// column on row stays; the cursor ends at (row, column).
void erase_console(int row, int column, int protected_row);

// The gap text added (pad_left 0: appended, else prepended) as many times as the text falls
// short of width.
std::string add_gaps(const std::string& text, int width, int pad_left, const std::string& gap);
std::string fill_gap(const std::string& text, int width);
// Character cells between two positions on a console width columns wide.
int no_console_gaps(int row1, int column1, int row2, int column2, int width);

// Text and control sequences written to a terminal in one piece; false (nothing written)
// when standard output is not one.
bool write_console(const std::string& bytes);
// Control sequences for the display's relative moves.
std::string cursor_up_to_column(int rows, int column);  // rows up, then to column
std::string erase_below();                              // from the cursor to the screen's end

// Leaves the terminal as it was found: input modes, cursor shown, normal colours. For the
// exit handler; safe to call more than once.
void restore_console();
// Restores the terminal on Ctrl+C, SIGTERM and the like, then ends with the signal's
// usual status. Call once at start.
void guard_console();
