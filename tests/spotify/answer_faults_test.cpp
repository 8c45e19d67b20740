// The Spotify client against broken answers: a server error, an HTML page, an empty or cut
// body, a dropped connection, met once, are asked again and the reading is whole; met on
// every try, they are no answer, never an empty result nor part of a reading. A playlist
// edited while it is read is read again. Settings are read once per process and each test
// runs in a process of its own, so every test serves the sample catalogue with its own faults.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "encoders.h"
#include "fakeweb_server.h"
#include "json_read.h"
#include "no_answer.h"
#include "sample_catalogue.h"
#include "spotify_album.h"
#include "spotify_token.h"
#include "spotify_track.h"

namespace {

class AnswerFaults : public ::testing::Test {
 protected:
  void serve(const std::vector<std::string>& options) {
    server_ = std::make_unique<fakeweb_server>(options);
    ASSERT_TRUE(server_->running()) << server_->error_output();
    for (const auto& [name, value] : server_->settings()) ::setenv(name.c_str(), value.c_str(), 1);
  }
  std::string token() const {
    return get_spy_token(base64_encode(std::string(sample::client_id) + ":" + sample::client_secret));
  }
  // The playlist's links in order, or nothing when it was not read whole.
  int read(const char* playlist, std::vector<std::string>& links) const {
    std::vector<spy_tag__> tracks;
    std::string name;
    int result = spy_pl2tags(std::string("spotify:playlist:") + playlist, tracks, token(), name, "");
    links.clear();
    for (const spy_tag__& t : tracks) links.push_back(t.link);
    return result;
  }
  std::vector<std::string> log() const { return server_->log_lines(); }

  std::unique_ptr<fakeweb_server> server_;
};

// Long Haul is read in four requests: the name and three pages. Each of its requests, in two
// readings, meets another broken answer once.
TEST_F(AnswerFaults, BrokenAnswersMetOnceAreAskedAgainAndTheReadingIsWhole) {
  serve(fault_options({"spotify-accounts:503:1", "spotify-api:503:1", "spotify-api:html:3", "spotify-api:cut:5",
                       "spotify-api:drop:7", "spotify-api:empty:9", "spotify-api:html502:11", "spotify-api:500:13",
                       "spotify-api:deep:15"}));
  std::vector<std::string> first, second;
  EXPECT_EQ(read(sample::long_haul, first), spy_playlist_read);
  EXPECT_EQ(read(sample::long_haul, second), spy_playlist_read);
  EXPECT_EQ(first.size(), 250u);
  EXPECT_EQ(first, second);
}

// A cut page is no page: none of its entries is used, and the reading is reported incomplete.
TEST_F(AnswerFaults, APageCutOnEveryTryIsNeverPartlyUsed) {
  serve({"--fault-every", "spotify-api:cut:1"});
  std::vector<spy_tag__> tracks(1);
  std::string name = "unchanged";
  EXPECT_EQ(spy_pl2tags(std::string("spotify:playlist:") + sample::long_haul, tracks, token(), name, ""),
            spy_playlist_incomplete);
  EXPECT_EQ(tracks.size(), 1u);
  EXPECT_EQ(name, "unchanged");
}

// The first entry is taken away between the first and the second page: read again from the
// start, the playlist comes whole as it now stands, no entry skipped.
TEST_F(AnswerFaults, APlaylistEditedWhileItIsReadIsReadAgain) {
  serve({"--playlist-edit-at", "3"});
  std::vector<std::string> links, again;
  ASSERT_EQ(read(sample::long_haul, links), spy_playlist_read);
  ASSERT_EQ(read(sample::long_haul, again), spy_playlist_read);
  EXPECT_EQ(links.size(), 249u);
  EXPECT_EQ(links, again);
  std::string first_page = std::string("spotify-api GET /v1/playlists/") + sample::long_haul + "/items";
  int first_pages = 0;
  for (const std::string& line : log()) first_pages += line.find(first_page) == 0 && line.find("offset=0 ") != std::string::npos;
  EXPECT_EQ(first_pages, 3);  // the reading that met the edit, the one after it, and the second reading
}

TEST_F(AnswerFaults, APlaylistThatKeepsChangingIsNotConverted) {
  serve({"--playlist-edit-at", "3,5,7,9"});
  std::vector<std::string> links;
  EXPECT_EQ(read(sample::long_haul, links), spy_playlist_changing);
  EXPECT_TRUE(links.empty());
}

// Long Haul's second page (its third request) loses its connection on every try: the reading
// is reported incomplete and leaves no record.
TEST_F(AnswerFaults, APlaylistPageThatNeverGetsAResponseIsReportedAndLeavesNoRecords) {
  serve(fault_options({"spotify-api:drop:3,4,5,6,7"}));
  std::vector<spy_tag__> tracks(1);
  std::string name;
  EXPECT_EQ(spy_pl2tags(std::string("spotify:playlist:") + sample::long_haul, tracks, token(), name, ""),
            spy_playlist_incomplete);
  EXPECT_EQ(tracks.size(), 1u);
}

// No response is never an empty result: the album is not "not found", the client not "wrong".
TEST_F(AnswerFaults, AnAlbumAndATokenThatNeverGetAResponseAreNoAnswer) {
  serve({"--fault-every", "spotify-api:drop:1", "--fault-at", "spotify-accounts:drop:2,3,4,5,6"});
  std::string t = token();
  EXPECT_THROW(spy_get_album_json(std::string("spotify:album:") + sample::fifty_one_postcards, t, "IN"), no_answer__);
  EXPECT_THROW(token(), no_answer__);
}

// A token service that does not answer is no wrong client.
TEST_F(AnswerFaults, ATokenServiceThatDoesNotAnswerIsNoWrongClient) {
  serve({"--fault-every", "spotify-accounts:503:1"});
  EXPECT_THROW(token(), no_answer__);
}

TEST_F(AnswerFaults, AlbumPagesAndSearchesMetOnceBrokenAreAskedAgain) {
  // The album of 51 tracks takes two requests; the search one.
  serve(fault_options({"spotify-api:html502:2", "spotify-api:cut:4"}));
  std::string t = token();
  json_value album = spy_get_album_json(std::string("spotify:album:") + sample::fifty_one_postcards, t, "IN");
  EXPECT_EQ(json_member(json_member(album, "tracks"), "items").size(), 51u);
  json_value search = spy_search_isrc(sample::midnight_harbour_first_isrc, t, "");
  EXPECT_EQ(json_int(json_member(json_member(search, "tracks"), "total")), 2);
}

// Only an ISRC goes into the search: an empty text or one of another shape asks nothing.
TEST_F(AnswerFaults, ASearchAsksOnlyForAnIsrc) {
  serve({});
  std::string t = token();
  std::size_t before = log().size();
  for (const std::string& isrc : {std::string(), std::string("GBLNT1900001&type=album"), std::string("GB{LNT}[19]01"),
                                  std::string("gblnt1900001")})
    EXPECT_TRUE(spy_search_isrc(isrc, t, "").is_null()) << isrc;
  EXPECT_EQ(log().size(), before);
}

}  // namespace
