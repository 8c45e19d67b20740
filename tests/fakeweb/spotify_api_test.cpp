// The Web API: token checks, playlists and their pages, the fields filter, albums, the
// ISRC search, and the error answers for bad ids and queries.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "curl_call.h"
#include "fakeweb_server.h"
#include "sample_catalogue.h"

namespace {

// Runs against one fakeweb_server and one access token, both made once before the first test and
// shared by every test of the fixture. A test hands get() a path; get() puts the /spotify-api base
// in front and sends the shared token, and the test then checks the status and the parsed JSON.
// Tests that need other headers or already hold a full address call curl_call or curl_get
// themselves. Expected values are literals, names from the sample header, or entries read straight
// from the catalogue file, so a change to the sample data can call for a change here. The requests
// only read, so no test depends on what another did before it.
class SpotifyApi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<fakeweb_server>();
    // The token is asked for only when the server runs; otherwise it stays empty and SetUp reports
    // the failure for each test.
    if (server_->running()) token_ = fetch_token(server_->base());
  }
  // Destroys the server as soon as the suite ends instead of leaving it to the destruction of
  // statics at program exit.
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a server that did not start
    // shows its own error output once per test rather than a row of failed requests.
    ASSERT_TRUE(server_->running()) << server_->error_output();
    ASSERT_FALSE(token_.empty());
  }
  static std::string api() { return server_->base() + "/spotify-api"; }
  static http_reply get(const std::string& path_and_query) {
    return curl_get(api() + path_and_query, token_);
  }
  // Static because googletest builds a new fixture object for each test, while the server and
  // token have to outlive them all.
  static std::unique_ptr<fakeweb_server> server_;
  static std::string token_;
};

std::unique_ptr<fakeweb_server> SpotifyApi::server_;
std::string SpotifyApi::token_;

// The filter the playlist reader sends, URL-encoded as it sends it.
const std::string reader_filter =
    "next%2Citems(item(album(artists%2Ctotal_tracks%2Cname%2Cid%2Cimages%2Crelease_date)%2Cname%"
    "2Cid%2Cartists%2Cduration_ms%2Cexternal_ids%2Ctrack_number)%2Ctrack(album(artists%2Ctotal_"
    "tracks%2Cname%2Cid%2Cimages%2Crelease_date)%2Cname%2Cid%2Cartists%2Cduration_ms%2Cexternal_"
    "ids%2Ctrack_number))";

// Reads the whole file and parses it again at each call, so the caller owns the result and can't
// disturb another test's copy.
json_value sample_catalogue() {
  std::ifstream in(FAKEWEB_SAMPLE_CATALOGUE);
  std::ostringstream text;
  text << in.rdbuf();
  return parse_json(text.str());
}

// Searches spotify.playlists in order and returns a copy of the first entry with this id, since
// the catalogue itself goes away on return. An id that isn't there gives a default-made
// json_value, not a failure of its own.
json_value sample_playlist(const std::string& id) {
  const json_value catalogue = sample_catalogue();
  for (const json_value& p : json_member(json_member(catalogue, "spotify"), "playlists"))
    if (json_text(json_member(p, "id")) == id) return p;
  return json_value();
}

// A missing token and an unknown one get the same 401, while a scheme other than Bearer is a
// malformed request and gets 400.
TEST_F(SpotifyApi, RefusesRequestsWithoutAValidToken) {
  struct token_case {
    const char* name;
    std::vector<std::string> headers;
    int status;
    const char* message;
  };
  const token_case cases[] = {
      {"no Authorization header", {}, 401, "Missing/invalid/expired access token"},
      {"unknown token",
       {"-H", "Authorization: Bearer BQnotatoken"},
       401,
       "Missing/invalid/expired access token"},
      {"not a bearer token",
       {"-H", "Authorization: Basic abc"},
       400,
       "Only valid bearer authentication supported"},
  };
  for (const token_case& c : cases) {
    // This playlist can be read with the shared token, so a refusal here comes from the header
    // alone.
    http_reply r = curl_call(api() + "/v1/playlists/" + sample::road_trip, c.headers);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(json_int(json_member(json_member(r.json, "error"), "status")), c.status) << c.name;
    EXPECT_EQ(json_text(json_member(json_member(r.json, "error"), "message")), c.message) << c.name;
  }
}

