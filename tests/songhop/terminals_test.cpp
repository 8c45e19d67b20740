// The real songhop in terminals of other kinds (private tmux servers): one without terminal
// capabilities gets plain lines as a file would; the window title the terminal had comes back
// when the run ends, also on Ctrl+C; in a window 20 columns wide neither the banner nor the
// progress display wraps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sample_catalogue.h"
#include "songhop_install.h"
#include "songhop_pane.h"
#include "temp_folder.h"
#include "tmux_session.h"

namespace {

const int run_deadline_ms = 90000;

std::string road_trip_arguments() {
  return shell_quote(playlist_link(sample::road_trip)) + " --client " + shell_quote(sample_client()) +
         " --no-saving-token-client";
}

// Characters, not bytes: the bar's cells take three bytes each.
std::size_t columns_of(const std::string& row) {
  std::size_t n = 0;
  for (unsigned char c : row) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// The pane runs a shell; the test types the command once everything the pane writes is
// recorded, byte for byte.
struct recorded_run {
  fakeweb_server server{{"--latency", "150"}};
  songhop_install songhop;
  temp_folder folder;
  std::string status_file = folder.file("status");
  std::string bytes_file = folder.file("bytes");
  tmux_session pane;

  recorded_run(int columns, int rows) : pane(columns, rows) {
    pane.tmux("pipe-pane -o " + shell_quote("cat >> " + shell_quote(bytes_file)));
  }
  void start(const std::string& environment) {
    std::string command = pane_command(songhop, server, 0, status_file, road_trip_arguments());
    command.replace(command.find(" env "), 5, " env " + environment + " ");
    pane.line(command);
  }
  bool ended() const {
    return eventually([&] { return !exit_status(status_file).empty(); }, run_deadline_ms);
  }
};

TEST(Terminals, WithoutTerminalCapabilitiesTheDisplayIsPlainLines) {
  struct kind {
    const char* environment;
    bool controls;  // control sequences expected
  };
  for (const kind& k : {kind{"TERM=dumb", false}, kind{"-u TERM", false}, kind{"TERM=xterm-256color", true}}) {
    SCOPED_TRACE(k.environment);
    recorded_run run(100, 30);
    ASSERT_TRUE(run.server.running()) << run.server.error_output();
    run.start(k.environment);
    ASSERT_TRUE(run.ended()) << joined(written_lines(run.pane));
    EXPECT_EQ(exit_status(run.status_file), "0");
    std::string bytes = read_file(run.bytes_file);
    EXPECT_EQ(bytes.find('\x1b') != std::string::npos, k.controls) << bytes;
    if (!k.controls) {
      // One line per song started, as when the output goes to a file.
      EXPECT_EQ(count_containing(written_lines(run.pane), "Processing : "), 10) << joined(written_lines(run.pane));
    }
    EXPECT_TRUE(shows(run.pane, "        7 of 9 Songs Converted..."));
  }
}

TEST(Terminals, TheWindowTitleComesBackAtTheEndAndOnCtrlC) {
  for (bool interrupted : {false, true}) {
    SCOPED_TRACE(interrupted ? "Ctrl+C" : "to its end");
    recorded_run run(100, 30);
    ASSERT_TRUE(run.server.running()) << run.server.error_output();
    run.pane.line("printf '\\033]0;%s\\007' users-own-title");
    ASSERT_TRUE(eventually([&] { return run.pane.format("#{pane_title}") == "users-own-title"; }));
    run.start("TERM=xterm-256color");
    ASSERT_TRUE(eventually([&] { return run.pane.format("#{pane_title}") == "Spotify -> Deezer"; }))
        << run.pane.format("#{pane_title}");
    if (interrupted) {
      ASSERT_TRUE(eventually([&] { return shows(run.pane, "Processing : "); }, run_deadline_ms))
          << joined(written_lines(run.pane));
      // The shell drops the rest of its command line after a Ctrl+C: no status is written.
      run.pane.keys("C-c");
    } else {
      ASSERT_TRUE(run.ended()) << joined(written_lines(run.pane));
      EXPECT_EQ(exit_status(run.status_file), "0");
    }
    EXPECT_TRUE(eventually([&] { return run.pane.format("#{pane_title}") == "users-own-title"; }))
        << run.pane.format("#{pane_title}");
  }
}

TEST(Terminals, TwentyColumnsWrapNeitherTheBannerNorTheProgressDisplay) {
  recorded_run run(20, 40);
  ASSERT_TRUE(run.server.running()) << run.server.error_output();
  run.start("TERM=xterm-256color");
  ASSERT_TRUE(eventually([&] { return shows(run.pane, " %"); }, run_deadline_ms)) << joined(written_lines(run.pane));
  // Written lines join what the terminal wrapped: none of these is wider than the window.
  std::vector<std::string> lines = written_lines(run.pane);
  int rule = row_of(lines, "____");
  ASSERT_GE(rule, 1) << joined(lines);
  EXPECT_EQ(lines[static_cast<std::size_t>(rule)], std::string(20, '_'));
  EXPECT_EQ(lines[static_cast<std::size_t>(rule) - 1], "song links") << "the title, broken at blanks";
  int bar = row_of(lines, " %");
  ASSERT_GE(bar, 0) << joined(lines);
  for (int row : {rule - 3, rule - 2, rule - 1, rule, bar - 2, bar})
    EXPECT_LE(columns_of(lines.at(static_cast<std::size_t>(row))), 20u) << lines.at(static_cast<std::size_t>(row));
  EXPECT_EQ(columns_of(lines.at(static_cast<std::size_t>(bar))), 20u) << "the bar fills the width";
  ASSERT_TRUE(run.ended()) << joined(written_lines(run.pane));
}

}  // namespace
