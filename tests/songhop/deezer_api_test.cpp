// The Deezer requests on their own, against fakeweb (and a server that resets a kept connection).
#include <gtest/gtest.h>

#include <cstdlib>

#include "deezer_api.h"
#include "fakeweb_server.h"
#include "json_read.h"
#include "rough_server.h"
#include "sample_catalogue.h"
#include "web_request.h"

namespace {

// Points the settings at the server; each test runs in a process of its own, so the
// settings are read after this.
void use(const fakeweb_server& server) {
  for (const auto& [name, value] : server.settings()) ::setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace

TEST(DeezerApi, TrackListsAreReadWholeAcrossPages) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  use(server);
  json_value album;
  deezer_album_by_upc(std::string("0") + sample::thirty_rooms_deezer_upc, album);
  json_value list;
  str2json(deezer_album_tracks(json_text(json_member(album, "tracklist"))), list, nullptr);
  EXPECT_EQ(json_member(list, "data").size(), 30u);
  EXPECT_EQ(json_int(json_member(list, "total")), 30);
  EXPECT_EQ(json_text(json_member(json_element(json_member(list, "data"), 26), "isrc")), sample::thirty_rooms_27th_isrc);
  EXPECT_FALSE(list.contains("next"));
}

// Addresses in Deezer's answers are outside input: only those that lead back to the Deezer
// API are followed; anything else, an option-like word above all, is never asked for.
TEST(DeezerApi, AddressesOutsideTheApiAreNotFollowed) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  use(server);
  std::size_t before = server.log_lines().size();
  for (const std::string& address : {std::string("-o/tmp/tunebridge-owned"), std::string("file:///etc/passwd"),
                                     server.base() + "/spotify-api/v1/albums/x", std::string("")})
    EXPECT_EQ(deezer_album_tracks(address), "") << address;
  EXPECT_EQ(server.log_lines().size(), before);
}

// Deezer resets the kept connection halfway through the second answer: that request is made
// again, on a fresh connection, and its answer comes whole.
TEST(DeezerApi, ARequestWhoseKeptConnectionIsResetIsMadeAgain) {
  const std::string album = "{\"id\":302460,\"link\":\"https://www.deezer.com/album/302460\"}";
  rough_server deezer(rough_mode::reset_kept, album);
  ASSERT_FALSE(deezer.base().empty());
  ::setenv("DEEZER_API_URL", deezer.base().c_str(), 1);
  json_value first, second;
  EXPECT_EQ(deezer_get(deezer.base() + "/album/302460", first), album);
  EXPECT_EQ(deezer_get(deezer.base() + "/album/302460", second), album);
  EXPECT_EQ(json_int(json_member(second, "id")), 302460);
  EXPECT_EQ(deezer.requests(), 3);
  EXPECT_EQ(deezer.connections(), 2);
}
