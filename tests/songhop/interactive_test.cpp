// songhop started without arguments in a real terminal (a private tmux server): the four
// prompts, secrets not echoed, prompts and answers erased, and the closing Enter prompt, also
// when the run fails in its loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sample_catalogue.h"
#include "songhop_install.h"
#include "songhop_pane.h"
#include "temp_folder.h"
#include "tmux_session.h"

namespace {

// As they show: a row's trailing blanks are not told from empty cells.
const char playlist_prompt[] = "        Enter Spotify playlist URl/URI :";
const char token_prompt[] = "        Enter Spotify access token otherwise skip :";
const char client_prompt[] =
    "        Enter Spotify Client ID and Client Secret as ID:SECRET or base64 encoded otherwise skip if already "
    "provided :";
const char save_prompt[] = "        Enter y/n to save the client/token for further use (default=y) in ";
const char banner_title[] = "      songhop : Spotify playlist to Deezer song links";
const char enter_prompt[] = "        Press Enter to exit...";
const int run_deadline_ms = 60000;

struct answers {
  std::string link;
  std::string token;
  std::string client;
  std::string save;
};

// Answers the four prompts, each once it shows; the secrets must not show as they are typed.
void answer_prompts(const tmux_session& pane, const songhop_install& songhop, const answers& a) {
  ASSERT_TRUE(eventually([&] { return shows(pane, playlist_prompt); })) << joined(written_lines(pane));
  pane.line(a.link);
  ASSERT_TRUE(eventually([&] { return shows(pane, token_prompt); })) << joined(written_lines(pane));
  pane.line(a.token);
  ASSERT_TRUE(eventually([&] { return shows(pane, client_prompt); })) << joined(written_lines(pane));
  pane.line(a.client);
  std::string asked = std::string(save_prompt) + songhop.program_folder.path() + "/ folder :";
  ASSERT_TRUE(eventually([&] { return shows(pane, asked); })) << joined(written_lines(pane));
  std::string screen = joined(written_lines(pane));
  EXPECT_NE(screen.find(std::string(playlist_prompt) + " " + a.link), std::string::npos) << screen;
  if (!a.token.empty()) {
    EXPECT_EQ(screen.find(a.token), std::string::npos) << screen;
  }
  if (!a.client.empty()) {
    EXPECT_EQ(screen.find(sample::client_secret), std::string::npos) << screen;
  }
  pane.line(a.save);
}

// The banner as a window of this width shows it: its rule never wider than the window, its
// title broken into lines that fit when it does not.
std::vector<std::string> banner_rows(int columns) {
  if (columns < 55) return {"songhop : Spotify playlist to Deezer", "song links", std::string(columns, '_')};
  return {banner_title, std::string(std::min(columns, 89), '_')};
}

// The closing message of a run that converts Road Trip: the summary, then the files it wrote.
const std::vector<std::string> road_trip_summary = {
    "        7 of 9 Songs Converted...", "        Songs found     : Road Trip_converted.txt",
    "        Songs not found : Road Trip_failed.txt", "        Report page     : Road Trip_report.html",
    "        Sheet           : Road Trip_report.csv"};

// What stays of the start once the run waits for Enter: the banner, then where the prompts
// were only the closing message and the Enter prompt; no prompt, no answer, no secret.
void expect_prompts_erased(const std::vector<std::string>& lines, const answers& a, int columns,
                           const std::vector<std::string>& message) {
  std::string text = joined(lines);
  for (const char* prompt : {playlist_prompt, token_prompt, client_prompt, save_prompt})
    EXPECT_EQ(text.find(prompt), std::string::npos) << prompt << "\n" << text;
  EXPECT_EQ(text.find(a.link), std::string::npos) << text;
  if (!a.token.empty()) {
    EXPECT_EQ(text.find(a.token), std::string::npos) << text;
  }
  EXPECT_EQ(text.find(sample::client_secret), std::string::npos) << text;

  std::vector<std::string> expected = banner_rows(columns);
  int title = row_of(lines, expected.front());
  ASSERT_GE(title, 0) << text;
  // Banner: title, rule, empty line; the row where the prompts began; then exiting's message.
  expected.insert(expected.end(), {"", ""});
  expected.insert(expected.end(), message.begin(), message.end());
  expected.insert(expected.end(), {"", enter_prompt});
  std::vector<std::string> shown(lines.begin() + title, lines.end());
  EXPECT_EQ(shown, expected) << text;
}

struct start_case {
  const char* name;
  int columns;
  int rows;
  int lines_before;  // output above the banner, so the prompts start near the window's bottom
  const char* save;  // only "n" or "N" refuses saving
  bool saved;
};

class InteractiveStart : public ::testing::TestWithParam<start_case> {};

TEST_P(InteractiveStart, PromptsAreAnsweredErasedAndTheRunWaitsForEnter) {
  const start_case& c = GetParam();
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  answers a{playlist_link(sample::road_trip), user_token(server), sample_client(), c.save};
  temp_folder status_folder;
  std::string status_file = status_folder.file("status");
  tmux_session pane(c.columns, c.rows, pane_command(songhop, server, c.lines_before, status_file));

  ASSERT_NO_FATAL_FAILURE(answer_prompts(pane, songhop, a));
  ASSERT_TRUE(eventually([&] { return shows(pane, "Press Enter to exit..."); }, run_deadline_ms))
      << joined(written_lines(pane));
  EXPECT_EQ(exit_status(status_file), "");
  std::vector<std::string> lines = written_lines(pane);
  expect_prompts_erased(lines, a, c.columns, road_trip_summary);
  if (c.lines_before > 0) {
    int title = row_of(lines, banner_rows(c.columns).front());
    ASSERT_GE(title, 3);
    EXPECT_EQ(lines[static_cast<std::size_t>(title) - 3], std::to_string(c.lines_before)) << joined(lines);
  }
  EXPECT_EQ(file_lines(songhop.started("Road Trip_converted.txt")).size(), 7u);
  EXPECT_EQ(file_exists(songhop.beside("spotify_token")), c.saved);
  EXPECT_EQ(file_exists(songhop.beside("spotify_client")), c.saved);

  pane.keys("Enter");
  EXPECT_TRUE(eventually([&] { return !exit_status(status_file).empty(); }));
  EXPECT_EQ(exit_status(status_file), "0");
}

INSTANTIATE_TEST_SUITE_P(Sample, InteractiveStart,
                         ::testing::Values(start_case{"AtTheTopSavingRefused", 100, 30, 0, "n", false},
                                           start_case{"NearTheBottomOfANarrowWindow", 40, 24, 60, "no", true}),
                         [](const ::testing::TestParamInfo<start_case>& info) { return std::string(info.param.name); });

// Answers piped in while the output is a terminal: nothing is echoed, so the prompts stand
// one after another on the same rows, and only those rows are erased; the banner stays.
TEST(InteractiveStart, PipedAnswersEraseOnlyThePromptRows) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  answers a{playlist_link(sample::road_trip), user_token(server), "", "n"};
  temp_folder status_folder;
  std::string status_file = status_folder.file("status");
  std::string command = pane_command(songhop, server, 0, status_file);
  std::string env_start = "env";
  std::string piped = "printf '%s\\n' " + shell_quote(a.link) + " " + shell_quote(a.token) + " '' n '' | env";
  command.replace(command.find(env_start), env_start.size(), piped);
  tmux_session pane(80, 24, command);