TEST_F(SpotifyApi, PlaylistNameWithTheFieldsFilterIsTheNameAlone) {
  http_reply r = get(std::string("/v1/playlists/") + sample::every_road + "?fields=name");
  ASSERT_EQ(r.status, 200);
  // Comparing the whole body makes any member beside name a failure.
  EXPECT_EQ(r.json, parse_json(R"({"name":"Every Road"})"));
}

TEST_F(SpotifyApi, LongPlaylistIsReadPageByPageFollowingNext) {
  std::vector<std::string> ids;
  std::string address =
      api() + "/v1/playlists/" + sample::long_haul + "/items?fields=" + reader_filter + "&offset=0";
  std::vector<int> page_sizes;
  // 250 entries at 100 a page take three rounds; the bound of five ends the loop if next never
  // becomes null.
  for (int page = 0; page < 5 && !address.empty(); ++page) {
    // The next member is a complete address, so it goes to curl_get as it stands; get() would put
    // the base in front a second time.
    http_reply r = curl_get(address, token_);
    ASSERT_EQ(r.status, 200) << address;
    EXPECT_EQ(member_names(r.json), (std::vector<std::string>{"items", "next"}));
    page_sizes.push_back(static_cast<int>(json_member(r.json, "items").size()));
    for (const json_value& entry : json_member(r.json, "items")) {
      // The same object is served under both names, so a reader may take either.
      EXPECT_EQ(entry["item"], entry["track"]);
      ids.push_back(json_text(json_member(json_member(entry, "item"), "id")));
    }
    // A null next turns into an empty address, which is what ends the loop.
    address = json_member(r.json, "next").is_null() ? "" : json_text(json_member(r.json, "next"));
    if (page == 0) {
      // Only the part before the question mark is compared; the order and encoding of the query
      // are left open. That the query works is shown by the later pages, which must again hold
      // just items and next.
      EXPECT_EQ(address.substr(0, address.find("?")),
                api() + "/v1/playlists/" + sample::long_haul + "/items");
    }
  }
  // The address names no limit, so this also pins the default page size: 100 + 100 + 50 = 250.
  EXPECT_EQ(page_sizes, (std::vector<int>{100, 100, 50}));
  EXPECT_TRUE(address.empty()) << "next is null on the last page";
  std::vector<std::string> expected;
  // Kept in a variable so that the loop below doesn't walk into a temporary destroyed before its
  // first step.
  const json_value playlist = sample_playlist(sample::long_haul);
  for (const json_value& e : json_member(playlist, "entries")) expected.push_back(json_text(e));
  // Compares order and repeats too, so an entry skipped or sent twice at a page border fails even
  // when the page sizes are right.
  EXPECT_EQ(ids, expected);
}

TEST_F(SpotifyApi, PagesCarryTheirPagingMembers) {
  // Offset 200 of 250 is the last page: it has a previous page but no next one.
  http_reply r = get(std::string("/v1/playlists/") + sample::long_haul + "/items?offset=200");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(member_names(r.json), (std::vector<std::string>{"href", "items", "limit", "next",
                                                            "offset", "previous", "total"}));
  EXPECT_EQ(json_int(json_member(r.json, "total")), 250);
  EXPECT_EQ(json_int(json_member(r.json, "offset")), 200);
  EXPECT_EQ(json_int(json_member(r.json, "limit")), 100);
  EXPECT_TRUE(json_member(r.json, "next").is_null());
  // 200 - 100 gives offset 100. The limit is spelled out in the address although the request left
  // it to the default.
  EXPECT_EQ(json_text(json_member(r.json, "previous")),
            api() + "/v1/playlists/" + sample::long_haul + "/items?offset=100&limit=100");
}

