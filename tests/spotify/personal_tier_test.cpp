// An app in the personal tier: Spotify refuses a client-credentials token the entries of a
// playlist (403); the owner's own token reads them. Entries carry "item" only, as for apps
// that no longer get the older "track".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spotify_environment.h"
#include "spotify_track.h"
#include "test_catalogue.h"

namespace {

const char owner_token[] = "owner-token-1";

const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new spotify_environment({"--personal-tier", "--no-track-alias", "--user-token", owner_token}));

const std::string mixed_bag = std::string("spotify:playlist:") + test_catalogue::mixed_bag;

TEST(PersonalTier, RefusedEntriesAreReportedAsSuchNotAsAnEmptyPlaylist) {
  std::vector<spy_tag__> tracks(1);
  std::string name;
  EXPECT_EQ(spy_pl2tags(mixed_bag, tracks, client_token(), name, ""), spy_playlist_refused);
  EXPECT_EQ(tracks.size(), 1u);
  EXPECT_NE(std::string(spy_playlist_refused_message).find("403"), std::string::npos);
}

TEST(PersonalTier, TheOwnersTokenReadsTheEntries) {
  std::vector<spy_tag__> tracks;
  std::string name;
  EXPECT_EQ(spy_pl2tags(mixed_bag, tracks, owner_token, name, ""), spy_playlist_read);
  ASSERT_EQ(tracks.size(), 3u);
  EXPECT_EQ(tracks[0].title, "Two Voices");
  EXPECT_EQ(tracks[0].album, "Duets");
  EXPECT_EQ(tracks[0].artists, "Ana Lima,Ben Okoro");
}

}  // namespace