  ASSERT_TRUE(eventually([&] { return !exit_status(status_file).empty(); }, run_deadline_ms))
      << joined(written_lines(pane));
  EXPECT_EQ(exit_status(status_file), "0");
  // The program has ended: what tmux adds below a finished pane is not the program's.
  std::vector<std::string> lines = written_lines(pane);
  int end = row_of(lines, enter_prompt);
  ASSERT_GE(end, 0) << joined(lines);
  lines.resize(static_cast<std::size_t>(end) + 1);
  expect_prompts_erased(lines, a, 80, road_trip_summary);
}

// Ctrl+Z at the token prompt: while songhop is stopped the shell echoes what is typed; after
// fg the token is again not shown as it is typed, and the run goes on. The pane runs a shell
// with job control, which runs songhop.
TEST(InteractiveStart, CtrlZAtTheTokenPromptGivesTheShellItsEchoAndFgHidesTheTokenAgain) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  std::string token = user_token(server);
  tmux_session pane(100, 30);
  pane.line(songhop_command(songhop, server));
  ASSERT_TRUE(eventually([&] { return shows(pane, playlist_prompt); })) << joined(written_lines(pane));
  pane.line(playlist_link(sample::road_trip));
  ASSERT_TRUE(eventually([&] { return shows(pane, token_prompt); })) << joined(written_lines(pane));

  pane.keys("C-z");
  ASSERT_TRUE(eventually([&] { return shows(pane, "Stopped"); })) << joined(written_lines(pane));
  pane.type("typed-while-stopped");
  EXPECT_TRUE(eventually([&] { return shows(pane, "$ typed-while-stopped"); })) << joined(written_lines(pane));
  pane.keys("C-u");
  pane.line("fg");
  ASSERT_TRUE(eventually([&] { return count_containing(written_lines(pane), "$ fg") == 1; }))
      << joined(written_lines(pane));
  pane.type(token);
  ASSERT_FALSE(eventually([&] { return shows(pane, token); }, 1000)) << joined(written_lines(pane));
  pane.keys("Enter");
  ASSERT_TRUE(eventually([&] { return shows(pane, client_prompt); })) << joined(written_lines(pane));
  pane.line("");
  ASSERT_TRUE(eventually([&] { return shows(pane, save_prompt); })) << joined(written_lines(pane));
  pane.line("n");
  ASSERT_TRUE(eventually([&] { return shows(pane, "Press Enter to exit..."); }, run_deadline_ms))
      << joined(written_lines(pane));
  EXPECT_TRUE(shows(pane, "        7 of 9 Songs Converted...")) << joined(written_lines(pane));
  EXPECT_FALSE(shows(pane, token)) << joined(written_lines(pane));
  pane.keys("Enter");
  pane.line("echo status=$?");
  EXPECT_TRUE(eventually([&] { return shows(pane, "status=0"); })) << joined(written_lines(pane));
  EXPECT_EQ(file_lines(songhop.started("Road Trip_converted.txt")).size(), 7u);
}

