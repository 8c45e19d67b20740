// Through a stand-in for curl that records every run and can fail some: no secret on any
// command line; a request that gets no response is made again, and one that never gets one
// is reported, never taken as the whole or as an empty result.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "json_read.h"
#include "no_answer.h"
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
  // The runs with these numbers (counted from now) end without a response.
  void fail_runs(const std::vector<int>& from_now) const {
    std::ofstream list(runs_.file("fail_at"));
    for (int run : from_now) list << run_count() + run << ' ';
  }
  // The run with this number fails, and so do the tries after it: it never gets a response.
  void fail_for_good(int from_now) const { fail_runs({from_now, from_now + 1, from_now + 2, from_now + 3, from_now + 4}); }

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

TEST_F(RecordingCurl, RequestsThatGetNoResponseOnceAreMadeAgain) {
  std::string token = client_token();
  // The name, the first page and the second page of the playlist each fail once.
  fail_runs({1, 3, 5});
  int before = run_count();
  std::vector<spy_tag__> tracks;
  std::string name;
  EXPECT_EQ(spy_pl2tags(std::string("spotify:playlist:") + test_catalogue::long_road, tracks, token, name, ""),
            spy_playlist_read);
  EXPECT_EQ(tracks.size(), 250u);
  EXPECT_EQ(run_count() - before, 7);  // four requests, three of them twice

  fail_runs({1, 3});
  EXPECT_EQ(json_int(json_member(json_member(spy_get_album_json(std::string("spotify:album:") +
                                                                    test_catalogue::fifty_one_songs,
                                                                token, "IN"),
                                             "tracks"),
                                 "total")),
            51);
  fail_runs({1});
  EXPECT_FALSE(get_spy_token(encoded_client()).empty());
}

TEST_F(RecordingCurl, PlaylistWhosePageNeverGetsAResponseIsReportedAndLeavesNoRecords) {
  std::string token = client_token();
  for (int run : {1, 3}) {  // the name, the second page
    SCOPED_TRACE("failing run " + std::to_string(run));
    fail_for_good(run);
    std::vector<spy_tag__> tracks(1);
    std::string name;
    EXPECT_EQ(spy_pl2tags(std::string("spotify:playlist:") + test_catalogue::long_road, tracks, token, name, ""),
              spy_playlist_incomplete);
    EXPECT_EQ(tracks.size(), 1u);
  }
  EXPECT_NE(std::string(spy_playlist_incomplete_message).find("nothing converted"), std::string::npos);
}

// "No response" is never an empty result: the album and the token are not "not found" or
// "wrong client" when Spotify could not be reached.
TEST_F(RecordingCurl, AlbumAndTokenThatNeverGetAResponseAreNoAnswer) {
  std::string token = client_token();
  fail_for_good(2);
  EXPECT_THROW(spy_get_album_json(std::string("spotify:album:") + test_catalogue::fifty_one_songs, token, "IN"),
               no_answer__);
  fail_for_good(1);
  EXPECT_THROW(get_spy_token(encoded_client()), no_answer__);
}

}  // namespace