TEST_F(SpotifyApi, FieldsFilterKeepsOnlyTheNamedMembers) {
  http_reply r = get(std::string("/v1/playlists/") + sample::every_road +
                     "/items?fields=" + reader_filter + "&offset=0");
  ASSERT_EQ(r.status, 200);
  const json_value& item = r.json["items"][0]["item"];
  EXPECT_EQ(member_names(r.json["items"][0]), (std::vector<std::string>{"item", "track"}));
  // The names are expected in alphabetical order, not in the order the filter lists them.
  EXPECT_EQ(member_names(item),
            (std::vector<std::string>{"album", "artists", "duration_ms", "external_ids", "id",
                                      "name", "track_number"}));
  EXPECT_EQ(member_names(json_member(item, "album")),
            (std::vector<std::string>{"artists", "id", "images", "name", "release_date", "total_tracks"}));
  // The filter names external_ids without parentheses, so the member is kept with everything
  // inside it.
  EXPECT_EQ(json_text(json_member(json_member(item, "external_ids"), "isrc")),
            sample::midnight_harbour_first_isrc);

  // A name the answer doesn't have is passed over without an error, and the names beside it still
  // count.
  http_reply unknown =
      get(std::string("/v1/playlists/") + sample::every_road + "/items?fields=total,nonsense");
  EXPECT_EQ(unknown.json, parse_json(R"({"total":18})"));
  // An exclamation mark turns the choice round: the album keeps all its members but images and
  // artists. The filter is sent unencoded here, so both spellings get read.
  http_reply excluded = get(std::string("/v1/playlists/") + sample::every_road +
                            "/items?limit=1&fields=items(item(album(!images,!artists)))");
  EXPECT_EQ(
      member_names(excluded.json["items"][0]["item"]["album"]),
      (std::vector<std::string>{"album_type", "external_urls", "href", "id", "name", "release_date",
                                "release_date_precision", "total_tracks", "type", "uri"}));
  // Both parentheses are left open; a filter that can't be parsed is refused instead of being
  // ignored.
  http_reply malformed =
      get(std::string("/v1/playlists/") + sample::every_road + "/items?fields=items(item");
  EXPECT_EQ(malformed.status, 400);
  EXPECT_EQ(json_text(json_member(json_member(malformed.json, "error"), "message")), "Invalid fields");
}

TEST_F(SpotifyApi, OffsetIsHonouredAndOddEntriesKeepTheirShape) {
  // Offset 13 with limit 3 picks entries 13, 14 and 15 of the playlist, counted from 0: a missing
  // track, a local file and an episode. Moving entries in the sample playlist breaks these
  // positions.
  http_reply r =
      get(std::string("/v1/playlists/") + sample::every_road + "/items?offset=13&limit=3");
  ASSERT_EQ(r.status, 200);
  ASSERT_EQ(json_member(r.json, "items").size(), 3u);
  const json_value& missing = r.json["items"][0];
  EXPECT_TRUE(json_member(missing, "item").is_null());
  EXPECT_TRUE(json_member(missing, "track").is_null());
  // The member has to be there with an explicit null, not be left out.
  EXPECT_TRUE(missing.contains("track"));
  const json_value& local = r.json["items"][1];
  EXPECT_TRUE((json_member(local, "is_local") == true));
  EXPECT_TRUE((json_member(json_member(local, "item"), "is_local") == true));
  // A local file has a name but no id, so a reader can't count on an id for each item.
  EXPECT_TRUE(json_member(json_member(local, "item"), "id").is_null());
  EXPECT_EQ(json_text(json_member(json_member(local, "item"), "name")), "Kitchen Demo");
  const json_value& episode = r.json["items"][2]["item"];
  EXPECT_EQ(json_text(json_member(episode, "type")), "episode");
  EXPECT_TRUE((json_member(episode, "episode") == true));
  EXPECT_FALSE(json_member(episode, "external_ids").contains("isrc"));
  // 13 + 3 = 16, still below the playlist's 18 entries, so there is a next page.
  EXPECT_EQ(json_text(json_member(r.json, "next")),
            api() + "/v1/playlists/" + sample::every_road + "/items?offset=16&limit=3");
}

TEST_F(SpotifyApi, OlderTracksPathCarriesTrackOnly) {
  // The /tracks path gives its entries under track alone, where /items gives both item and track.
  http_reply r = get(std::string("/v1/playlists/") + sample::road_trip + "/tracks");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(json_int(json_member(r.json, "limit")), 100);
  EXPECT_EQ(json_int(json_member(r.json, "total")), 9);
  EXPECT_TRUE(r.json["items"][0].contains("track"));
  EXPECT_FALSE(r.json["items"][0].contains("item"));
  // 31 is the length of the prefix compared, so any track id may follow it.
  EXPECT_EQ(json_text(r.json["items"][0]["track"]["external_urls"]["spotify"]).substr(0, 31),
            "https://open.spotify.com/track/");
}

