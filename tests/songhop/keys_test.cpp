// The keys of a run in the real songhop, in a real terminal (a private tmux server), on the
// demo's playlist "Road Trip" with every answer slowed down, so that a song takes a second or
// more. A pause begins only between two songs and ends with the next press; CTRL + END
// withdraws a pause not yet begun and ends one that has, and the run goes on either way;
// CTRL + Z stops the run (and its requests) until fg.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sample_catalogue.h"
#include "sample_results.h"
#include "songhop_install.h"
#include "songhop_pane.h"
#include "temp_folder.h"
#include "tmux_session.h"

namespace {

const char latency_ms[] = "400";
const int run_deadline_ms = 90000;

// Road Trip's entries 5 and 8 are not found (fakeweb/README.md): how many of the first k are.
std::size_t found_among_first(int k) { return static_cast<std::size_t>(k - (k >= 5) - (k >= 8)); }

int last_row_of(const std::vector<std::string>& rows, const std::string& part) {
  for (std::size_t i = rows.size(); i-- > 0;)
    if (rows[i].find(part) != std::string::npos) return static_cast<int>(i);
  return -1;
}

// The song in progress as the display shows it ("Processing : K/9"); 0 when none shows. A
// display left above by a stop does not count.
int song_shown(const tmux_session& pane) {
  std::vector<std::string> rows = pane.screen();
  int head = last_row_of(rows, "Processing : ");
  if (head < 0) return 0;
  const std::string& row = rows[static_cast<std::size_t>(head)];
  return std::atoi(row.c_str() + row.find("Processing : ") + 13);
}

class PauseKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.running()) << server.error_output();
    status_file = status_folder.file("status");
    pane = std::make_unique<tmux_session>(100, 30, pane_command(songhop, server, 0, status_file, arguments()));
  }

  virtual std::string arguments() const {
    return shell_quote(playlist_link(sample::road_trip)) + " --token " + shell_quote(user_token(server)) +
           " --no-saving-token-client";
  }

  void wait_for_song(int k) {
    ASSERT_TRUE(eventually([&] { return song_shown(*pane) >= k; }, run_deadline_ms)) << joined(pane->screen());
  }
  bool paused() const { return count_containing(pane->screen(), "Paused...") > 0; }
  // A press within the key repeat window of the last one counts as the same press: press
  // until the pause ends.
  void press_until_unpaused(const std::string& keys) {
    ASSERT_TRUE(eventually(
        [&] {
          pane->keys(keys);
          return eventually([&] { return !paused(); }, 1500);
        },
        30000))
        << joined(pane->screen());
  }
  // The run reaches its summary with the same results as a run without keys.
  void expect_finished_with_the_right_results() {
    ASSERT_TRUE(eventually([&] { return !exit_status(status_file).empty(); }, run_deadline_ms))
        << joined(pane->screen());
    EXPECT_EQ(exit_status(status_file), "0");
    EXPECT_EQ(count_containing(written_lines(*pane), "Processing"), 0) << joined(written_lines(*pane));
    expect_right_results();
  }
  void expect_right_results() {
    EXPECT_TRUE(shows(*pane, "        7 of 9 Songs Converted...")) << joined(written_lines(*pane));
    expected_results expected = road_trip_results();
    EXPECT_EQ(file_lines(songhop.started("Road Trip_converted.txt")), expected.converted);
    EXPECT_EQ(file_lines(songhop.started("Road Trip_failed.txt")), expected.failed);
  }

  fakeweb_server server{{"--latency", latency_ms}};
  songhop_install songhop;
  temp_folder status_folder;
  std::string status_file;
  std::unique_ptr<tmux_session> pane;
};

TEST_F(PauseKeys, APauseBeginsBetweenTwoSongsAndEndsWithTheNextPress) {
  wait_for_song(2);
  int pressed_during = song_shown(*pane);
  std::size_t requests_at_press = server.log_lines().size();
  pane->keys("C-p");
  ASSERT_TRUE(eventually([&] { return paused(); }, run_deadline_ms)) << joined(pane->screen());

  // The song in progress at the press was finished first.
  int k = song_shown(*pane);
  EXPECT_GE(k, pressed_during);
  EXPECT_LT(k, 9);
  std::size_t requests_at_pause = server.log_lines().size();
  EXPECT_GT(requests_at_pause, requests_at_press);
  // Nothing is asked while paused, and the songs found up to the one shown are stored: no
  // song is cut in two.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(server.log_lines().size(), requests_at_pause);
  std::vector<std::string> converted = road_trip_results().converted;
  converted.resize(found_among_first(k));
  EXPECT_EQ(file_lines(songhop.beside("sources_songhop/songs.txt")), converted);
  // The notice stands below the display, which still shows that song.
  std::vector<std::string> rows = pane->screen();
  int notice = row_of(rows, "Paused...");
  EXPECT_EQ(song_shown(*pane), k);
  EXPECT_GT(notice, row_of(rows, "Processing : ")) << joined(rows);
  EXPECT_EQ(rows.at(static_cast<std::size_t>(notice)), "           Paused...") << joined(rows);

  press_until_unpaused("C-p");
  expect_finished_with_the_right_results();
}

