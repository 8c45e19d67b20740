// The album reader and the ISRC search against fakeweb.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json_read.h"
#include "spotify_album.h"
#include "spotify_environment.h"
#include "spotify_request.h"
#include "test_catalogue.h"

namespace {

// Checks the album reader and the ISRC search from two sides: the JSON they return and the
// requests they leave in fakeweb's log. Where requests are counted, the test notes the length of
// the log, makes its calls and takes the lines added since. The client token is fetched before
// that point, because a token request is logged too and would spoil the count. For refused input
// the added lines must be none: a null result alone would not show that nothing was sent.
const std::string web = "https://open.spotify.com";

// A log line holds service, method, target and status, parted by spaces. The target lies between
// the second space and the last one: "spotify-accounts POST /api/token 200" gives "/api/token".
std::string target(const std::string& log_line) {
  std::size_t start = log_line.find(' ', log_line.find(' ') + 1) + 1;
  return log_line.substr(start, log_line.rfind(' ') - start);
}

TEST(AlbumReader, FiftyTracksCostOneRequestFiftyOneCostTwo) {
  struct album_case__ {
    const char* id;
    std::size_t requests;
    unsigned tracks;
    const char* last;
  };
  const album_case__ cases[] = {
      {test_catalogue::fifty_songs, 1, 50, "Fifty Songs 50"},
      {test_catalogue::fifty_one_songs, 2, 51, "Fifty-One Songs 51"},
  };
  std::string token = client_token();
  for (const album_case__& c : cases) {
    SCOPED_TRACE(c.id);
    std::size_t before = spotify_requests().size();
    json_value album = spy_get_album_json(std::string("spotify:album:") + c.id, token, "IN");
    EXPECT_EQ(spotify_requests_since(before).size(), c.requests);
    const json_value& items = json_member(json_member(album, "tracks"), "items");
    // Asserted, not just expected, because the next line indexes the last entry.
    ASSERT_EQ(items.size(), c.tracks);
    EXPECT_EQ(json_text(items[c.tracks - 1]["name"]), c.last);
    EXPECT_EQ(album["tracks"]["total"].get<unsigned>(), c.tracks);
    // The second page's items are joined to the first answer, which keeps its own offset: 0 even
    // after a request with offset=50.
    EXPECT_EQ(json_int(json_member(json_member(album, "tracks"), "offset")), 0);
    EXPECT_FALSE(json_text(json_member(json_member(album, "external_ids"), "upc")).empty());
  }
}

TEST(AlbumReader, LinkFormsAndTheMarketOnTheWire) {
  const std::string id = test_catalogue::fifty_one_songs;
  struct wire_case__ {
    std::string link;
    std::string market;
    std::string album_target;
    std::string page_target;
  };
  // The album request ends in "?" even without parameters and the market is appended as
  // "&market=IN", hence "?&market=IN". An empty market adds nothing to either request.
  const wire_case__ cases[] = {
      {web + "/album/" + id + "?si=abc", "", "/v1/albums/" + id + "?", "/v1/albums/" + id + "/tracks?limit=50&offset=50"},
      {"spotify:album:" + id, "IN", "/v1/albums/" + id + "?&market=IN",
       "/v1/albums/" + id + "/tracks?limit=50&offset=50&market=IN"},
      // what follows the id, a path that climbs out of it included, is not part of the id
      {web + "/intl-fr/album/" + id + "/../../v1/me#x", "", "/v1/albums/" + id + "?",
       "/v1/albums/" + id + "/tracks?limit=50&offset=50"},
  };
  std::string token = client_token();
  for (const wire_case__& c : cases) {
    SCOPED_TRACE(c.link);
    std::size_t before = spotify_requests().size();
    EXPECT_EQ(spy_get_album_json(c.link, token, c.market)["tracks"]["items"].size(), 51u);
    std::vector<std::string> requests = spotify_requests_since(before);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(target(requests[0]), c.album_target);
    EXPECT_EQ(target(requests[1]), c.page_target);
  }
}

TEST(AlbumReader, OtherLinksAndUnknownAlbumsGiveNull) {
  std::string token = client_token();
  // Other kinds of link, an empty id, another host, and ids with a character that is not a letter
  // or digit. Cutting the id to 21 characters before adding "%" keeps the usual length of 22, so
  // only the character can give it away.
  const std::string not_albums[] = {
      web + "/playlist/" + test_catalogue::mixed_bag,
      web + "/track/" + test_catalogue::two_voices,
      "spotify:album:",
      "https://example.com/album/" + std::string(test_catalogue::duets),
      "spotify:album:" + std::string(test_catalogue::duets) + "\"",
      "spotify:album:" + std::string(test_catalogue::duets).substr(0, 21) + "%",
      web + "/album/{" + std::string(test_catalogue::duets).substr(1) + "}",
  };
  std::size_t before = spotify_requests().size();
  for (const std::string& link : not_albums)
    EXPECT_TRUE(spy_get_album_json(link, token, "IN").is_null()) << link;
  EXPECT_EQ(spotify_requests_since(before), std::vector<std::string>());

  // A well-formed id that the catalogue lacks also gives null. It comes after the check of the log
  // because nothing here requires it to stay off the wire.
  EXPECT_TRUE(spy_get_album_json("spotify:album:AAAAAAAAAAAAAAAAAAAAAA", token, "IN").is_null());
}

// The album reader reports a refused token by throwing a std::string, even for a token that was
// never issued; callers compare its text, so both type and wording matter.
TEST(AlbumReader, RefusedTokenThrows) {
  try {
    spy_get_album_json(std::string("spotify:album:") + test_catalogue::duets, "no-such-token", "IN");
    FAIL() << "no expiry reported";
  } catch (const std::string& marker) {
    EXPECT_EQ(marker, "AccessTokenExpired");
  }
}

TEST(IsrcSearch, YearFilterOnTheWire) {
  struct search_case__ {
    const char* release_date;
    const char* filter;
    int total;
  };
  // The filter spans the year before the release and the release year, so 2019 becomes 2018-2019
  // and leaves one of the two matches. A date without a numeric year sends no filter and finds
  // both.
  const search_case__ cases[] = {
      {"2019-05-03", "%20year%3A2018-2019", 1},
      {"2019", "%20year%3A2018-2019", 1},
      {"", "", 2},
      {"20x9-05-03", "", 2},
  };
  std::string token = client_token();
  for (const search_case__& c : cases) {
    SCOPED_TRACE(c.release_date);
    std::size_t before = spotify_requests().size();
    json_value answer = spy_search_isrc(test_catalogue::two_voices_isrc, token, c.release_date);
    std::vector<std::string> requests = spotify_requests_since(before);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(target(requests[0]), "/v1/search?q=isrc%3A" + std::string(test_catalogue::two_voices_isrc) +
                                       c.filter + "&type=track&market=IN&limit=10");
    EXPECT_EQ(json_int(json_member(json_member(answer, "tracks"), "total")), c.total);
    EXPECT_EQ(json_text(answer["tracks"]["items"][0]["album"]["name"]).rfind("Duets", 0), 0u);
  }
}

// A quote, a carriage return and a line feed are tried in the ISRC, the token and the market in
// turn; each call must give null before any request goes out.
TEST(IsrcSearch, ValuesThatWouldEndTheirArgumentRunNoRequest) {
  std::string token = client_token();
  std::size_t before = spotify_requests().size();
  EXPECT_TRUE(spy_search_isrc("QZDUO18\"00001", token, "").is_null());
  EXPECT_TRUE(spy_search_isrc("QZDUO1800001", token + "\r", "").is_null());
  EXPECT_TRUE(
      spy_get_album_json(std::string("spotify:album:") + test_catalogue::duets, token, "I\nN").is_null());
  EXPECT_EQ(spotify_requests_since(before), std::vector<std::string>());
}

// Unlike the album reader, the search does not throw on a refused token: it returns the error
// answer, and the caller has to ask spy_token_expired before using it.
TEST(IsrcSearch, RefusedTokenAnswerIsAnExpiryForTheCaller) {
  json_value answer = spy_search_isrc(test_catalogue::two_voices_isrc, "no-such-token", "");
  EXPECT_TRUE(spy_token_expired(answer));
  EXPECT_FALSE(answer.contains("tracks"));
}

TEST(IsrcSearch, NoMatchIsAnAnswerWithoutItems) {
  json_value answer = spy_search_isrc("ZZZZZ9999999", client_token(), "");
  EXPECT_EQ(json_int(json_member(json_member(answer, "tracks"), "total")), 0);
  EXPECT_FALSE(spy_token_expired(answer));
}

}  // namespace