// An empty playlist is a normal answer with status 200, not an error.
TEST_F(SpotifyApi, EmptyPlaylistHasNoItemsAndNoNext) {
  http_reply r = get(std::string("/v1/playlists/") + sample::nothing_yet + "/items");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(json_member(r.json, "items").size(), 0u);
  EXPECT_EQ(json_int(json_member(r.json, "total")), 0);
  EXPECT_TRUE(json_member(r.json, "next").is_null());
}

TEST_F(SpotifyApi, AlbumOf51TracksEmbedsFiftyAndPagesTheRest) {
  const std::string id = sample::fifty_one_postcards;
  // The stray ampersand after the question mark makes an empty parameter, which must not keep
  // market from being read.
  http_reply album = get("/v1/albums/" + id + "?&market=IN");
  ASSERT_EQ(album.status, 200) << album.body;
  const json_value& tracks = json_member(album.json, "tracks");
  EXPECT_EQ(json_member(tracks, "items").size(), 50u);
  EXPECT_EQ(json_int(json_member(tracks, "total")), 51);
  EXPECT_EQ(json_int(json_member(tracks, "limit")), 50);
  EXPECT_EQ(json_text(json_member(json_member(album.json, "external_ids"), "upc")), "196871234509");
  // Embedded tracks come without external_ids even though the album has its own, so an ISRC can't
  // be taken from here.
  EXPECT_FALSE(tracks["items"][0].contains("external_ids"));
  // The next page leads to the album's /tracks path, not back to the album, and carries the market
  // along.
  EXPECT_EQ(json_text(json_member(tracks, "next")),
            api() + "/v1/albums/" + id + "/tracks?offset=50&limit=50&market=IN");

  // 51 tracks less the 50 embedded ones leave a single track on this page.
  http_reply rest = get("/v1/albums/" + id + "/tracks?limit=50&offset=50&market=IN");
  ASSERT_EQ(rest.status, 200);
  ASSERT_EQ(json_member(rest.json, "items").size(), 1u);
  EXPECT_EQ(json_text(rest.json["items"][0]["name"]), "Paper Island");
  EXPECT_EQ(json_int(rest.json["items"][0]["track_number"]), 51);
  EXPECT_TRUE(json_member(rest.json, "next").is_null());

  // Album pages stop at 50, while playlist pages go up to 100.
  http_reply too_many = get("/v1/albums/" + id + "/tracks?limit=51&offset=0");
  EXPECT_EQ(too_many.status, 400);
  EXPECT_EQ(json_text(json_member(json_member(too_many.json, "error"), "message")), "Invalid limit");
}

TEST_F(SpotifyApi, AlbumWithoutExternalIdsHasNoSuchMember) {
  http_reply r = get(std::string("/v1/albums/") + sample::loose_tapes + "?market=IN");
  ASSERT_EQ(r.status, 200);
  // The member is absent altogether, so readers must check for it before looking for a upc inside.
  EXPECT_FALSE(r.json.contains("external_ids"));
}

