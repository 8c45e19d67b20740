/*
 * Turns the caller's current and total into a progress display, through update into progress_bar,
 * which works out the percentage and hands it to draw on a terminal or to log_line otherwise. The
 * state in progress_bar_param ties the calls together: while drawn is 0 the next call places the
 * display at the cursor, and each drawing records the rows it covers so that the following one can
 * move back over them. A changed platform_continue_count makes the recorded place useless, so the
 * display is placed anew. end uses the same numbers to erase everything, then resets them so that
 * the object can serve another display.
 */
#include "progress_bar.h"

#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>

#include "screen_width.h"
#include "text.h"

namespace {

// Taken from the steady clock, so setting the system time cannot stretch or shorten the redraw
// interval.
long long now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string percent_text(int shown) { return add_gaps(std::to_string(shown), 3, 1, " ") + " %"; }

// Where the head line goes, from the cursor at the first drawing: apart from what stands
// above by one empty line when nothing was printed since the bar was made or since the last
// display ended, right there when other text ended in column 0, and always in column 0, so
// that every redraw can come back to it.
int lead_line_breaks(const progress_bar_param& bar, int row, int column) {
  // Example: with the cursor at column 12 of the construction row, the first break leaves that
  // line and the second makes the empty one.
  if (row == bar.construction_row) return column != 0 ? 2 : 1;
  if (column != 0) return 2;
  return row != 0 && row == bar.last_end_row ? 1 : 0;
}

// The display begins at the cursor: at its first drawing, and again once the program was
// continued after a stop, below what the shell wrote meanwhile.
void place_at_cursor(progress_bar_param& bar) {
  int row = 0;
  int column = 0;
  current_console_cursor(row, column, 0);
  bar.origin_column = column;
  bar.lead_rows = lead_line_breaks(bar, row, column);
  // Zero rows tell draw that there is nothing to move back over, so it writes the lead_rows line
  // breaks instead.
  bar.drawn_rows = 0;
  bar.continues = platform_continue_count();
  console_cursor(false);
}

// Builds the whole frame as one string and writes it with a single call, then records its extent.
// The counts must match what was written exactly, since the next drawing and end move the cursor
// up by them.
void draw(progress_bar_param& bar, const progress_value__& value) {
  int width = get_console_rc(1);
  std::string head;
  if (!bar.title.empty() || !bar.status_text.empty()) {
    std::string line =
        head_line(bar.title, bar.current, bar.total, bar.status_text, bar.title_width);
    head = fit_head_line(line, bar.previous_head_length, bar.drawn, width);
    // The length before cutting is kept, so the next call compares full lines, not what fitted in
    // the window.
    bar.previous_head_length = text_columns(line);
  }
  std::string bar_text = bar_line(value.percent, value.shown, width);
  // Back to the head line's row, relative to the cursor: rows scrolled away since the last
  // drawing move along with it. Then everything from there down is redrawn.
  std::string frame = bar.drawn_rows > 0
                          ? cursor_up_to_column(bar.drawn_rows - 1, 0)
                          : std::string(static_cast<std::size_t>(bar.lead_rows), '\n');
  frame += erase_below() + head + "\n\n" + bar_text;
  text_extent__ last = text_extent(bar_text, width);
  // The 1 is the empty row that the two line feeds leave. A head, a bar and an item of one row
  // each give 1 + 1 + 1 + 1 + 1 = 5 rows, so the next drawing goes up 4.
  int rows = text_extent(head, width).rows + 1 + last.rows;
  if (!bar.item_text.empty()) {
    frame += "\n\n" + bar.item_text;
    last = text_extent(bar.item_text, width);
    rows += 1 + last.rows;
  }
  write_console(frame);
  bar.drawn_rows = rows;
  bar.end_column = last.end_column;
  bar.drawn_at_ms = now_ms();
  bar.left_out = 0;
}

void log_line(progress_bar_param& bar, const progress_value__& value, int done) {
  // One line per item, however often it is updated. The exception is the finished last item, which
  // gets a second line although its number was logged when it started.
  if (bar.current <= bar.logged && !(done != 0 && bar.current == bar.total)) return;
  bar.logged = bar.current;
  std::cout << head_line(bar.title, bar.current, bar.total, bar.status_text, bar.title_width) << ' '
            << percent_text(value.shown) << bar.item_text << '\n'
            << std::flush;
}

}  // namespace

progress_bar_param::progress_bar_param(const std::string& title_text) : title(title_text) {
  int column = 0;
  current_console_cursor(construction_row, column, 0);
}

void progress_bar_param::update(int done) {
  // Text waiting in std::cout must come out before the display, which is written through
  // write_console; otherwise it would land inside a later drawing.
  std::cout.flush();
  if (enabled == 0) return;
  updated = 1;
  progress_bar(*this, done);
}

void progress_bar_param::update_lazily() {
  // Leaving out a drawing needs a display that is already placed and still valid: the first
  // drawing, one after a continued stop, and plain line output all go through at once.
  if (enabled != 0 && drawn != 0 && continues == platform_continue_count() && console_is_terminal() &&
      now_ms() - drawn_at_ms < bar_lazy_redraw_ms) {
    left_out = 1;
    return;
  }
  update(0);
}

void progress_bar_param::draw_left_out() {
  if (left_out != 0) update(0);
}

