// The pure rules of the console: columns, commands, gaps, text width.
#include "console.h"

#include <gtest/gtest.h>

#include "screen_width.h"

namespace {

// The width is compared with the length of the text, and the gap is added once per missing byte,
// on the left when pad_left is 1. With "ab", width 4 and gap "-=", two bytes are missing, so "-="
// goes on twice and the result is six bytes long, past the width.
TEST(add_gaps, pads_or_leaves_the_text) {
  struct row__ {
    const char* name;
    std::string text;
    int width;
    int pad_left;
    std::string gap;
    std::string expected;
  } rows[] = {
      {"left_padding", "7", 3, 1, " ", "  7"},
      {"right_padding", "7", 3, 0, " ", "7  "},
      {"over_width_unchanged", "1234", 3, 1, " ", "1234"},
      {"at_width_unchanged", "123", 3, 0, " ", "123"},
      {"gap_repeated_per_missing_byte", "ab", 4, 0, "-=", "ab-=-="},
      {"empty_text", "", 2, 1, ".", ".."},
      {"zero_width", "ab", 0, 0, " ", "ab"},
  };
  for (const row__& r : rows)
    EXPECT_EQ(add_gaps(r.text, r.width, r.pad_left, r.gap), r.expected) << r.name;
}

TEST(fill_gap, pads_with_blanks_on_the_right) {
  EXPECT_EQ(fill_gap("ab", 4), "ab  ");
  // Text at or past the width comes back whole; padding does not cut.
  EXPECT_EQ(fill_gap("abcd", 4), "abcd");
  EXPECT_EQ(fill_gap("abcde", 4), "abcde");
  EXPECT_EQ(fill_gap("\tx", 4), "\tx  ");  // a tab is one byte here
}

// The distance is the row difference times the width plus the column difference, both taken
// without sign: rows 2 and 4 with columns 5 and 1 at width 80 give 2 * 80 + 4 = 164, in either
// order. A width of 0 gives 0 even though the columns differ.
TEST(no_console_gaps, counts_cells_between_positions) {
  struct row__ {
    const char* name;
    int r1, c1, r2, c2, width, expected;
  } rows[] = {
      {"rows_and_columns", 2, 5, 4, 1, 80, 164},      {"width_zero", 2, 5, 4, 1, 0, 0},
      {"same_position", 3, 3, 3, 3, 80, 0},           {"same_row", 3, 10, 3, 4, 80, 6},
      {"order_does_not_matter", 4, 1, 2, 5, 80, 164},
  };
  for (const row__& r : rows)
    EXPECT_EQ(no_console_gaps(r.r1, r.c1, r.r2, r.c2, r.width), r.expected) << r.name;
}

// Turns the parsed commands into one string, so a failed row shows the whole list at once. An
// invalid command gets " invalid" in place of its numbers, and an empty word comes out as "[]".
std::string describe(const std::vector<console_command__>& commands) {
  std::string out;
  for (const console_command__& c : commands) {
    if (!out.empty()) out += ",";
    out += "[" + c.word;
    if (!c.valid)
      out += " invalid";
    else if (c.word == "sp")
      out += " " + std::to_string(c.first) + " " + std::to_string(c.second);
    else if (c.word == "ml" || c.word == "mr" || c.word == "mu" || c.word == "md" ||
             c.word == "etl" || c.word == "etls")
      out += " " + std::to_string(c.first);
    out += "]";
  }
  return out;
}

// A bad number is used up with its command and reading goes on after it: in "sp x 7" the x goes
// with "sp", so 7 becomes a word of its own. An unknown word still counts as valid, which is why
// "[zz]" carries no mark.
TEST(console_commands, reads_words_and_numbers) {
  struct row__ {
    const char* name;
    const char* text;
    const char* expected;
  } rows[] = {
      {"move_up", "mu 3", "[mu 3]"},
      {"position_needs_two_numbers", "sp 4", "[sp invalid]"},
      {"position", "sp 4 7", "[sp 4 7]"},
      {"number_not_digits", "md x", "[md invalid]"},
      {"two_blanks_are_one", "el  sl", "[el],[sl]"},
      {"three_blanks_leave_an_empty_word", "el   sl", "[el],[],[sl]"},
      {"bad_row_leaves_the_column_as_a_word", "sp x 7", "[sp invalid],[7]"},
      {"negative_is_not_a_number", "ml -2", "[ml invalid]"},
      {"unknown_word", "zz", "[zz]"},
      {"erase_to_line_then_more", "etls 4 st", "[etls 4],[st]"},
      {"sequence", "ml 5 mr 2 up", "[ml 5],[mr 2],[up]"},
  };
  for (const row__& r : rows) EXPECT_EQ(describe(console_commands(r.text)), r.expected) << r.name;
}

TEST(console_primitives, write_nothing_when_output_is_not_a_terminal) {
  // Asked before the capture starts, since the capture replaces standard output and would hide a
  // terminal.
  if (console_is_terminal()) GTEST_SKIP() << "standard output is a terminal here";
  testing::internal::CaptureStdout();
  console_pointer("el sl up b sp 1 2 st mu 1 md 1 ml 1 mr 1", -1);
  console_pointer_code("el");
  erase_console_line(0, -1);
  erase_console(0, 0, -1);
  console_cursor(false);
  setConsoleColor(notice_color);
  set_console_title("title");
  restore_console();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // Starting from 5 proves that the call itself sets both to 0: without a terminal, reading the
  // position succeeds with 0, 0, while asking to place the cursor (last argument 1) returns false.
  int row = 5;
  int column = 5;
  EXPECT_TRUE(current_console_cursor(row, column, 0));
  EXPECT_EQ(row, 0);
  EXPECT_EQ(column, 0);
  EXPECT_FALSE(current_console_cursor(row, column, 1));
}

// Columns are counted, not bytes: each three-byte ideograph takes two and the combining mark none.
// A tab goes to the next multiple of 8, so "abc\tx" moves from column 3 to 8 and the x makes 9.
TEST(screen_width, counts_columns) {
  struct row__ {
    const char* name;
    std::string text;
    int expected;
  } rows[] = {
      {"ascii", "abc", 3},
      {"tab_to_next_stop", "\tab", 10},
      {"tab_after_text", "abc\tx", 9},
      {"wide_characters", "\xe6\xbc\xa2\xe5\xad\x97", 4},        // two CJK ideographs
      {"combining_mark", "e\xcc\x81", 1},                        // e + combining acute
      {"bar_cells", "\xe2\x96\x88\xe2\x96\x8c\xe2\x96\x91", 3},  // block characters
  };
  for (const row__& r : rows) EXPECT_EQ(text_columns(r.text), r.expected) << r.name;
}

// A wide character that does not fit moves down whole: after nine of ten columns the ideograph
// starts row 2 and ends at 2. A tab is held at the last column: in "12345\tx" at width 8 it stops
// at 7, and the x then ends at 8 on the same row.
TEST(screen_width, finds_where_a_wrapped_text_ends) {
  struct row__ {
    const char* name;
    std::string text;
    int width;
    int rows;
    // Columns used on the last row. A full row of 10 gives 10, not 0 on a new row; the eleventh
    // character makes the wrap.
    int end_column;
  } rows[] = {
      {"empty", "", 10, 1, 0},
      {"short", "abc", 10, 1, 3},
      {"exactly_full_stays_on_its_row", std::string(10, 'x'), 10, 1, 10},
      {"one_more_wraps", std::string(11, 'x'), 10, 2, 1},
      {"three_rows", std::string(25, 'x'), 10, 3, 5},
      {"wide_character_does_not_split", "123456789\xe6\xbc\xa2", 10, 2, 2},
      {"tab_stops_at_the_last_column", "12345\tx", 8, 1, 8},
      {"line_feed", "ab\ncd", 10, 2, 2},
      {"item_text", "\tTrack 5 - Album 5", 80, 1, 25},
  };
  for (const row__& r : rows) {
    text_extent__ e = text_extent(r.text, r.width);
    EXPECT_EQ(e.rows, r.rows) << r.name;
    EXPECT_EQ(e.end_column, r.end_column) << r.name;
  }
}

TEST(screen_width, cuts_to_columns_without_splitting_characters) {
  EXPECT_EQ(cut_to_columns("abcdef", 4), "abcd");
  EXPECT_EQ(cut_to_columns("abc", 4), "abc");
  // The letters and the first ideograph take four columns and the second would end at six, so the
  // result stays one column short of the limit.
  EXPECT_EQ(cut_to_columns("ab\xe6\xbc\xa2\xe5\xad\x97", 5), "ab\xe6\xbc\xa2");
  EXPECT_EQ(cut_to_columns("a\xe2\x96\x88\xe2\x96\x88", 2), "a\xe2\x96\x88");
}

TEST(screen_width, wraps_words_into_lines_that_fit) {
  using lines = std::vector<std::string>;
  // "songhop : Spotify" takes 17 columns; with " playlist" it would be 26, over 20, so the line
  // breaks there.
  EXPECT_EQ(wrap_words("songhop : Spotify playlist to Deezer song links", 20),
            (lines{"songhop : Spotify", "playlist to Deezer", "song links"}));
  EXPECT_EQ(wrap_words("fits as it is", 13), (lines{"fits as it is"}));
  // A word longer than the line is cut to the width and its rest dropped. The double blank adds no
  // empty word.
  EXPECT_EQ(wrap_words("a  wordtoolongforit b", 6), (lines{"a", "wordto", "b"}));
  // Wide characters take two columns each.
  EXPECT_EQ(wrap_words("\xe6\xbc\xa2\xe5\xad\x97 \xe6\xbc\xa2", 4), (lines{"\xe6\xbc\xa2\xe5\xad\x97", "\xe6\xbc\xa2"}));
  // Empty text gives no lines at all, rather than one empty line.
  EXPECT_EQ(wrap_words("", 10), lines{});
}

}  // namespace
