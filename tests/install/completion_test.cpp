// The installed bash completion, in a real bash in a terminal: Tab offers the flags each
// program takes where they may stand, and file names only after a flag that takes a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "installed_tree.h"
#include "tmux_session.h"

namespace {

bool only_the_prompt(const std::vector<std::string>& rows) {
  return !rows.empty() && rows[0] == "$" &&
         std::all_of(rows.begin() + 1, rows.end(), [](const std::string& row) { return row.empty(); });
}

class Completion : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(tree.installing.status, 0) << tree.installing.output;
    for (const char* name : {"found list.txt", "failed.txt"}) std::ofstream(tree.start_folder.file(name)) << "";
    pane.line("cd " + shell_quote(tree.start_folder.path()));
    for (const char* program : {"songhop", "tracklift"})
      pane.line("source " + shell_quote(tree.path(std::string("share/bash-completion/completions/") + program)));
    pane.keys("C-l");
    ASSERT_TRUE(eventually([&] { return only_the_prompt(pane.screen()); })) << joined(pane.screen());
  }

  // Types text on a fresh line (the line before cleared), presses Tab (twice: the list, when
  // there is more than one choice) and gives the rows down to the last shown once it has settled.
  std::vector<std::string> complete(const std::string& text, int tabs = 1) {
    pane.keys("C-e C-u C-l");
    eventually([&] { return only_the_prompt(pane.screen()); });
    pane.type(text);
    eventually([&] { return joined(pane.screen()).find(text) != std::string::npos; });
    for (int i = 0; i < tabs; ++i) pane.keys("Tab");
    // Bash answers at once; what it shows has settled when two looks a while apart agree.
    std::vector<std::string> before, now = pane.screen();
    do {
      before = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      now = pane.screen();
    } while (now != before);
    while (!now.empty() && now.back().empty()) now.pop_back();
    return now;
  }

  installed_tree tree;
  tmux_session pane{200, 20, "env PS1='$ ' INPUTRC=/dev/null bash --norc --noprofile"};
};

TEST_F(Completion, OffersTheFlagsOfEachProgramWhereTheyMayStand) {
  EXPECT_EQ(complete("songhop https://open.spotify.com/playlist/x --o").back(),
            "$ songhop https://open.spotify.com/playlist/x --out-file");
  EXPECT_EQ(complete("tracklift https://open.spotify.com/playlist/x --chrome-e").back(),
            "$ tracklift https://open.spotify.com/playlist/x --chrome-exe-path");

  // After the link, the program's flags; songhop has none of tracklift's own.
  std::string songhop = joined(complete("songhop https://open.spotify.com/playlist/x --", 2));
  for (const char* flag : {"--login", "--client", "--token", "--no-saving-token-client", "--out-file", "--failed-file",
                           "--report-file", "--help"})
    EXPECT_NE(songhop.find(flag), std::string::npos) << flag << "\n" << songhop;
  for (const char* flag : {"--debug", "--chrome-search", "--chrome-exe-path", "--version"})
    EXPECT_EQ(songhop.find(flag), std::string::npos) << flag << "\n" << songhop;
  std::string tracklift = joined(complete("tracklift https://open.spotify.com/playlist/x --", 2));
  for (const char* flag : {"--login", "--out-file", "--debug", "--chrome-search", "--chrome-exe-path"})
    EXPECT_NE(tracklift.find(flag), std::string::npos) << flag << "\n" << tracklift;

  // In the first place stands the playlist link, or --version or --help alone.
  std::string first = joined(complete("songhop --", 2));
  EXPECT_NE(first.find("--help"), std::string::npos) << first;
  EXPECT_NE(first.find("--version"), std::string::npos) << first;
  EXPECT_EQ(first.find("--login"), std::string::npos) << first;
}

TEST_F(Completion, OffersFileNamesOnlyAfterAFlagThatTakesAFile) {
  // A name with a blank comes back quoted for the shell.
  EXPECT_EQ(complete("songhop https://open.spotify.com/playlist/x --out-file fo").back(),
            "$ songhop https://open.spotify.com/playlist/x --out-file found\\ list.txt");
  std::string both = joined(complete("tracklift https://open.spotify.com/playlist/x --failed-file f", 2));
  EXPECT_NE(both.find("failed.txt"), std::string::npos) << both;
  EXPECT_NE(both.find("found list.txt"), std::string::npos) << both;
  // A token or a client is no file, nor is the playlist link.
  for (const char* text : {"songhop https://open.spotify.com/playlist/x --token f", "songhop f"}) {
    std::vector<std::string> screen = complete(text);
    EXPECT_EQ(screen.back(), "$ " + std::string(text)) << joined(screen);
  }
}

}  // namespace