// Does nothing unless a display is open: ended starts as 1 and is cleared by the first drawing. On
// a terminal it blocks the calling thread for bar_end_wait_ms.
void progress_bar_param::end() {
  std::cout.flush();
  if (enabled == 0 || ended != 0) return;
  codepage.restore();
  if (console_is_terminal()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(bar_end_wait_ms));
    // After a stop the cursor stands below the shell's lines, which stay.
    if (continues == platform_continue_count())
      write_console(cursor_up_to_column(drawn_rows - 1 + lead_rows, origin_column) + erase_below());
    console_cursor(true);
    int column = 0;
    // The row is kept for lead_line_breaks, so that a display starting right here again gets its
    // empty line.
    current_console_cursor(last_end_row, column, 0);
  }
  status_text.clear();
  item_text.clear();
  // With total back at 0, progress_bar draws nothing until the caller sets a new one.
  current = total = last_drawn = drawn = previous_head_length = 0;
  drawn_rows = end_column = lead_rows = logged = left_out = 0;
  ended = 1;
}

void progress_bar_param::terminate() {
  std::cout.flush();
  if (updated != 0) {
    updated = 0;
    // If current equals total this update already ends the display, and the end below returns at
    // once; otherwise that end closes it.
    if (ended == 0) update(1);
  }
  end();
}

void progress_bar(progress_bar_param& bar, int done) {
  if (bar.enabled == 0 || bar.total == 0) return;
  progress_value__ value = progress_value(bar.current, bar.total, done);
  bool terminal = console_is_terminal();
  if (bar.drawn == 0) {
    bar.ended = 0;
    bar.codepage.unicode();
    // Below every real item number, so the first drawing passes the test for an unchanged bar even
    // when current is 0.
    bar.last_drawn = -1;
    if (terminal) place_at_cursor(bar);
  } else if (terminal && bar.continues != platform_continue_count()) {
    place_at_cursor(bar);
  }
  // Without any text only the bar is shown, and it changes only when current advances or the item
  // is done.
  if (bar.current <= bar.last_drawn && bar.title.empty() && bar.status_text.empty() &&
      bar.item_text.empty() && done == 0)
    return;
  if (terminal)
    draw(bar, value);
  else
    log_line(bar, value, done);
  // These are set before end, which resets them; set afterwards, they would make the next display
  // look already placed.
  bar.last_drawn = bar.current;
  bar.drawn = 1;
  if (bar.current == bar.total && done != 0) bar.end();
}

// An item that has only started does not count. Item 3 of 4 gives 2 done and 50 percent at its
// start, 3 done and 75 percent when finished.
progress_value__ progress_value(int current, int total, int done) {
  int count = done == 0 && current != 0 ? current - 1 : current;
  float percent = total > 0 ? static_cast<float>(count * 100) / static_cast<float>(total) : 0.0f;
  if (percent > 100.0f) percent = 100.0f;
  return {count, percent, shown_percent(percent)};
}

// 2 of 3 is 66.67 and shows 67; 1 of 8 is 12.5 and stays 12; 199 of 200 is 99.5 and stays 99, so
// 100 appears only when all is done.
int shown_percent(float percent) {
  int whole = static_cast<int>(percent);
  return whole + (percent - static_cast<float>(whole) > 0.5f && whole != 99 ? 1 : 0);
}

std::string bar_cells(float percent) { return bar_cells(percent, bar_cells_count); }

// With 50 cells a step is 2 percent. At 33 percent that makes 16 full cells, a half cell for the
// remainder of 1, and 33 empty ones, so the count always comes out as asked.
std::string bar_cells(float percent, int count) {
  const float step = 100.0f / static_cast<float>(count);
  int full = std::min(static_cast<int>(percent / step), count);
  std::string cells;
  for (int i = 0; i < full; ++i) cells += bar_fill;
  int drawn = full;
  if (drawn < count && std::fmod(percent, step) >= step / 2) {
    cells += bar_half;
    ++drawn;
  }
  for (; drawn < count; ++drawn) cells += bar_empty;
  return cells;
}

std::string bar_line(float percent, int shown) {
  return bar_indent + bar_cells(percent) + " " + percent_text(shown);
}

std::string bar_line(float percent, int shown, int width) {
  const int indent = static_cast<int>(std::string(bar_indent).size());
  const int percent_columns = 1 + static_cast<int>(percent_text(shown).size());
  if (width >= indent + bar_cells_count + percent_columns) return bar_line(percent, shown);
  // The indent gives way first, down to a quarter of the cells; the cells after it.
  const int room = std::max(1, width - percent_columns);
  // At width 40 with 6 columns for the percentage, room is 34 and the indent may take min(8, 34 /
  // 5) = 6, which leaves 28 cells: 6 + 28 + 6 = 40.
  const int cells = std::max(1, std::min(bar_cells_count, room - std::min(indent, room / 5)));
  return std::string(static_cast<std::size_t>(std::max(0, room - cells)), ' ') + bar_cells(percent, cells) + " " +
         percent_text(shown);
}

std::string head_line(const std::string& title, int current, int total,
                      const std::string& status_text, int title_width) {
  std::string counter = std::to_string(current) + "/" + std::to_string(total);
  std::string line;
  if (!title.empty() && !status_text.empty()) {
    // Total stands in for current to get the longest counter: for 7 of 120 the room is that of
    // "120/120", so the status keeps its column as the counter grows.
    int width = title_width != 0
                    ? title_width
                    : static_cast<int>(
                          (title + std::to_string(total) + "/" + std::to_string(total)).size());
    line = fill_gap(title + counter, width) + status_text;
  } else if (!title.empty()) {
    line = title + counter;
  } else {
    line = status_text;
  }
  return replace_string_all(replace_string_all(line, "\t", bar_indent, 0), "\n", "", 0);
}

std::string fit_head_line(const std::string& line, int previous_length, int drawn, int width) {
  int length = text_columns(line);
  if (length > width) return cut_to_columns(line, width);
  // The test above has ensured that length is at most width, so the number of blanks is never
  // negative.
  if (drawn != 0 && length < previous_length) return line + std::string(width - length, ' ');
  return line;
}
