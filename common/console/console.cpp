/*
 * Turns requests to move, erase and colour into terminal control sequences and passes them to the
 * platform layer through one shared handle. console_pointer parses a small word language into
 * commands, then writes a sequence for each or calls the erase functions. Those read the cursor
 * once and join all their moves into one string for a single write.
 */
#include "console.h"

#include <cstdlib>
#include <iostream>

#include "text.h"

const console_handle hstdout = platform_console();

// The page is captured here, so construct the object before the first switch to UTF-8; otherwise
// restore would bring back 65001.
codepage__::codepage__() : saved(platform_output_code_page()) {}

void codepage__::unicode() { platform_set_output_code_page(65001); }

void codepage__::restore() { platform_set_output_code_page(saved); }

bool console_is_terminal() { return platform_is_terminal(hstdout); }

bool current_console_cursor(int& row, int& column, int set) {
  if (set != 0) return platform_set_cursor_position(hstdout, row, column);
  // A failed read still returns true and gives 0, 0, so callers cannot tell it from the top left
  // corner.
  if (!platform_cursor_position(hstdout, &row, &column)) row = column = 0;
  return true;
}

void console_cursor(bool visible) { platform_cursor_visible(hstdout, visible); }

void setConsoleColor(std::uint16_t attribute) { platform_text_attribute(hstdout, attribute); }

void set_console_title(const std::string& text) { platform_set_title(hstdout, text); }

int get_console_rc(int which) {
  int rows = 0;
  int columns = 0;
  platform_window_size(hstdout, &rows, &columns);
  return which == 0 ? rows : columns;
}

namespace {

std::string escape_sequence(const std::string& word) {
  if (word == "up") return "\x1b[A";
  if (word == "b") return "\b";
  if (word == "el") return "\x1b[2K";
  if (word == "els") return "\x1b[2K\r";
  if (word == "sl") return "\r";
  return std::string();
}

// Zero or less must give no sequence at all, because terminals treat a count of 0 as 1 and would
// still move.
std::string move_sequence(int n, char direction) {
  return n > 0 ? "\x1b[" + std::to_string(n) + direction : std::string();
}

std::string position_sequence(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

// Must agree with the branches of console_pointer: a word missing here would have its number read
// as the next command.
int number_count(const std::string& word) {
  if (word == "sp") return 2;
  for (const char* one : {"ml", "mr", "mu", "md", "etl", "etls"})
    if (word == one) return 1;
  return 0;
}

}  // namespace

void console_pointer_code(const std::string& word) { write_console(escape_sequence(word)); }

std::vector<console_command__> console_commands(const std::string& text) {
  std::string joined = replace_string_all(text, "  ", " ", 0);
  std::vector<std::string> words;
  for (std::size_t start = 0;;) {
    std::size_t blank = joined.find(' ', start);
    words.push_back(joined.substr(start, blank == std::string::npos ? blank : blank - start));
    if (blank == std::string::npos) break;
    start = blank + 1;
  }
  std::vector<console_command__> commands;
  for (std::size_t i = 0; i < words.size(); ++i) {
    console_command__ command;
    command.word = words[i];
    int numbers = number_count(command.word);
    // The number's word is consumed even when it is not valid, so "ml x up" skips x and still runs
    // up.
    if (numbers > 0) command.valid = i + 1 < words.size() && s2i(words[++i], &command.first);
    // After a bad first number the second stays unread: "sp x 5" leaves 5 as a command of its own,
    // which writes nothing.
    if (numbers > 1 && command.valid)
      command.valid = i + 1 < words.size() && s2i(words[++i], &command.second);
    commands.push_back(command);
  }
  return commands;
}

void console_pointer(const std::string& commands, int protected_row) {
  if (commands.empty()) return;
  for (const console_command__& c : console_commands(commands)) {
    if (!c.valid) continue;
    if (c.word == "ml") {
      write_console(move_sequence(c.first, 'D'));
    } else if (c.word == "mr") {
      write_console(move_sequence(c.first, 'C'));
    } else if (c.word == "mu") {
      write_console(move_sequence(c.first, 'A'));
    } else if (c.word == "md") {
      write_console(move_sequence(c.first, 'B'));
    } else if (c.word == "sp") {
      write_console(position_sequence(c.first, c.second));
    } else if (c.word == "st") {
      write_console(position_sequence(0, 0));
    } else if (c.word == "cl") {
      // Row -1 matches no row, so cl erases the protected row too.
      erase_console_line(0, -1);
    } else if (c.word == "etl" || c.word == "etls") {
      erase_console_line(c.first, protected_row);
      if (c.word == "etls") console_pointer_code("sl");
    } else if (c.word == "ess") {
      // The erasing has to come first: it works upwards from the cursor's row, and after st only
      // row 0 would be left to erase.
      console_pointer("cl st", protected_row);
    } else {
      console_pointer_code(c.word);
    }
  }
}

void erase_console_line(int top_row, int protected_row) {
  if (top_row < 0 || !console_is_terminal()) return;
  int row = 0;
  int column = 0;
  current_console_cursor(row, column, 0);
  std::string sequence;
  // From row 5 with top_row 3 this visits 5, 4 and 3. A protected row still gets its move, so the
  // cursor ends on top_row even when that row is the protected one.
  for (int r = row; r >= top_row; --r) {
    sequence += position_sequence(r, column);
    if (r != protected_row) sequence += escape_sequence("el");
  }
  write_console(sequence);
}

void erase_console(int row, int column, int protected_row) {
  if (row < 0 || column < 0 || !console_is_terminal()) return;
  int cursor_row = 0;
  int cursor_column = 0;
  current_console_cursor(cursor_row, cursor_column, 0);
  std::string sequence;
  for (int r = cursor_row; r > row; --r) {
    sequence += position_sequence(r, cursor_column);
    if (r != protected_row) sequence += escape_sequence("el");
  }
  // At width 80 and column 10 this is 70 blanks. They can run to the edge of the window, hence the
  // second move back. A column past the edge gives a negative number, which must not reach the
  // string's size.
  int blanks = get_console_rc(1) - column;
  sequence += position_sequence(row, column) + std::string(blanks > 0 ? blanks : 0, ' ') +
              position_sequence(row, column);
  write_console(sequence);
}

// Length is counted in bytes, not in cells shown. "ab" at width 5 gets three gaps, whatever the
// length of gap.
std::string add_gaps(const std::string& text, int width, int pad_left, const std::string& gap) {
  if (width <= 0 || text.size() >= static_cast<std::size_t>(width)) return text;
  std::string gaps;
  for (std::size_t n = static_cast<std::size_t>(width) - text.size(); n > 0; --n) gaps += gap;
  return pad_left != 0 ? gaps + text : text + gaps;
}

std::string fill_gap(const std::string& text, int width) { return add_gaps(text, width, 0, " "); }

int no_console_gaps(int row1, int column1, int row2, int column2, int width) {
  if (width == 0 || (row1 == row2 && column1 == column2)) return 0;
  return std::abs(row1 - row2) * width + std::abs(column1 - column2);
}

bool write_console(const std::string& bytes) { return platform_write_control(hstdout, bytes); }

// The carriage return makes the move right count from column 0, so column is absolute while rows
// is relative.
std::string cursor_up_to_column(int rows, int column) {
  return "\r" + move_sequence(rows, 'A') + move_sequence(column, 'C');
}

std::string erase_below() { return "\x1b[J"; }

void restore_console() { platform_restore_terminal(); }

void guard_console() { platform_guard_terminal(); }
