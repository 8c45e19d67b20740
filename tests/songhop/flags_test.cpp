// The early answers: the version and the help, each only as the one argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "songhop_install.h"

namespace {

// The help names the folder of the copy's files: portable, all of them are beside it.
std::string help_text(const songhop_install& songhop) {
  return "\n      songhop : Spotify playlist to Deezer song links\n" + std::string(89, '_') +
         "\n\n"
         "      Usage : songhop spotify-playlist-link\n"
         "      Flags : out-file, failed-file, token, client, no-saving-token-client, login\n"
         "      Pause/Resume : CTRL + P\n"
         "      Files : all next to the program (portable), in " +
         songhop.program_folder.path() + "/\n";
}

std::string version(const songhop_install&) { return TUNEBRIDGE_VERSION; }

struct early_answer {
  const char* name;
  const char* argument;
  std::string (*output)(const songhop_install&);
};

class EarlyAnswer : public ::testing::TestWithParam<early_answer> {};

TEST_P(EarlyAnswer, PrintsItAndEndsBeforeTouchingAnything) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  program_result r = songhop.run(server, {GetParam().argument});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, GetParam().output(songhop));
  EXPECT_EQ(folder_names(songhop.program_folder.path()), (std::vector<std::string>{"portable", "songhop"}));
  EXPECT_TRUE(server.log_lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Sample, EarlyAnswer,
                         ::testing::Values(early_answer{"ShortVersion", "-v", version},
                                           early_answer{"LongVersion", "--version", version},
                                           early_answer{"ShortHelp", "-h", help_text},
                                           early_answer{"LongHelp", "--help", help_text}),
                         [](const ::testing::TestParamInfo<early_answer>& info) { return std::string(info.param.name); });

// With another argument "--version" is the playlist link, and no playlist link at that.
TEST(EarlyAnswer, VersionWithAnotherArgumentIsAPlaylistLink) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  program_result r = songhop.run(server, {"--version", "--client", sample_client()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output.compare(0, 9, "\n      so"), 0) << r.output;
  std::string failed = "\n\tFailed...\n";
  EXPECT_EQ(output_end(r, failed.size()), failed) << r.output;
  // The token was made, then the link read without asking Spotify.
  EXPECT_EQ(request_log(server), std::vector<std::string>{"spotify-accounts POST /api/token 200"});
}

}  // namespace
