// The early answers: the version as the one argument, the help wherever it is given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "songhop_install.h"

namespace {

// The help's own lines, first: the folder of the copy's files is named; portable, all of them
// are beside it.
std::string help_head(const songhop_install& songhop) {
  return "\n      songhop : Spotify playlist to Deezer song links\n" + std::string(89, '_') +
         "\n\n"
         "      Usage : songhop spotify-playlist-link\n"
         "      Flags : out-file, failed-file, token, client, no-saving-token-client, login, report-file\n"
         "      Pause/Resume : CTRL + P\n"
         "      Files : all next to the program (portable), in " +
         songhop.program_folder.path() + "/\n";
}

// Then every flag and every setting a user sets, each on a line of its own with its meaning,
// and the exit statuses.
void expect_help(const songhop_install& songhop, const std::string& output) {
  EXPECT_EQ(output.substr(0, help_head(songhop).size()), help_head(songhop));
  for (const char* name : {"--login", "--client ID:SECRET", "--token TOKEN", "--no-saving-token-client",
                           "--out-file FILE", "--failed-file FILE", "--report-file FILE", "-h, --help", "-v, --version",
                           "SPOTIFY_CLIENT", "SPOTIFY_TOKEN", "SPOTIFY_LOGIN_PORT", "BROWSER"}) {
    std::size_t at = output.find("\n        " + std::string(name) + " ");
    ASSERT_NE(at, std::string::npos) << name << "\n" << output;
    std::size_t end = output.find('\n', at + 1);
    EXPECT_GT(end - at, std::string(name).size() + 20) << "no meaning given: " << output.substr(at, end - at);
  }
  EXPECT_NE(output.find("\n      Exit status : 0 after the summary (and --help, --version), 1 after a failure message\n"),
            std::string::npos)
      << output;
}

struct early_answer {
  const char* name;
  std::vector<std::string> arguments;
  bool help;  // else the version
};

class EarlyAnswer : public ::testing::TestWithParam<early_answer> {};

TEST_P(EarlyAnswer, PrintsItAndEndsBeforeTouchingAnything) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  program_result r = songhop.run(server, GetParam().arguments);
  EXPECT_EQ(r.status, 0);
  if (GetParam().help)
    expect_help(songhop, r.output);
  else
    EXPECT_EQ(r.output, TUNEBRIDGE_VERSION);
  EXPECT_EQ(folder_names(songhop.program_folder.path()), (std::vector<std::string>{"portable", "songhop"}));
  EXPECT_TRUE(server.log_lines().empty());
}

// The version only as the one argument; the help wherever it is given, but not as a value.
INSTANTIATE_TEST_SUITE_P(
    Sample, EarlyAnswer,
    ::testing::Values(early_answer{"ShortVersion", {"-v"}, false}, early_answer{"LongVersion", {"--version"}, false},
                      early_answer{"ShortHelp", {"-h"}, true}, early_answer{"LongHelp", {"--help"}, true},
                      early_answer{"HelpAfterOtherFlags",
                                   {"https://open.spotify.com/playlist/x", "--out-file", "--help", "--client=ID:S",
                                    "-h"},
                                   true}),
    [](const ::testing::TestParamInfo<early_answer>& info) { return std::string(info.param.name); });

}  // namespace
