// 429 answers that are waited out: fakeweb refuses the 3rd and the 6th Web API request with
// Retry-After: 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json_read.h"
#include "spotify_album.h"
#include "spotify_environment.h"
#include "spotify_track.h"
#include "test_catalogue.h"

namespace {

// Reads a playlist and then runs a search while the server refuses one request of each, and checks
// that both results are complete. The server counts requests across both calls, so their order
// decides which ones are refused.
const auto* const environment = ::testing::AddGlobalTestEnvironment(
    new spotify_environment({"--spotify-429-at", "3,6", "--retry-after", "1"}));

TEST(RateLimit, WaitedOutInTheMiddleOfAPlaylistAndOfASearch) {
  std::string token = client_token();
  std::vector<spy_tag__> tracks;
  std::string name;
  ASSERT_EQ(spy_pl2tags(std::string("spotify:playlist:") + test_catalogue::long_road, tracks, token, name, ""),
            spy_playlist_read);
  EXPECT_EQ(tracks.size(), 250u);
  // Entry 249 of a repeating pool of 101 songs: 249 % 101 = 47, the 48th song.
  EXPECT_EQ(tracks.back().title, "Fifty Songs 48");

  json_value answer = spy_search_isrc(test_catalogue::two_voices_isrc, token, "");
  EXPECT_EQ(json_int(json_member(json_member(answer, "tracks"), "total")), 2);

  std::vector<std::string> statuses;
  for (const std::string& line : spotify_requests())
    if (line.compare(0, 12, "spotify-api ") == 0) statuses.push_back(line.substr(line.rfind(' ') + 1));
  // Playlist, page 1, page 2 refused and repeated, page 3, then the search refused and repeated.
  EXPECT_EQ(statuses, (std::vector<std::string>{"200", "200", "429", "200", "200", "429", "200"}));
}

}  // namespace