// One song at a time, so that the songs left after the first presses are enough for a pause.
class PauseKeysOneSongAtATime : public PauseKeys {
 protected:
  std::string arguments() const override { return PauseKeys::arguments() + " --jobs 1"; }
};

// CTRL + END only ends pausing: a request not yet performed is dropped, a pause on screen
// ends, and neither stops the conversion.
TEST_F(PauseKeysOneSongAtATime, EndKeysDropAPendingPauseAndEndAPauseAndTheRunGoesOn) {
  wait_for_song(2);
  int pressed_during = song_shown(*pane);
  // Both presses reach the terminal together, well within one song.
  pane->keys("C-p C-End");
  // The next song begins without a pause.
  ASSERT_TRUE(eventually([&] { return paused() || song_shown(*pane) > pressed_during + 1; }, run_deadline_ms))
      << joined(pane->screen());
  EXPECT_FALSE(paused()) << joined(pane->screen());

  int before_pause = song_shown(*pane);
  pane->keys("C-p");
  ASSERT_TRUE(eventually([&] { return paused(); }, run_deadline_ms)) << joined(pane->screen());
  EXPECT_LT(song_shown(*pane), 9);
  EXPECT_GE(song_shown(*pane), before_pause);
  press_until_unpaused("C-End");
  expect_finished_with_the_right_results();
}

// Run from a shell with job control. (No "; echo" after songhop: the shell would run it as
// soon as songhop stops.)
class JobControl : public PauseKeys {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.running()) << server.error_output();
    pane = std::make_unique<tmux_session>(100, 30);
    pane->line(songhop_command(songhop, server, 0, arguments()));
  }
};

TEST_F(JobControl, CtrlZStopsTheRunAndFgGoesOnToTheRightResults) {
  wait_for_song(3);
  int stopped_during = song_shown(*pane);
  pane->keys("C-z");
  ASSERT_TRUE(eventually([&] { return shows(*pane, "Stopped"); })) << joined(pane->screen());
  // The shell has the terminal as it was; songhop asks nothing meanwhile (one request of each
  // of the 4 songs in flight may have been on its way).
  std::size_t requests_at_stop = server.log_lines().size();
  pane->type("typed-while-stopped");
  EXPECT_TRUE(eventually([&] { return shows(*pane, "$ typed-while-stopped"); })) << joined(pane->screen());
  EXPECT_EQ(pane->format("#{cursor_flag}"), "1");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_LE(server.log_lines().size(), requests_at_stop + 4);
  pane->keys("C-u");
  pane->line("fg");
  // The display goes on below the shell's lines, and typed keys do not show.
  ASSERT_TRUE(eventually([&] {
    std::vector<std::string> rows = pane->screen();
    return song_shown(*pane) > stopped_during && row_of(rows, "$ fg") >= 0 &&
           last_row_of(rows, "Processing : ") > row_of(rows, "$ fg");
  }, run_deadline_ms))
      << joined(pane->screen());
  pane->type("qwerty");
  ASSERT_TRUE(eventually([&] { return shows(*pane, "Songs Converted"); }, run_deadline_ms)) << joined(pane->screen());
  ASSERT_TRUE(eventually([&] {
    std::vector<std::string> rows = pane->screen();
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return !rows.empty() && rows.back() == "$";
  })) << joined(pane->screen());
  pane->line("echo status=$?");
  EXPECT_TRUE(eventually([&] { return shows(*pane, "status=0"); })) << joined(pane->screen());
  EXPECT_EQ(count_containing(written_lines(*pane), "qwerty"), 0) << joined(written_lines(*pane));
  expect_right_results();
  pane->type("typed-after-exit");
  EXPECT_TRUE(eventually([&] { return shows(*pane, "$ typed-after-exit"); })) << joined(pane->screen());
  EXPECT_EQ(pane->format("#{cursor_flag}"), "1");
}

}  // namespace
