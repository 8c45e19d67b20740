/*
 * Measures, cuts and wraps UTF-8 text by terminal cells instead of bytes. Each measuring function
 * walks the text with next_char, which decodes one character and moves the position on, and adds
 * the character's width from cells. Tabs and line feeds are handled by the callers, as their
 * effect depends on the column reached.
 */
#include "screen_width.h"

#include <algorithm>

#include "os_terminal.h"

namespace {

constexpr int tab_width = 8;

// Decodes the character at text[at] and advances at past it; a broken sequence is one cell.
char32_t next_char(const std::string& text, std::size_t& at) {
  unsigned char lead = static_cast<unsigned char>(text[at++]);
  int extra = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : 0;
  char32_t c = extra == 3   ? lead & 0x07
               : extra == 2 ? lead & 0x0f
               : extra == 1 ? lead & 0x1f
                            : lead;
  for (; extra > 0; --extra) {
    // The byte that breaks the sequence is not consumed; it is read next as a character of its
    // own.
    if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xc0) != 0x80) return 0xfffd;
    c = c << 6 | (static_cast<unsigned char>(text[at++]) & 0x3f);
  }
  return c;
}

int cells(char32_t c) { return c == 0xfffd ? 1 : platform_char_columns(c); }

}  // namespace

int text_columns(const std::string& text) {
  int column = 0;
  for (std::size_t at = 0; at < text.size();) {
    char32_t c = next_char(text, at);
    column = c == '\t' ? (column / tab_width + 1) * tab_width : column + cells(c);
  }
  return column;
}

text_extent__ text_extent(const std::string& text, int width) {
  // Without a usable width nothing can wrap, so the text counts as one row.
  if (width <= 0) return {1, 0};
  int rows = 1;
  int column = 0;  // equal to width while the terminal waits to wrap
  for (std::size_t at = 0; at < text.size();) {
    char32_t c = next_char(text, at);
    if (c == '\n') {
      ++rows;
      column = 0;
    } else if (c == '\t') {
      // A tab stops at the last column; it never wraps.
      if (column < width) column = std::min((column / tab_width + 1) * tab_width, width - 1);
    } else {
      int n = cells(c);
      if (n == 0) continue;
      // Tested before the character is added: at width 80, 80 narrow characters end at row 1,
      // column 80, and the next one starts row 2. A wide character at column 79 moves down whole.
      if (column + n > width) {
        ++rows;
        column = 0;
      }
      column += n;
    }
  }
  return {rows, column};
}

std::string cut_to_columns(const std::string& text, int columns) {
  int column = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t start = at;
    char32_t c = next_char(text, at);
    column = c == '\t' ? (column / tab_width + 1) * tab_width : column + cells(c);
    // Cuts before the character that goes over, so no UTF-8 sequence is split and a wide character
    // that fits only by half is dropped.
    if (column > columns) return text.substr(0, start);
  }
  return text;
}

std::vector<std::string> wrap_words(const std::string& text, int columns) {
  std::vector<std::string> lines;
  std::string line;
  // The position goes one past the last blank or the end of the text, so the last word is still
  // taken and the loop then stops. Repeated blanks give empty words, which are skipped.
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t blank = std::min(text.find(' ', at), text.size());
    std::string word = cut_to_columns(text.substr(at, blank - at), columns);
    at = blank + 1;
    if (word.empty()) continue;
    if (!line.empty() && text_columns(line + " " + word) > columns) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}
