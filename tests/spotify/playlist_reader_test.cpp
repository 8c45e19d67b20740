// The playlist reader against fakeweb.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spotify_environment.h"
#include "spotify_track.h"
#include "test_catalogue.h"

namespace {

// Runs spy_pl2tags against a local server and checks its result code, the records it adds and the
// requests the server logged. The log keeps growing through the whole run, so a test that counts
// requests notes the log's length first and looks only at what came after. Where a token is
// fetched, that happens before the noted length, which keeps its own request out of the count.
const std::string web = "https://open.spotify.com";

// Put into the vector before a read that must fail: a size still at 1 then shows that nothing was
// added and nothing cleared. An empty vector could not show the clearing.
spy_tag__ marker_record() {
  spy_tag__ tag;
  tag.title = "already there";
  return tag;
}

TEST(PlaylistReader, ReadsTheUriAndTheWebLinkForms) {
  std::string token = client_token();
  const std::string id = test_catalogue::mixed_bag;
  // As users share them: with a share tag, a language segment, a trailing slash, blanks
  // around; whatever follows the id is not part of it.
  for (const std::string& link :
       {"spotify:playlist:" + id, web + "/playlist/" + id + "?si=xyz", web + "/playlist/" + id,
        web + "/intl-de/playlist/" + id + "?si=0a1b2c", web + "/intl-pt-br/playlist/" + id,
        web + "/playlist/" + id + "/", "  " + web + "/playlist/" + id + " \n", "\tspotify:playlist:" + id + " ",
        "open.spotify.com/playlist/" + id, web + "/playlist/" + id + "#top", web + "/playlist/" + id + "/../x"}) {
    SCOPED_TRACE(link);
    std::vector<spy_tag__> tracks;
    std::string name;
    EXPECT_EQ(spy_pl2tags(link, tracks, token, name, ""), spy_playlist_read);
    EXPECT_EQ(name, "Mixed Bag");
    ASSERT_EQ(tracks.size(), 3u);
    // The link in the records is rebuilt from the id alone, so all the forms above must end in
    // this same address.
    EXPECT_EQ(tracks[0].playlist_link, web + "/playlist/" + id);
  }
}

TEST(PlaylistReader, OtherLinksGiveFailedWithoutAnyRequest) {
  std::string token = client_token();
  const std::string id = test_catalogue::mixed_bag;
  // The malformed ids each break one rule: 21 and 23 characters miss the length by one, while the
  // ones with "-" or "[]" keep 22 characters and fail only by their alphabet.
  const std::string links[] = {
      web + "/album/" + test_catalogue::fifty_songs,
      web + "/user/fakeweb_user",
      "spotify:album:" + std::string(test_catalogue::fifty_songs),
      "https://example.com/playlist/" + id,
      "spotify:playlist:",
      "",
      // more after the id: a quote, a line break
      "spotify:playlist:" + id + "\"",
      "spotify:playlist:" + id + "\n--next",
      // ids not of a Spotify id's shape (22 base62 characters) never reach an address
      "spotify:playlist:" + id.substr(0, 21),
      "spotify:playlist:" + id + "A",
      web + "/playlist/" + id.substr(0, 11) + "-" + id.substr(12),
      web + "/playlist/..%2Fv1%2Fme",
      web + "/playlist/" + id.substr(0, 20) + "[]",
      web + "/intl-de/album/" + test_catalogue::fifty_songs,
      web + "/intl-de",
  };
  std::size_t before = spotify_requests().size();
  for (const std::string& link : links) {
    SCOPED_TRACE(link);
    std::vector<spy_tag__> tracks = {marker_record()};
    std::string name = "unchanged";
    EXPECT_EQ(spy_pl2tags(link, tracks, token, name, ""), spy_playlist_failed);
    EXPECT_EQ(tracks.size(), 1u);
    EXPECT_EQ(name, "unchanged");
  }
  // Checked once after the loop, for all links together; comparing with an empty list prints any
  // request that did go out.
  EXPECT_EQ(spotify_requests_since(before), std::vector<std::string>());
}

TEST(PlaylistReader, TokenThatWouldBreakItsHeaderRunsNoRequest) {
  std::string token = client_token();
  std::size_t before = spotify_requests().size();
  // The explicit length 2 keeps the NUL in the last tail. Built from the bare literal, the string
  // would end at the NUL, leaving the token unchanged and the read successful.
  for (const std::string& tail : {std::string("\nX-Injected: 1"), std::string("\r"), std::string("\0x", 2)}) {
    std::vector<spy_tag__> tracks;
    std::string name;
    // The link is a good one, so only the token's tail can be the cause of the failure.
    EXPECT_EQ(spy_pl2tags(std::string("spotify:playlist:") + test_catalogue::mixed_bag, tracks, token + tail,
                          name, ""),
              spy_playlist_failed);
  }
  EXPECT_EQ(spotify_requests_since(before), std::vector<std::string>());
}

// Spotify's 404 is told apart from other failures: the run says the playlist does not exist.
TEST(PlaylistReader, UnknownPlaylistIsMissing) {
  std::vector<spy_tag__> tracks;
  std::string name;
  // 22 letters pass the check of the id's shape, so this request is really sent and the answer
  // comes from the server. A shorter id would give spy_playlist_failed instead.
  EXPECT_EQ(spy_pl2tags("spotify:playlist:AAAAAAAAAAAAAAAAAAAAAA", tracks, client_token(), name, ""),
            spy_playlist_missing);
  EXPECT_TRUE(tracks.empty());
}

TEST(PlaylistReader, ReadsTwoHundredFiftyEntriesInThreePages) {
  std::string token = client_token();
  std::size_t before = spotify_requests().size();
  std::vector<spy_tag__> tracks;
  std::string name;
  ASSERT_EQ(spy_pl2tags(std::string("spotify:playlist:") + test_catalogue::long_road, tracks, token, name, ""),
            spy_playlist_read);

  std::vector<std::string> requests = spotify_requests_since(before);
  // One request for the playlist itself, then pages of 100, 100 and 50 entries; page n is
  // therefore at index n + 1.
  ASSERT_EQ(requests.size(), 4u);
  const std::string items = "spotify-api GET /v1/playlists/" + std::string(test_catalogue::long_road) + "/items?";
  for (int page = 0; page < 3; ++page) {
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(requests[page + 1].rfind(items, 0), 0u) << requests[page + 1];
    // The status right after the number pins the whole offset: 0, 100 and 200, each answered at
    // the first try.
    EXPECT_NE(requests[page + 1].find("&offset=" + std::to_string(page * 100) + " 200"), std::string::npos)
        << requests[page + 1];
  }

  ASSERT_EQ(tracks.size(), 250u);
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    // The playlist repeats a pool of 101 songs, 50 of one album and 51 of another: entry 49 is
    // "Fifty Songs 50", entry 50 "Fifty-One Songs 1", entry 101 "Fifty Songs 1" again. As 101 is
    // not the page size, a page read twice or out of order shows up as wrong titles.
    std::size_t in_pool = i % 101;
    std::string title = in_pool < 50 ? "Fifty Songs " + std::to_string(in_pool + 1)
                                     : "Fifty-One Songs " + std::to_string(in_pool - 49);
    EXPECT_EQ(tracks[i].title, title) << "entry " << i;
    // The position starts again at 1 on each page: entry 99 has 100, entry 100 has 1.
    EXPECT_EQ(tracks[i].position, static_cast<int>(i % 100) + 1) << "entry " << i;
  }
  EXPECT_EQ(tracks.back().position, 50);
}

