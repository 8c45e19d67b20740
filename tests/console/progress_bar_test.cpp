// The rules of the progress display, and what it writes when output is not a terminal.
#include "progress_bar.h"
#include "screen_width.h"

#include <gtest/gtest.h>

namespace {

// A cell is a string rather than a single char, so the count constructor of std::string would not
// do here.
std::string repeat(const char* cell, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += cell;
  return out;
}

std::string cells(int full, int half, int empty) {
  return repeat(bar_fill, full) + repeat(bar_half, half) + repeat(bar_empty, empty);
}

TEST(progress_value, counts_an_item_that_has_just_started_as_not_done) {
  struct row__ {
    const char* name;
    int current, total, done, count, shown;
  } rows[] = {
      {"started", 5, 120, 0, 4, 3},
      {"last_started", 120, 120, 0, 119, 99},
      {"last_done", 120, 120, 1, 120, 100},
      {"nothing_yet", 0, 120, 0, 0, 0},
      {"over_total_is_100", 130, 120, 1, 130, 100},
  };
  for (const row__& r : rows) {
    progress_value__ v = progress_value(r.current, r.total, r.done);
    EXPECT_EQ(v.count, r.count) << r.name;
    EXPECT_EQ(v.shown, r.shown) << r.name;
  }
  EXPECT_NEAR(progress_value(5, 120, 0).percent, 3.33f, 0.01f);
}

TEST(progress_rules, percentage_and_cells) {
  struct row__ {
    const char* name;
    float percent;
    int shown;
    int full, half, empty;
  } rows[] = {
      {"p_3_33", 100.0f / 30.0f, 3, 1, 1, 48},
      {"p_99_6_stays_99", 99.6f, 99, 49, 1, 0},
      {"p_12_5_rounds_down", 12.5f, 12, 6, 0, 44},
      {"p_12_6_rounds_up", 12.6f, 13, 6, 0, 44},
      {"p_1_is_a_half_cell", 1.0f, 1, 0, 1, 49},
      {"p_0_9_is_empty", 0.9f, 1, 0, 0, 50},
      {"p_0", 0.0f, 0, 0, 0, 50},
      {"p_100", 100.0f, 100, 50, 0, 0},
  };
  for (const row__& r : rows) {
    EXPECT_EQ(shown_percent(r.percent), r.shown) << r.name;
    EXPECT_EQ(bar_cells(r.percent), cells(r.full, r.half, r.empty)) << r.name;
  }
}

// The number is padded to four columns before " %", so the line keeps its length as the percentage
// grows from one digit to three.
TEST(progress_rules, bar_line_right_aligns_the_percentage) {
  EXPECT_EQ(bar_line(3.33f, 3), bar_indent + cells(1, 1, 48) + "   3 %");
  EXPECT_EQ(bar_line(42.0f, 42), bar_indent + cells(21, 0, 29) + "  42 %");
  EXPECT_EQ(bar_line(100.0f, 100), bar_indent + cells(50, 0, 0) + " 100 %");
}

// Narrower than its 64 columns, the line shrinks its indent and its cells to fit exactly;
// the cells still show the share done.
TEST(progress_rules, bar_line_fits_a_narrow_window) {
  EXPECT_EQ(bar_line(42.0f, 42, 80), bar_line(42.0f, 42));
  // 64 is the smallest width that takes the full form: 8 columns of indent, 50 cells and 6 for the
  // percentage.
  EXPECT_EQ(bar_line(42.0f, 42, 64), bar_line(42.0f, 42));
  // Of 20 columns the percentage keeps its 6, the indent shrinks to 2 and 12 cells remain, so 50 %
  // fills 6 of them.
  EXPECT_EQ(bar_line(50.0f, 50, 20), "  " + cells(6, 0, 6) + "  50 %");
  EXPECT_EQ(bar_line(100.0f, 100, 20), "  " + cells(12, 0, 0) + " 100 %");
  for (int width : {8, 20, 40, 63}) EXPECT_EQ(text_columns(bar_line(3.33f, 3, width)), std::max(width, 7)) << width;
}

// The title and counter are padded to the width with the tab counted as one byte, and the tab is
// turned into 8 blanks: "\tProcessing : 5/120" is 19 bytes, so 18 blanks follow for width 37.
// Width 0 makes room for the widest counter instead: "T 120/120" is 9 long and "T 5/120" is 7,
// hence two blanks. Without a title the counter and the padding are left out too.
TEST(head_line, joins_title_counter_and_status) {
  struct row__ {
    const char* name;
    std::string title;
    int current, total;
    std::string status;
    int width;
    std::string expected;
  } rows[] = {
      {"padded_to_title_width", "\tProcessing : ", 5, 120, "Found : 3", 37,
       "        Processing : 5/120" + std::string(18, ' ') + "Found : 3"},
      {"width_0_takes_the_widest_counter", "T ", 5, 120, "S", 0, "T 5/120  S"},
      {"title_only", "\tProcessing : ", 5, 120, "", 37, "        Processing : 5/120"},
      {"status_only", "", 5, 120, "Found : 3", 37, "Found : 3"},
      {"longer_than_width", "\tA long title : ", 100, 120, "Found : 9", 10,
       "        A long title : 100/120Found : 9"},
      {"line_feeds_removed", "a\nb ", 1, 2, "c\n", 0, "ab 1/2c"},
  };
  for (const row__& r : rows)
    EXPECT_EQ(head_line(r.title, r.current, r.total, r.status, r.width), r.expected) << r.name;
}

// A shorter line must cover what the earlier one left on the row, so "abc" after 5 columns is
// padded to the full window width of 6, not just to 5. With drawn at 0 there is nothing to cover
// and the previous length is ignored.
TEST(fit_head_line, cuts_to_the_window_or_wipes_a_longer_line) {
  struct row__ {
    const char* name;
    std::string line;
    int previous, drawn, width;
    std::string expected;
  } rows[] = {
      {"wider_than_window_is_cut", "abcdefghij", 0, 1, 6, "abcdef"},
      {"shorter_than_before_is_padded", "abc", 5, 1, 6, "abc   "},
      {"first_drawing_not_padded", "abc", 5, 0, 6, "abc"},
      {"same_length_unchanged", "abc", 3, 1, 6, "abc"},
      {"exactly_the_width", "abcdef", 9, 1, 6, "abcdef"},
  };
  for (const row__& r : rows)
    EXPECT_EQ(fit_head_line(r.line, r.previous, r.drawn, r.width), r.expected) << r.name;
}

// Captures what the display writes when standard output is no terminal. A skip in SetUp keeps the
// test body from running, so no test asks for a capture that was not started.
class plain_output : public testing::Test {
 protected:
  void SetUp() override {
    if (console_is_terminal()) GTEST_SKIP() << "standard output is a terminal here";
    testing::internal::CaptureStdout();
  }
  // Ends the capture as well as returning its text, so a test calls it once, after the last write
  // it wants to see.
  std::string output() { return testing::internal::GetCapturedStdout(); }
};

// Each line shows the share done before its item: 0, 33 and 67 % for three items. The 100 % line
// comes from terminate(), which repeats the last counter, status and item text. The title's tab is
// written as blanks, while the item's tab stays a tab.
TEST_F(plain_output, writes_one_line_per_item_and_one_at_the_end) {
  progress_bar_param bar("");
  bar.title = "\tProcessing : ";
  bar.title_width = 37;
  bar.total = 3;
  for (int k = 1; k <= 3; ++k) {
    ++bar.current;
    bar.status_text = "Found : " + std::to_string(k - 1);
    bar.item_text = "\tItem " + std::to_string(k);
    bar.update(0);
    bar.update(0);  // a status change alone writes no line
  }
  bar.terminate();
  // The counters 1/3, 2/3 and 3/3 are equally long, so one padding serves every line: 37 - 17 = 20
  // blanks.
  std::string pad(37 - std::string("\tProcessing : 1/3").size(), ' ');
  EXPECT_EQ(output(), "        Processing : 1/3" + pad +
                          "Found : 0   0 %\tItem 1\n"
                          "        Processing : 2/3" +
                          pad +
                          "Found : 1  33 %\tItem 2\n"
                          "        Processing : 3/3" +
                          pad +
                          "Found : 2  67 %\tItem 3\n"
                          "        Processing : 3/3" +
                          pad + "Found : 2 100 %\tItem 3\n");
  EXPECT_EQ(bar.ended, 1);
  // terminate() clears the total, so a later run with the same object has to set it again.
  EXPECT_EQ(bar.total, 0);
}

// Two separate reasons for silence share one capture: the first bar is enabled but has no total,
// the second has a total but is disabled. In both cases terminate() must leave out its closing
// line too.
TEST_F(plain_output, writes_nothing_when_disabled_or_without_total) {
  progress_bar_param bar("\tProcessing : ");
  bar.current = 1;
  bar.update(0);  // total 0
  bar.terminate();
  progress_bar_param off("\tProcessing : ");
  off.enabled = 0;
  off.total = 5;
  off.current = 1;
  off.update(0);
  off.terminate();
  EXPECT_EQ(output(), "");
}

}  // namespace
