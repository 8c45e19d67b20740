// The live progress display of a run: a head line (title, counter, status), a bar of 50
// cells with the percentage, and the item in progress, redrawn in place at each update by
// the thread that reports progress.
//
// On a terminal the display is drawn relative to where it began, so it stays in place when
// the screen scrolls, when the head line is cut to the window and when the item text wraps;
// at the end it is erased and the cursor is left where it began. When standard output is
// not a terminal it writes one plain line for each item started and one when it ends.
#pragma once
#include <string>

#include "console.h"

constexpr int bar_cells_count = 50;
constexpr const char* bar_fill = "\xe2\x96\x88";   // U+2588 full block
constexpr const char* bar_half = "\xe2\x96\x8c";   // U+258C left half block
constexpr const char* bar_empty = "\xe2\x96\x91";  // U+2591 light shade
constexpr const char* bar_indent =
    "        ";                        // before the bar; in place of each tab of the head line
constexpr int bar_end_wait_ms = 1000;  // a finished display stays this long
constexpr int bar_lazy_redraw_ms = 50;  // update_lazily draws at most this often

class progress_bar_param {
 public:
  int enabled = 1;
  int current = 0;  // the item in progress; the caller increments it before reporting it
  int total = 0;    // nothing is drawn while it is 0
  std::string title;
  std::string status_text;
  std::string item_text;
  int title_width = 0;  // title and counter are padded to this many bytes before the status

  // Drawing state.
  int last_drawn = 0;  // current at the last drawing; -1 right after the first placement
  int drawn = 0;
  int construction_row = 0;
  int origin_column = 0;  // where the cursor stood when the display began
  int lead_rows = 0;      // line breaks written between that place and the head line
  int drawn_rows = 0;     // rows the last drawing covers; the cursor is on the last
  int end_column = 0;     // and in this column (the window's width: at the edge)
  int last_end_row = 0;   // where the last display ended; -1 when none has
  int continues = 0;      // platform_continue_count() when the display was placed
  int previous_head_length = 0;
  int logged = 0;  // items written as plain lines
  long long drawn_at_ms = 0;  // when the last drawing on a terminal was made (steady clock)
  int left_out = 0;           // update_lazily left out a drawing since then
  codepage__ codepage;
  int ended = 1;
  int updated = 0;

  explicit progress_bar_param(const std::string& title_text);
  // Redraws the display now. done: the item numbered current is finished (1) or has just
  // started (0); the last item finished ends the display.
  void update(int done);
  // As update(0), but on a terminal no drawing is made when the last one is younger than
  // bar_lazy_redraw_ms: for items that take no time, thousands of which would take longer to
  // draw than to do. Any later update, or draw_left_out, draws what was left out.
  void update_lazily();
  void draw_left_out();
  // Finishes the display: it stays for a second, then is erased.
  void end();
  // Ends the display for good: a last drawing that counts the current item as done.
  void terminate();
};

void progress_bar(progress_bar_param& bar, int done);

// The rules of a drawing, as plain functions.
struct progress_value__ {
  int count;      // items counted as done
  float percent;  // count of total, at most 100
  int shown;      // the percentage shown
};
progress_value__ progress_value(int current, int total, int done);
// The whole percentage, rounded up only above .5 and never from 99 to 100.
int shown_percent(float percent);
// 50 cells: one full cell per 2 percent, a half cell for a remainder of at least 1; or as
// many cells as given, each then for its share of 100 percent.
std::string bar_cells(float percent);
std::string bar_cells(float percent, int count);
// The cells, then the percentage right-aligned in three columns and " %". On a window too
// narrow for that line (64 columns), the indent shrinks and fewer cells fill the rest, so the
// line never wraps.
std::string bar_line(float percent, int shown);
std::string bar_line(float percent, int shown, int width);
// Title and counter padded to title_width (0: the widest counter), then the status; tabs
// become the indent and line feeds go.
std::string head_line(const std::string& title, int current, int total,
                      const std::string& status_text, int title_width);
// Cut to the window, or, when shorter than the line drawn before, filled with blanks to it.
std::string fit_head_line(const std::string& line, int previous_length, int drawn, int width);