TEST(PlaylistReader, FillsEveryFieldAndKeepsAMissingTrack) {
  std::vector<spy_tag__> tracks;
  std::string name;
  ASSERT_EQ(spy_pl2tags(std::string("spotify:playlist:") + test_catalogue::mixed_bag, tracks, client_token(),
                        name, ""),
            spy_playlist_read);
  ASSERT_EQ(tracks.size(), 3u);

  const spy_tag__& duet = tracks[0];
  EXPECT_EQ(duet.album, "Duets");
  EXPECT_EQ(duet.album_link, web + "/album/" + test_catalogue::duets);
  // Covers lead back to fakeweb, which serves them on the path i.scdn.co would.
  EXPECT_NE(duet.cover.find("/scdn/image/"), std::string::npos) << duet.cover;
  // The smallest size, the last of the album's images, for the report: here its only one.
  EXPECT_EQ(duet.small_cover, duet.cover);
  EXPECT_EQ(duet.release_date, "2018-08-17");
  EXPECT_EQ(duet.title, "Two Voices");
  EXPECT_EQ(duet.link, web + "/track/" + test_catalogue::two_voices);
  EXPECT_EQ(duet.artists, "Ana Lima,Ben Okoro");
  EXPECT_EQ(duet.duration, "180001");
  EXPECT_EQ(duet.isrc, test_catalogue::two_voices_isrc);
  EXPECT_EQ(duet.playlist, "Mixed Bag");
  EXPECT_EQ(duet.playlist_link, web + "/playlist/" + test_catalogue::mixed_bag);
  EXPECT_EQ(duet.album_artists, "Ana Lima,Ben Okoro");
  EXPECT_EQ(duet.spare, "");
  EXPECT_EQ(duet.track_number, 1);
  EXPECT_EQ(duet.total_tracks, 1);
  EXPECT_EQ(duet.position, 1);

  // An entry without a track still takes up a record, so the entry after it stays at index 2.
  const spy_tag__& missing = tracks[1];
  for (const std::string* text : {&missing.album, &missing.album_link, &missing.cover, &missing.release_date,
                                  &missing.title, &missing.link, &missing.artists, &missing.isrc,
                                  &missing.album_artists, &missing.spare, &missing.small_cover})
    EXPECT_EQ(*text, "");
  // Not in the list of empty texts above: the duration is text too, but reads "0" when there is no
  // track.
  EXPECT_EQ(missing.duration, "0");
  EXPECT_EQ(missing.track_number, 0);
  EXPECT_EQ(missing.total_tracks, 0);
  EXPECT_EQ(missing.position, 2);
  // Comes from the playlist and not from the track, so it is filled even here.
  EXPECT_EQ(missing.playlist, "Mixed Bag");

  EXPECT_EQ(tracks[2].title, "Fifty Songs 1");
  EXPECT_EQ(tracks[2].artists, "Test Band");
}

