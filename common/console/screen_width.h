// How much room a text takes on the terminal. Texts are UTF-8; a tab moves to the next
// multiple of eight columns, a line feed starts a new row; a wide character takes two cells.
#pragma once
#include <string>
#include <vector>

// Columns of the text written on one row from column 0, with no edge.
int text_columns(const std::string& text);
// Where a text ends when written from column 0 of a window width columns wide, where the
// terminal wraps at the edge: the rows it covers and the cursor's column on the last one.
// A text that exactly fills its last row covers no more rows; its end column is then width.
struct text_extent__ {
  int rows;
  int end_column;
};
text_extent__ text_extent(const std::string& text, int width);
// The longest start of the text that fits in the given number of columns.
std::string cut_to_columns(const std::string& text, int columns);
// The text broken at blanks into lines of at most the given number of columns; a word longer
// than a line is cut.
std::vector<std::string> wrap_words(const std::string& text, int columns);
