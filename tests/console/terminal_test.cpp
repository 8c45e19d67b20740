// What a person sees in a real terminal: the progress display redrawn in place, the pause
// notice, the terminal left usable at every exit. Each test drives its own tmux server.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "tmux_session.h"

namespace {

const std::string driver = CONSOLE_DRIVER_EXE;
const std::string probe = CONSOLE_PROBE_EXE;
const std::string keyboard_race = KEYBOARD_RACE_EXE;

// A shell in a pane running the driver with a gate: each item waits until the test lets it
// finish, so every frame can be looked at.
class display : public testing::Test {
 protected:
  // after: what the shell runs once the driver has ended (or stopped).
  void start(const std::string& options, int columns = 80, int rows = 24,
             const std::string& after = "; echo status=$?") {
    pane = std::make_unique<tmux_session>(columns, rows);
    gate = pane->folder + "/gate";
    write_file(gate, "0");
    pane->line(driver + " --gate " + gate + " --pid-file " + pane->folder + "/pid " + options +
               after);
    wait_for("before-display");
  }
  void finish_up_to(int item) { write_file(gate, std::to_string(item)); }
  // Starts the driver and pauses it after item 2, the notice on screen.
  void start_paused(const std::string& after = "; echo status=$?") {
    start("", 80, 24, after);
    finish_up_to(1);
    wait_for_item(2);
    pane->keys("C-p");
    ASSERT_TRUE(eventually([&] { return state().find("pause-requested") != std::string::npos; }));
    finish_up_to(2);
    wait_for("Paused...");
  }
  // Ctrl+Z: the shell's prompt is usable while the driver is stopped; then fg.
  void stop_and_continue(const std::string& typed_while_stopped) {
    pane->keys("C-z");
    wait_for("Stopped");
    expect_usable_terminal(typed_while_stopped);
    pane->keys("C-u");  // the line editing of the terminal's own canonical mode
    pane->line("fg");
  }
  std::string state() const { return read_file(gate + ".state"); }
  bool shows(const std::string& part) const { return row_of(pane->screen(), part) >= 0; }
  void wait_for(const std::string& part) {
    ASSERT_TRUE(eventually([&] { return shows(part); })) << "never shown: " << part << "\n"
                                                         << joined(pane->screen());
  }
  // Waits until the whole display of item k is on the screen.
  void wait_for_item(int k) {
    std::string counter = "Processing : " + std::to_string(k) + "/120";
    std::string item = "Track " + std::to_string(k) + " - Album";
    ASSERT_TRUE(eventually([&] {
      std::vector<std::string> rows = pane->screen();
      return row_of(rows, counter) >= 0 && row_of(rows, item) >= 0 && row_of(rows, "<end>") >= 0;
    })) << "item "
        << k << " never shown\n"
        << joined(pane->screen());
  }
  // The display of item k out of 120 stands once on the screen and once in all the pane
  // ever showed, with its head line on head_row; returns that row.
  int expect_one_display(int k, const std::string& percent) {
    std::vector<std::string> rows = pane->screen();
    std::string all = joined(rows);
    int head = row_of(rows, "Processing");
    EXPECT_GE(head, 0) << all;
    if (head < 0) return -1;
    EXPECT_NE(rows[head].find(" " + std::to_string(k) + "/120"), std::string::npos) << all;
    EXPECT_EQ(count_containing(pane->history(), "Processing"), 1) << joined(pane->history());
    EXPECT_EQ(count_containing(pane->history(), " %"), 1) << joined(pane->history());
    EXPECT_EQ(count_containing(pane->history(), "<end>"), 1) << joined(pane->history());
    EXPECT_EQ(rows.at(head + 1), "") << all;
    EXPECT_NE(rows.at(head + 2).find("\xe2\x96"), std::string::npos) << all;
    EXPECT_NE(rows.at(head + 2).find(percent), std::string::npos) << all;
    EXPECT_EQ(rows.at(head + 3), "") << all;
    EXPECT_EQ(rows.at(head + 4).find("        Track " + std::to_string(k) + " - Album"), 0u) << all;
    return head;
  }
  // After the run the display is gone and what followed printed where it began.
  void expect_gone_and_terminal_usable() {
    wait_for("status=0");
    std::vector<std::string> rows = pane->history();
    int before = row_of(rows, "before-display");
    ASSERT_GE(before, 0) << joined(rows);
    EXPECT_EQ(rows.at(before + 1), "after-display") << joined(rows);
    EXPECT_EQ(count_containing(rows, "Processing"), 0) << joined(rows);
    EXPECT_EQ(count_containing(rows, " %"), 0) << joined(rows);
    expect_usable_terminal();
  }
  // A shell drops the rest of a command line whose program a signal ended: ask it.
  void expect_status(const std::string& status) {
    ASSERT_TRUE(eventually([&] {
      std::vector<std::string> rows = pane->screen();
      while (!rows.empty() && rows.back().empty()) rows.pop_back();
      return !rows.empty() && rows.back() == "$";
    })) << "no prompt\n"
        << joined(pane->screen());
    pane->line("echo status=$?");
    wait_for("status=" + status);
  }
  // The shell's prompt takes typed text with the terminal's own echo, the cursor shows and
  // the typed line has no colour; the text stays typed.
  void expect_usable_terminal(const std::string& text = "typed-after-exit") {
    pane->type(text);
    EXPECT_TRUE(eventually([&] { return shows("$ " + text); }))
        << "typed keys are not echoed\n"
        << joined(pane->screen());
    EXPECT_EQ(pane->format("#{cursor_flag}"), "1");
    std::string attributes = pane->screen_with_attributes();
    std::size_t typed = attributes.find(text);
    ASSERT_NE(typed, std::string::npos);
    std::size_t line_start = attributes.rfind('\n', typed);
    EXPECT_EQ(attributes.substr(line_start + 1, typed - line_start - 1).find("\x1b["),
              std::string::npos)
        << "the typed line is coloured";
  }
  std::unique_ptr<tmux_session> pane;
  std::string gate;
};

TEST_F(display, redraws_in_place_from_the_top_of_the_window) {
  start("");
  wait_for_item(1);
  std::vector<std::string> rows = pane->screen();
  int head = expect_one_display(1, "   0 %");
  EXPECT_EQ(rows.at(head - 2), "before-display");
  EXPECT_EQ(rows.at(head - 1), "");
  finish_up_to(4);
  wait_for_item(5);
  EXPECT_EQ(expect_one_display(5, "   3 %"), head);
  EXPECT_NE(pane->screen().at(head).find("5/120" + std::string(18, ' ') + "Found : 3"),
            std::string::npos);
  finish_up_to(59);
  wait_for_item(60);
  EXPECT_EQ(expect_one_display(60, "  49 %"), head);
  finish_up_to(120);
  expect_gone_and_terminal_usable();
}

// Items at hand, reported lazily, leave out drawings: the item that then takes time is
// shown at once, in the same place, and the display ends as always.
TEST_F(display, lazy_reports_show_the_item_that_takes_time_in_place) {
  start("--lazy");
  wait_for_item(1);
  const int head = expect_one_display(1, "   0 %");
  finish_up_to(59);
  wait_for_item(60);
  EXPECT_EQ(expect_one_display(60, "  49 %"), head);
  EXPECT_NE(pane->screen().at(head).find("Found : 40"), std::string::npos)
      << joined(pane->screen());
  finish_up_to(120);
  expect_gone_and_terminal_usable();
}

TEST_F(display, redraws_in_place_from_the_last_line_of_the_window) {
  start("--bottom");
  wait_for_item(1);
  int head = expect_one_display(1, "   0 %");
  EXPECT_EQ(head, 24 - 5) << "the screen scrolled to make room";
  finish_up_to(7);
  wait_for_item(8);
  EXPECT_EQ(expect_one_display(8, "   6 %"), head);
  finish_up_to(120);
  expect_gone_and_terminal_usable();
}

TEST_F(display, cuts_a_head_line_wider_than_the_window) {
  start("--wide-head --bottom", 60, 20);
  wait_for("Processing a list");
  for (int k : {1, 2, 3}) {
    std::string counter = std::to_string(k) + "/120";
    finish_up_to(k - 1);
    ASSERT_TRUE(eventually([&] {
      return count_containing(pane->history(), "Track " + std::to_string(k) + " ") == 1;
    })) << joined(pane->screen());
    std::vector<std::string> rows = pane->screen();
    int head = row_of(rows, "Processing a list");
    ASSERT_GE(head, 0);
    // Cut at the window's 60 columns (the 60th is a blank).
    EXPECT_EQ(rows.at(head), "        Processing a list whose head line is far wider than");
    EXPECT_EQ(rows.at(head + 1), "") << joined(rows);
    EXPECT_EQ(count_containing(pane->history(), "Processing a list"), 1) << joined(pane->history());
    EXPECT_EQ(count_containing(pane->history(), " %"), 1) << joined(pane->history());
  }
  finish_up_to(120);
  expect_gone_and_terminal_usable();
}

TEST_F(display, keeps_a_wrapping_item_text_in_place) {
  // Odd items wrap over several rows, even ones do not: the display grows and shrinks.
  start("--long-item --bottom");
  for (int k = 1; k <= 6; ++k) {
    finish_up_to(k - 1);
    ASSERT_TRUE(eventually([&] {
      return count_containing(pane->screen(), "Track " + std::to_string(k) + " ") == 1;
    })) << joined(pane->screen());
    std::vector<std::string> all = pane->history();
    EXPECT_EQ(count_containing(all, "Processing"), 1) << k << "\n" << joined(all);
    EXPECT_EQ(count_containing(all, "<end>"), 1) << k << "\n" << joined(all);
    EXPECT_EQ(count_containing(all, "wrapping-words-11"), k % 2) << k << "\n" << joined(all);
    std::vector<std::string> rows = pane->screen();
    int end = row_of(rows, "<end>");
    for (std::size_t i = static_cast<std::size_t>(end) + 1; i < rows.size(); ++i)
      EXPECT_EQ(rows[i], "") << "stray line below the display\n" << joined(rows);
  }
  finish_up_to(120);
  expect_gone_and_terminal_usable();
}

TEST_F(display, pause_begins_at_the_next_item_below_the_display) {
  start("");
  finish_up_to(6);
  wait_for_item(7);
  pane->keys("C-p");
  ASSERT_TRUE(eventually([&] { return state().find("pause-requested") != std::string::npos; }))
      << state();
  EXPECT_FALSE(shows("Paused...")) << "the pause must wait for the item to finish";
  finish_up_to(7);
  wait_for("Paused...");
  std::vector<std::string> rows = pane->screen();
  int head = expect_one_display(7, "   5 %");
  EXPECT_EQ(rows.at(head + 5), "") << joined(rows);
  EXPECT_EQ(rows.at(head + 6), "           Paused...") << joined(rows);
  std::string attributes = pane->screen_with_attributes();
  std::size_t notice = attributes.find("Paused...");
  EXPECT_NE(attributes.rfind("106", notice), std::string::npos) << "the notice is not highlighted";
  EXPECT_FALSE(shows("8/120"));
  // The next press ends the pause; a press too soon after the first counts as its repeat,
  // so press again while the notice stays.
  ASSERT_TRUE(eventually(
      [&] {
        pane->keys("C-p");
        return eventually([&] { return !shows("Paused..."); }, 1500);
      },
      30000));
  wait_for_item(8);
  EXPECT_EQ(expect_one_display(8, "   6 %"), head);
  EXPECT_EQ(count_containing(pane->history(), "Paused"), 0);
  finish_up_to(120);
  expect_gone_and_terminal_usable();
}

TEST_F(display, request_notices_go_to_the_title_not_into_the_display) {
  start("--request-notice");
  finish_up_to(2);
  wait_for_item(3);
  std::string before = joined(pane->screen());
  pane->keys("C-p");
  ASSERT_TRUE(eventually([&] {
    return pane->format("#{pane_title}").find("Pause request...") != std::string::npos;
  })) << pane->format("#{pane_title}");
  EXPECT_EQ(joined(pane->screen()), before);
  // A second press withdraws the request (a press within the repeat window is not one).
  ASSERT_TRUE(eventually(
      [&] {
        pane->keys("C-p");
        return eventually(
            [&] {
              return pane->format("#{pane_title}") ==
                     "Console Driver - Resume Request... Earliar Pause request dismissed";
            },
            1500);
      },
      30000));
  EXPECT_TRUE(eventually([&] { return state().find("pause-requested") == std::string::npos; }))
      << state();
  EXPECT_EQ(joined(pane->screen()), before);
  finish_up_to(3);
  wait_for_item(4);
  EXPECT_FALSE(shows("Paused..."));
  finish_up_to(120);
  expect_gone_and_terminal_usable();
}

TEST_F(display, end_keys_make_the_next_resume_report_the_end_at_once) {
  start("");
  finish_up_to(8);
  wait_for_item(9);
  pane->keys("C-End");
  ASSERT_TRUE(eventually([&] { return state().find("end-requested") != std::string::npos; }))
      << state();
  finish_up_to(9);
  wait_for_item(10);
  EXPECT_EQ(read_file(gate + ".events"), "resume-ended 10\n");
  EXPECT_FALSE(shows("Paused..."));
  expect_one_display(10, "   7 %");
  finish_up_to(120);
  expect_gone_and_terminal_usable();
}

TEST_F(display, ctrl_c_leaves_a_usable_terminal) {
  start("");
  finish_up_to(3);
  wait_for_item(4);
  pane->keys("C-c");
  expect_status("130");
  expect_usable_terminal();
}

TEST_F(display, ctrl_c_during_a_pause_leaves_a_usable_terminal) {
  start_paused();
  pane->keys("C-c");
  expect_status("130");
  expect_usable_terminal();
}

TEST_F(display, sigterm_leaves_a_usable_terminal) {
  start("");
  finish_up_to(3);
  wait_for_item(4);
  int pid = std::stoi(read_file(pane->folder + "/pid"));
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  expect_status("143");
  expect_usable_terminal();
}

// Ctrl+Z gives the shell a terminal as it left it; fg gives the program its key mode again
// and the display goes on below what the shell wrote. (No "; echo" after the driver: the
// shell would run it as soon as the driver stops.)
TEST_F(display, ctrl_z_hands_the_terminal_back_and_fg_goes_on) {
  start("", 80, 24, "");
  finish_up_to(3);
  wait_for_item(4);
  stop_and_continue("typed-while-stopped");
  finish_up_to(5);
  wait_for_item(6);
  std::vector<std::string> rows = pane->screen();
  EXPECT_GT(row_of(rows, "6/120"), row_of(rows, "Stopped")) << joined(rows);
  EXPECT_EQ(count_containing(pane->history(), "typed-while-stopped"), 0) << joined(rows);
  EXPECT_EQ(pane->format("#{cursor_flag}"), "0");
  // Keys again reach the program one by one and unechoed.
  pane->type("qwerty");
  pane->keys("C-End");
  ASSERT_TRUE(eventually([&] { return state().find("end-requested") != std::string::npos; }))
      << state();
  finish_up_to(7);
  wait_for_item(8);
  EXPECT_EQ(count_containing(pane->history(), "qwerty"), 0) << joined(pane->screen());
  finish_up_to(120);
  wait_for("after-display");
  expect_status("0");
  // What was on screen when the run stopped stays above the shell's lines; the display that
  // went on is gone, with what followed where it began.
  rows = pane->history();
  EXPECT_EQ(count_containing(rows, "Processing"), 1) << joined(rows);
  EXPECT_LT(row_of(rows, "Processing : 4/120"), row_of(rows, "Stopped")) << joined(rows);
  EXPECT_LT(row_of(rows, "Stopped"), row_of(rows, "after-display")) << joined(rows);
  expect_usable_terminal();
}

TEST_F(display, ctrl_z_during_a_pause_shows_the_notice_again_after_fg) {
  start_paused("");
  stop_and_continue("typed-while-paused");
  ASSERT_TRUE(eventually([&] { return count_containing(pane->screen(), "Paused...") == 2; }))
      << joined(pane->screen());
  std::vector<std::string> rows = pane->screen();
  EXPECT_GT(row_of(std::vector<std::string>(rows.begin() + row_of(rows, "Stopped"), rows.end()),
                   "Paused..."),
            0)
      << joined(rows);
  ASSERT_TRUE(eventually(
      [&] {
        pane->keys("C-p");
        return eventually([&] { return count_containing(pane->screen(), "Paused...") == 1; },
                          1500);
      },
      30000));
  wait_for_item(3);
  finish_up_to(120);
  wait_for("after-display");
  expect_status("0");
  expect_usable_terminal();
}

// Continued in the background the program leaves the terminal to the shell and is not
// stopped again for reading it.
TEST_F(display, ctrl_z_then_bg_runs_on_in_the_background) {
  start("", 80, 24, "");
  finish_up_to(1);
  wait_for_item(2);
  pane->keys("C-z");
  wait_for("Stopped");
  pane->line("bg; wait; echo status=$?");
  finish_up_to(120);
  ASSERT_TRUE(eventually([&] { return state() == "finished\n"; })) << state();
  wait_for("status=0");
  expect_usable_terminal();
}

TEST_F(display, typed_keys_do_not_enter_the_display) {
  start("");
  finish_up_to(2);
  wait_for_item(3);
  std::string before = joined(pane->screen());
  pane->type("qwerty");
  pane->keys("Enter");
  finish_up_to(3);
  wait_for_item(4);
  EXPECT_EQ(count_containing(pane->history(), "qwerty"), 0) << joined(pane->screen());
  expect_one_display(4, "   2 %");
  finish_up_to(120);
  expect_gone_and_terminal_usable();
}

TEST_F(display, a_background_run_is_not_stopped_by_the_terminal) {
  pane = std::make_unique<tmux_session>(80, 24);
  std::string out = pane->folder + "/out.txt";
  pane->line(driver + " --items 5 > " + out + " & wait; echo status=$?");
  wait_for("status=0");
  EXPECT_NE(read_file(out).find("after-display"), std::string::npos);
  expect_usable_terminal();
}

// Ctrl+C lands at many points of key-mode changes made in a tight loop; after each the shell
// finds the terminal's modes as they were. (A script: an interactive shell drops the rest of
// a command line once a program of it ends by SIGINT.)
TEST(terminal_modes, a_signal_while_the_key_mode_changes_leaves_the_modes_as_they_were) {
  tmux_session pane(80, 24);
  std::string script = pane.folder + "/race.sh";
  write_file(script,
             "before=$(stty -g)\n"
             "changed=0\n"
             "for delay in $(seq 0 25 975); do\n"
             "  " + keyboard_race + " $delay\n"
             "  [ \"$(stty -g)\" = \"$before\" ] || { changed=$((changed+1)); stty \"$before\"; }\n"
             "done\n"
             "echo \"modes changed after $changed of 40 runs\"\n");
  pane.line("sh " + script);
  ASSERT_TRUE(eventually([&] { return row_of(pane.screen(), "modes changed after") >= 0; }, 60000))
      << joined(pane.screen());
  EXPECT_GE(row_of(pane.screen(), "modes changed after 0 of 40 runs"), 0) << joined(pane.screen());
}

bool has_escape_byte(const std::string& text) { return text.find('\x1b') != std::string::npos; }

TEST_F(display, redirected_output_holds_plain_lines_and_no_escape_byte) {
  pane = std::make_unique<tmux_session>(80, 24);
  std::string out = pane->folder + "/out.txt";
  pane->line(driver + " --items 12 > " + out + "; echo status=$?");
  wait_for("status=0");
  std::string text = read_file(out);
  EXPECT_FALSE(has_escape_byte(text)) << text;
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 1u + 12u + 1u + 1u) << text;
  EXPECT_EQ(lines.front(), "before-display");
  EXPECT_EQ(lines[5].find("        Processing : 5/12"), 0u) << lines[5];
  EXPECT_NE(lines[5].find("Found : 3  33 %\tTrack 5 - Album 5"), std::string::npos) << lines[5];
  EXPECT_NE(lines[13].find("12/12"), std::string::npos) << lines[13];
  EXPECT_NE(lines[13].find("100 %"), std::string::npos) << lines[13];
  EXPECT_EQ(lines.back(), "after-display");
  expect_usable_terminal();
}

