// 429 answers that cannot be waited out stop the run, with a message saying how long Spotify
// asks to wait. Built twice: QUOTA_ANSWERS, where the 2nd Web API request gets a quota
// answer (Retry-After: 86400), and otherwise every request answered 429 with Retry-After: 1,
// which outlasts the bounded number of waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spotify_environment.h"
#include "spotify_stop.h"
#include "spotify_track.h"
#include "test_catalogue.h"

namespace {

std::vector<std::string> server_options() {
  if (QUOTA_ANSWERS) return {"--spotify-429-at", "2", "--quota-exceeded"};
  return {"--spotify-429-every", "1", "--retry-after", "1"};
}

const auto* const environment = ::testing::AddGlobalTestEnvironment(new spotify_environment(server_options()));

TEST(RateLimitStop, PlaylistReadStopsWithTheWait) {
  std::string token = client_token();
  std::vector<spy_tag__> tracks;
  std::string name;
  try {
    spy_pl2tags(std::string("spotify:playlist:") + test_catalogue::long_road, tracks, token, name, "");
    FAIL() << "no stop reported";
  } catch (const spotify_stop__& stop) {
    EXPECT_EQ(stop.reason, spotify_stop__::rate_limited);
    EXPECT_EQ(spotify_stop_message(stop),
              QUOTA_ANSWERS ? "\tSpotify asks to wait 86400 seconds (about 24 hours) before its next answer (rate "
                              "limit), try again then..."
                            : "\tSpotify asks to wait 1 second before its next answer (rate limit), try again then...");
  }
  EXPECT_TRUE(tracks.empty());
  std::size_t refused = 0;
  for (const std::string& line : spotify_requests()) refused += line.compare(line.size() - 4, 4, " 429") == 0;
  EXPECT_EQ(refused, QUOTA_ANSWERS ? 1u : 6u);
}

}  // namespace