TEST_F(SpotifyApi, IsrcSearchHonoursTheYearFilterAndTheLimit) {
  const std::string isrc = sample::midnight_harbour_first_isrc;
  struct search_case {
    const char* name;
    std::string query;
    int status;
    std::vector<std::string> albums;
  };
  // One ISRC stands on two albums, and the year filter picks between them: 2018-2019 leaves the
  // first, 2023 the second, 2000-2001 neither. %20 and + both count as the blank, and the ISRC
  // matches in lower case. A search that finds nothing is still a 200 with an empty list.
  const search_case cases[] = {
      {"no year filter",
       "q=isrc%3A" + isrc + "&type=track&market=IN&limit=10",
       200,
       {"Midnight Harbour", "Harbour Years: The Best Of"}},
      {"year 2018-2019",
       "q=isrc%3A" + isrc + "%20year%3A2018-2019&type=track&market=IN&limit=10",
       200,
       {"Midnight Harbour"}},
      {"plus for the blank, lower case",
       "q=isrc:" + std::string("gblnt1900001") + "+year:2023&type=track&market=IN&limit=10",
       200,
       {"Harbour Years: The Best Of"}},
      {"year with no release",
       "q=isrc%3A" + isrc + "%20year%3A2000-2001&type=track&limit=10",
       200,
       {}},
      {"unknown ISRC", "q=isrc%3AXX0000000000&type=track&market=IN&limit=10", 200, {}},
      {"limit over 10", "q=isrc%3A" + isrc + "&type=track&market=IN&limit=50", 400, {}},
  };
  for (const search_case& c : cases) {
    http_reply r = get("/v1/search?" + c.query);
    ASSERT_EQ(r.status, c.status) << c.name << ": " << r.body;
    if (c.status != 200) {
      EXPECT_EQ(r.json, parse_json(R"({"error":{"status":400,"message":"Invalid limit"}})"));
      continue;
    }
    std::vector<std::string> albums;
    for (const json_value& item : json_member(json_member(r.json, "tracks"), "items"))
      albums.push_back(json_text(json_member(json_member(item, "album"), "name")));
    EXPECT_EQ(albums, c.albums) << c.name;
    // The total counts what is left after the year filter, for instance 2 without a filter and 1
    // for 2018-2019.
    EXPECT_EQ(json_int(json_member(json_member(r.json, "tracks"), "total")),
              static_cast<int>(c.albums.size()))
        << c.name;
    // Each search that gets this far asked for limit=10.
    EXPECT_EQ(json_int(json_member(json_member(r.json, "tracks"), "limit")), 10) << c.name;
  }
}

// Needs more than five sample tracks that match harbour; with five or fewer, next would be null.
TEST_F(SpotifyApi, SearchWithoutLimitGivesFive) {
  http_reply r = get("/v1/search?q=harbour&type=track");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(json_int(json_member(json_member(r.json, "tracks"), "limit")), 5);
  EXPECT_EQ(json_member(json_member(r.json, "tracks"), "items").size(), 5u);
  EXPECT_FALSE(json_member(json_member(r.json, "tracks"), "next").is_null());
}

TEST_F(SpotifyApi, BadIdsAndQueriesGetTheServicesErrors) {
  struct error_case {
    std::string path;
    int status;
    const char* message;
  };
  // Well formed but naming nothing, so it gets 404 where a malformed id gets 400.
  const std::string unknown = "0000000000000000000000";
  // The first id is too short, though its letters are all base62; the second has the full 22
  // characters but ends in one outside base62. The limit of 101 is one above the largest allowed.
  // An unknown path says Service not found, an unknown id Resource not found.
  const error_case cases[] = {
      {"/v1/playlists/short", 400, "Invalid base62 id"},
      {"/v1/playlists/Cf5KZnUqOmYrKfdWH8XPz!", 400, "Invalid base62 id"},
      {"/v1/playlists/" + unknown + "?fields=name", 404, "Resource not found"},
      {"/v1/playlists/" + unknown + "/items", 404, "Resource not found"},
      {"/v1/albums/" + unknown, 404, "Resource not found"},
      {"/v1/albums/abc/tracks", 400, "Invalid base62 id"},
      {std::string("/v1/playlists/") + sample::road_trip + "/items?limit=101", 400,
       "Invalid limit"},
      {std::string("/v1/playlists/") + sample::road_trip + "/items?offset=-1", 400,
       "Invalid offset"},
      {std::string("/v1/albums/") + sample::midnight_harbour + "?market=india", 400,
       "Invalid market code"},
      {"/v1/search?type=track", 400, "No search query"},
      {"/v1/search?q=x", 400, "Missing parameter type"},
      {"/v1/me/playlists", 404, "Service not found"},
      {"/v2/playlists", 404, "Service not found"},
  };
  for (const error_case& c : cases) {
    http_reply r = get(c.path);
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_EQ(json_int(json_member(json_member(r.json, "error"), "status")), c.status) << c.path;
    EXPECT_EQ(json_text(json_member(json_member(r.json, "error"), "message")), c.message) << c.path;
  }
}

}  // namespace
