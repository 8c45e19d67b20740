// Where the access token comes from: given, saved by an earlier run, or made from the
// client; what is saved of it, and that nothing is saved in the clear.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "credential_file.h"
#include "curl_call.h"
#include "sample_catalogue.h"
#include "sample_results.h"
#include "songhop_install.h"

namespace {

const std::string road_trip = playlist_link(sample::road_trip);
const std::string accounts_post = "spotify-accounts POST /api/token 200";

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct saving_case {
  const char* name;
  bool give_token;
  bool give_client;
  bool refuse_saving;
  bool token_saved;
  bool client_saved;
};

class Saving : public ::testing::TestWithParam<saving_case> {};

TEST_P(Saving, SavesWhatTheRunAllowsSealedAndForTheUserOnly) {
  const saving_case& c = GetParam();
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  std::string token = user_token(server);
  std::size_t before = server.log_lines().size();
  std::vector<std::string> args = {road_trip};
  if (c.give_token) args.insert(args.end(), {"--token", token});
  if (c.give_client) args.insert(args.end(), {"--client", sample_client()});
  if (c.refuse_saving) args.push_back("--no-saving-token-client");

  program_result r = songhop.run(server, args);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(file_lines(songhop.started("Road Trip_converted.txt")), road_trip_results().converted);
  // A given token is used as it is: no token is made.
  EXPECT_EQ(requests_of(request_log(server, before), "spotify-accounts").empty(), c.give_token);

  EXPECT_EQ(file_exists(songhop.beside("spotify_token")), c.token_saved);
  EXPECT_EQ(file_exists(songhop.beside("spotify_client")), c.client_saved);
  for (const char* name : {"spotify_token", "spotify_client"}) {
    std::string path = songhop.beside(name);
    if (!file_exists(path)) continue;
    EXPECT_EQ(file_mode(path), 0600u) << name;
    std::string text = file_text(path);
    EXPECT_FALSE(holds(text, token)) << name;
    EXPECT_FALSE(holds(text, sample::client_secret)) << name;
    EXPECT_FALSE(holds(text, sample::client_id)) << name;
    EXPECT_FALSE(holds(text, basic_credentials(sample::client_id, sample::client_secret))) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sample, Saving,
    ::testing::Values(saving_case{"GivenToken", true, false, false, true, false},
                      saving_case{"GivenTokenAndClient", true, true, false, true, true},
                      saving_case{"TokenMadeFromTheClient", false, true, false, true, true},
                      saving_case{"SavingRefused", true, true, true, false, false},
                      saving_case{"TokenMadeWithSavingRefused", false, true, true, false, false}),
    [](const ::testing::TestParamInfo<saving_case>& info) { return std::string(info.param.name); });

// A token the user gives is never replaced, even when a client would make a new one.
TEST(Token, GivenTokenThatExpiredEndsTheRunAndSavesNothing) {
  fakeweb_server server({"--token-expires-after", "2"});
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  std::string token = user_token(server);
  spend_token(server, token, 2);
  std::size_t before = server.log_lines().size();

  program_result r = songhop.run(server, {road_trip, "--token", token, "--client", sample_client()});
  EXPECT_EQ(r.status, 1);
  std::string message = "\n\tERROR... access token has expired\n";
  EXPECT_EQ(closing_lines(r, message), message) << r.output;
  EXPECT_EQ(request_log(server, before),
            std::vector<std::string>{"spotify-api GET /v1/playlists/" + std::string(sample::road_trip) + " 401"});
  EXPECT_FALSE(file_exists(songhop.beside("spotify_token")));
  EXPECT_FALSE(file_exists(songhop.beside("spotify_client")));
  EXPECT_TRUE(folder_names(songhop.start_folder.path()).empty());
}

// The saved token serves a later run; a client given then is not saved while it is not needed.
TEST(Token, SavedTokenServesTheNextRun) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  ASSERT_EQ(songhop.run(server, {road_trip, "--token", user_token(server)}).status, 0);
  std::size_t before = server.log_lines().size();

  program_result r = songhop.run(server, {road_trip, "--client", sample_client()});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(requests_of(request_log(server, before), "spotify-accounts").empty());
  EXPECT_EQ(file_lines(songhop.started("Road Trip_converted_2.txt")), road_trip_results().converted);
  EXPECT_FALSE(file_exists(songhop.beside("spotify_client")));
}

// The saved token runs out on the second page of three: a new one is made from the saved
// client and the playlist is read again from its start, so every entry comes once.
TEST(Token, SavedTokenThatExpiresWhileReadingIsRenewedWithTheSavedClient) {
  fakeweb_server reference_server;
  ASSERT_TRUE(reference_server.running()) << reference_server.error_output();
  songhop_install reference;
  ASSERT_EQ(reference.run(reference_server, {playlist_link(sample::long_haul), "--client", sample_client()}).status,
            0);
  std::vector<std::string> expected = file_lines(reference.started("Long Haul_converted.txt"));
  ASSERT_EQ(expected.size(), 250u);

  fakeweb_server server({"--token-expires-after", "4"});
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  std::string token = user_token(server);
  spend_token(server, token, 2);
  std::size_t before = server.log_lines().size();
  // Saved as an earlier run saves them: sealed under the install's key.
  setenv("XDG_CONFIG_HOME", songhop.key_folder.path().c_str(), 1);
  ASSERT_TRUE(save_credential(songhop.beside("spotify_token"), token));
  ASSERT_TRUE(save_credential(songhop.beside("spotify_client"), sample_client()));
  std::string first_saved = file_lines(songhop.beside("spotify_token")).front();

  program_result r = songhop.run(server, {playlist_link(sample::long_haul)});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(file_lines(songhop.started("Long Haul_converted.txt")), expected);
  EXPECT_FALSE(file_exists(songhop.started("Long Haul_failed.txt")));

  std::vector<std::string> log = request_log(server, before);
  const std::string playlist = "spotify-api GET /v1/playlists/" + std::string(sample::long_haul);
  ASSERT_GE(log.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 8),
            (std::vector<std::string>{playlist + " 200", playlist + "/items 200", playlist + "/items 401", accounts_post,
                                      playlist + " 200", playlist + "/items 200", playlist + "/items 200",
                                      playlist + "/items 200"}));
  // New tokens are saved below the old one, which stays.
  std::vector<std::string> saved = file_lines(songhop.beside("spotify_token"));
  EXPECT_GE(saved.size(), 2u);
  EXPECT_EQ(saved.front(), first_saved);
}

// The message says what to give: a run has no client at all.
TEST(Token, NoTokenAndNoClientEndTheRun) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  program_result r = songhop.run(server, {road_trip});
  EXPECT_EQ(r.status, 1);
  std::string message =
      "\n\tUnable to retrieve access token, ERROR with Client ID/Secret...\n\tNo client was given or saved: give the "
      "client with SPOTIFY_CLIENT or --client, or log in with --login...\n";
  EXPECT_EQ(output_end(r, message.size()), message) << r.output;
  EXPECT_EQ(request_log(server), std::vector<std::string>{"spotify-accounts POST /api/token 400"});
  EXPECT_EQ(folder_names(songhop.program_folder.path()), (std::vector<std::string>{"portable", "songhop", "sources_songhop"}));
  EXPECT_TRUE(folder_names(songhop.start_folder.path()).empty());
}

}  // namespace