TEST(redirected_run, without_any_terminal_writes_no_escape_byte) {
  char pattern[] = "/tmp/console-redirect-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  std::string out = std::string(pattern) + "/out.txt";
  ASSERT_EQ(std::system((driver + " --items 30 > " + out + " < /dev/null").c_str()), 0);
  std::string text = read_file(out);
  EXPECT_FALSE(has_escape_byte(text));
  EXPECT_NE(text.find("30/30"), std::string::npos);
  std::remove(out.c_str());
  ::rmdir(pattern);
}

// The console primitives on a screen of numbered lines "line-NN-abc...z".
struct probe_case__ {
  const char* name;
  int row, column;     // where the cursor starts
  std::string action;  // probe arguments after the start position
  int end_row, end_column;
  std::vector<int> erased;  // rows left empty
  int cut_row;              // a row cut at cut_column (-1: none)
  int cut_column;
};

std::string numbered(int row) {
  return std::string("line-") + (row < 10 ? "0" : "") + std::to_string(row) +
         "-abcdefghijklmnopqrstuvwxyz";
}

TEST(console_primitives, move_and_erase_in_a_terminal) {
  const probe_case__ cases[] = {
      {"up_stops_at_row_0", 1, 4, "pointer 'mu 3'", 0, 4, {}, -1, 0},
      {"left_stops_at_column_0", 3, 2, "pointer 'ml 5'", 3, 0, {}, -1, 0},
      {"right_and_down", 1, 1, "pointer 'mr 3 md 2'", 3, 4, {}, -1, 0},
      {"position_needs_a_column", 2, 2, "pointer 'sp 4'", 2, 2, {}, -1, 0},
      {"position", 2, 2, "pointer 'sp 4 7'", 4, 7, {}, -1, 0},
      {"bad_number_moves_nothing", 2, 2, "pointer 'md x'", 2, 2, {}, -1, 0},
      {"erase_line_and_return", 5, 9, "pointer 'el  sl'", 5, 0, {5}, -1, 0},
      {"unknown_word_writes_nothing", 5, 9, "pointer 'zz'", 5, 9, {}, -1, 0},
      {"erase_lines_up_to_a_row_keeping_one", 8, 3, "erase_line 5 6", 5, 3, {8, 7, 5}, -1, 0},
      {"cursor_above_top_row_erases_nothing", 2, 3, "erase_line 5 -1", 2, 3, {}, -1, 0},
      {"erase_from_a_position_on_its_row", 3, 20, "erase 3 10 -1", 3, 10, {}, 3, 10},
      {"erase_from_a_position_to_the_cursor", 6, 4, "erase 3 10 -1", 3, 10, {4, 5, 6}, 3, 10},
  };
  for (const probe_case__& c : cases) {
    SCOPED_TRACE(c.name);
    char pattern[] = "/tmp/console-probe-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    std::string result = std::string(pattern) + "/result";
    {
      tmux_session pane(80, 24,
                        probe + " " + result + " " + std::to_string(c.row) + " " +
                            std::to_string(c.column) + " " + c.action);
      ASSERT_TRUE(eventually([&] { return !read_file(result).empty(); })) << joined(pane.screen());
      int row = -1;
      int column = -1;
      std::istringstream(read_file(result)) >> row >> column;
      EXPECT_EQ(row, c.end_row);
      EXPECT_EQ(column, c.end_column);
      std::vector<std::string> rows = pane.screen();
      for (int r = 0; r < 12; ++r) {
        bool erased = std::find(c.erased.begin(), c.erased.end(), r) != c.erased.end();
        std::string expected = erased           ? ""
                               : r == c.cut_row ? numbered(r).substr(0, c.cut_column)
                                                : numbered(r);
        EXPECT_EQ(rows.at(r), expected) << "row " << r << "\n" << joined(rows);
      }
    }
    std::remove(result.c_str());
    ::rmdir(pattern);
  }
}

}  // namespace
