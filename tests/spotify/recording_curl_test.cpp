// Through a stand-in for curl that records every run and can fail one: no secret on any
// command line, and requests that get no response are reported, never taken as the whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "spotify_album.h"
#include "spotify_environment.h"
#include "spotify_token.h"
#include "spotify_track.h"
#include "test_catalogue.h"

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(
    new spotify_environment({}, {{"CURL_EXE", RECORDING_CURL}}));

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class RecordingCurl : public ::testing::Test {
 protected:
  void SetUp() override { setenv("RECORDING_CURL_DIR", runs_.path().c_str(), 1); }
  int run_count() const { return std::atoi(file_text(runs_.file("count")).c_str()); }
  std::string arguments(int run) const { return file_text(runs_.file("args." + std::to_string(run))); }
  std::string input(int run) const { return file_text(runs_.file("stdin." + std::to_string(run))); }
  // The next run with this number (counted from now) ends without a response.
  void fail_run(int from_now) const {
    std::ofstream(runs_.file("fail_at")) << run_count() + from_now;
  }

  temp_folder runs_;
};

TEST_F(RecordingCurl, SecretsReachCurlOnItsStandardInputOnly) {
  temp_folder saved;
  std::string token = generate_and_save_spy_token(saved.file("spotify_token"), saved.file("spotify_client"),
                                                  plain_client(), true);
  ASSERT_FALSE(token.empty());
  std::vector<spy_tag__> tracks;
  std::string name;
  ASSERT_EQ(spy_pl2tags(std::string("spotify:playlist:") + test_catalogue::mixed_bag, tracks, token, name, ""),
            spy_playlist_read);
  ASSERT_FALSE(spy_get_album_json(std::string("spotify:album:") + test_catalogue::fifty_one_songs, token, "IN")
                   .isNull());
  ASSERT_TRUE(spy_search_isrc(test_catalogue::two_voices_isrc, token, "").isMember("tracks"));

  ASSERT_EQ(run_count(), 6);
  for (int run = 1; run <= run_count(); ++run) {
    SCOPED_TRACE("run " + std::to_string(run) + ": " + arguments(run));
    for (const std::string& secret : {token, encoded_client(), std::string(test_catalogue::client_id),
                                      std::string(test_catalogue::client_secret)})
      EXPECT_EQ(arguments(run).find(secret), std::string::npos);
    EXPECT_NE(arguments(run).find("--config\n-\n"), std::string::npos);
    std::string header = run == 1 ? "Authorization: Basic " + encoded_client() : "Authorization: Bearer " + token;
    EXPECT_NE(input(run).find("header = \"" + header + "\""), std::string::npos) << input(run);
  }
}

TEST_F(RecordingCurl, PlaylistWhosePageGetsNoResponseIsReportedAndLeavesNoRecords) {
  std::string token = client_token();
  struct failing_case__ {
    int run;  // 1: the name, 2: the first page, 3: the second page
    int result;
  };
  const failing_case__ cases[] = {
      {1, spy_playlist_failed},
      {2, spy_playlist_incomplete},
      {3, spy_playlist_incomplete},
  };
  for (const failing_case__& c : cases) {
    SCOPED_TRACE("failing run " + std::to_string(c.run));
    fail_run(c.run);
    std::vector<spy_tag__> tracks(1);
    std::string name;
    EXPECT_EQ(spy_pl2tags(std::string("spotify:playlist:") + test_catalogue::long_road, tracks, token, name, ""),
              c.result);
    EXPECT_EQ(tracks.size(), 1u);
  }
  EXPECT_NE(std::string(spy_playlist_incomplete_message).find("nothing converted"), std::string::npos);
}

TEST_F(RecordingCurl, AlbumWhoseLaterPageGetsNoResponseIsNull) {
  std::string token = client_token();
  fail_run(2);
  EXPECT_TRUE(spy_get_album_json(std::string("spotify:album:") + test_catalogue::fifty_one_songs, token, "IN")
                  .isNull());
}

TEST_F(RecordingCurl, TokenRequestWithoutResponseGivesTheEmptyToken) {
  fail_run(1);
  EXPECT_EQ(get_spy_token(encoded_client()), "");
}

}  // namespace