// The token runs out in the loop and no client is known: the display is gone before the
// message, which stands where the display stood, the songs done are written, and the Enter
// prompt still waits.
TEST(InteractiveStart, FailureInTheLoopEndsWithTheMessageAndTheEnterPrompt) {
  fakeweb_server server({"--token-expires-after", "4"});
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  answers a{playlist_link(sample::road_trip), user_token(server), "", "n"};
  temp_folder status_folder;
  std::string status_file = status_folder.file("status");
  // One song at a time (the setting, as no flag can be given here): the two songs done before
  // the expiry are the first two.
  std::string command = pane_command(songhop, server, 0, status_file);
  command.replace(command.find(" env "), 5, " env CONVERSION_JOBS=1 ");
  tmux_session pane(80, 24, command);

  ASSERT_NO_FATAL_FAILURE(answer_prompts(pane, songhop, a));
  ASSERT_TRUE(eventually([&] { return shows(pane, "Press Enter to exit..."); }, run_deadline_ms))
      << joined(written_lines(pane));
  EXPECT_EQ(exit_status(status_file), "");
  std::vector<std::string> lines = written_lines(pane);
  expect_prompts_erased(lines, a, 80,
                        {"        Access token got expired while processing...",
                         "        The result files hold the 2 songs done before the run stopped (2 converted)...",
                         "        Songs found     : Road Trip_converted.txt",
                         "        Report page     : Road Trip_report.html",
                         "        Sheet           : Road Trip_report.csv"});
  EXPECT_EQ(count_containing(lines, "Processing :"), 0) << joined(lines);
  EXPECT_EQ(pane.format("#{cursor_flag}"), "1");
  EXPECT_EQ(folder_names(songhop.start_folder.path()),
            (std::vector<std::string>{"Road Trip_converted.txt", "Road Trip_report.csv", "Road Trip_report.html"}));

  pane.keys("Enter");
  EXPECT_TRUE(eventually([&] { return !exit_status(status_file).empty(); }));
  EXPECT_EQ(exit_status(status_file), "1");
}

}  // namespace