TEST(PlaylistReader, NameBecomesOneFileNameAndTheOverrideFillsTheRecords) {
  std::string token = client_token();
  std::vector<spy_tag__> tracks;
  std::string name;
  const std::string link = std::string("spotify:playlist:") + test_catalogue::night_day;
  ASSERT_EQ(spy_pl2tags(link, tracks, token, name, ""), spy_playlist_read);
  // The backslash and the slash each become an underscore, so the name cannot be taken for a path.
  EXPECT_EQ(name, "Night_Day_Dusk");
  ASSERT_EQ(tracks.size(), 1u);
  EXPECT_EQ(tracks[0].playlist, "Night_Day_Dusk");

  // The reader appends, so without this tracks[0] would still be the first read's record.
  tracks.clear();
  std::string title;
  // The override goes into the records only; name still comes from Spotify's title, and the
  // optional last argument receives that title unaltered.
  ASSERT_EQ(spy_pl2tags(link, tracks, token, name, "Evening Mix", &title), spy_playlist_read);
  EXPECT_EQ(name, "Night_Day_Dusk");
  EXPECT_EQ(title, "Night\\Day/Dusk") << "as Spotify gives it";
  EXPECT_EQ(tracks[0].playlist, "Evening Mix");
}

TEST(PlaylistReader, EmptyPlaylistIsReadWithoutRecords) {
  std::vector<spy_tag__> tracks;
  std::string name;
  EXPECT_EQ(spy_pl2tags(std::string("spotify:playlist:") + test_catalogue::nothing_yet, tracks, client_token(),
                        name, ""),
            spy_playlist_read);
  // The name is set even with no entries, so callers must tell an empty playlist from a failure by
  // the result, not by the record count.
  EXPECT_EQ(name, "Nothing Yet");
  EXPECT_TRUE(tracks.empty());
}

TEST(PlaylistReader, AppendsToTheVector) {
  std::string token = client_token();
  const std::string link = std::string("spotify:playlist:") + test_catalogue::mixed_bag;
  std::vector<spy_tag__> tracks;
  std::string name;
  ASSERT_EQ(spy_pl2tags(link, tracks, token, name, ""), spy_playlist_read);
  ASSERT_EQ(spy_pl2tags(link, tracks, token, name, ""), spy_playlist_read);
  ASSERT_EQ(tracks.size(), 6u);
  // Index 3 is the first record of the second read, behind the three of the first.
  EXPECT_EQ(tracks[3].title, "Two Voices");
}

TEST(PlaylistReader, TokenRefusedAtTheFirstRequestThrowsBeforeAnyRecord) {
  std::size_t before = spotify_requests().size();
  std::vector<spy_tag__> tracks = {marker_record()};
  std::string name = "unchanged";
  try {
    spy_pl2tags(std::string("spotify:playlist:") + test_catalogue::mixed_bag, tracks, "no-such-token", name, "");
    // Without this, a normal return would skip the check in the handler unnoticed.
    FAIL() << "no expiry reported";
  } catch (const std::string& marker) {
    EXPECT_EQ(marker, "AccessTokenExpired");
  }
  EXPECT_EQ(tracks.size(), 1u);
  EXPECT_EQ(name, "unchanged");
  // The refused request is not repeated with the same token, and no page is asked for.
  EXPECT_EQ(spotify_requests_since(before).size(), 1u);
}

}  // namespace
