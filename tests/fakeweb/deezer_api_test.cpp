// The Deezer API: albums by UPC, track lists in pages of 25, tracks by ISRC, and its errors,
// which come with HTTP 200 except for an unknown path.
#include <gtest/gtest.h>

#include <memory>

#include "curl_call.h"
#include "fakeweb_server.h"
#include "sample_catalogue.h"

namespace {

// Checks the Deezer part of the fake web server through the HTTP answers it gives to curl. One
// server serves the whole suite: it starts before the first test, ends after the last, and each
// test first asserts that it is running. Requests go through get(), which puts the service's
// prefix before a path, or straight to an address that an earlier answer gave, as with tracklist
// and next. The tests only fetch, so they do not depend on each other's order.
class DeezerApi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<fakeweb_server>(); }
  static void TearDownTestSuite() { server_.reset(); }
  // A fatal failure here keeps the test body from running, so a server that did not start is
  // reported once with its own error output.
  void SetUp() override { ASSERT_TRUE(server_->running()) << server_->error_output(); }
  static std::string api() { return server_->base() + "/deezer-api"; }
  static http_reply get(const std::string& path) { return curl_call(api() + path); }
  static std::unique_ptr<fakeweb_server> server_;
};

std::unique_ptr<fakeweb_server> DeezerApi::server_;

// Compared as parsed JSON, so spacing and the order of the keys do not matter.
const char* const no_data = R"({"error":{"type":"DataException","message":"no data","code":800}})";

TEST_F(DeezerApi, AlbumByUpcEmbedsTracksWithoutIsrc) {
  http_reply r = get(std::string("/album/upc:") + sample::paper_satellites_deezer_upc);
  ASSERT_EQ(r.status, 200);
  // The id comes from the answer itself, so the checks below prove that link and tracklist belong
  // to the album that was found.
  std::string id = std::to_string(r.json["id"].get<std::int64_t>());
  EXPECT_EQ(json_text(json_member(r.json, "upc")), sample::paper_satellites_deezer_upc);
  EXPECT_EQ(json_text(json_member(r.json, "link")), "https://www.deezer.com/album/" + id);
  EXPECT_EQ(json_text(json_member(r.json, "tracklist")), api() + "/album/" + id + "/tracks");
  EXPECT_EQ(json_int(json_member(r.json, "nb_tracks")), 8);
  ASSERT_EQ(json_member(json_member(r.json, "tracks"), "data").size(), 8u);
  for (const json_value& t : json_member(json_member(r.json, "tracks"), "data")) {
    // The pages behind tracklist do carry the isrc, so a reader that needs it must fetch them as
    // well.
    EXPECT_FALSE(t.contains("isrc"));
    EXPECT_EQ(json_text(json_member(t, "link")),
              "https://www.deezer.com/track/" + std::to_string(t["id"].get<std::int64_t>()));
  }
}

TEST_F(DeezerApi, UpcAsSpotifyWritesItIsUnknown) {
  http_reply r = get(std::string("/album/upc:") + sample::paper_satellites_spotify_upc);
  // A miss has the same status as a hit; only the body tells them apart.
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.json, parse_json(no_data));
}

TEST_F(DeezerApi, LongAlbumEmbedsAtMost25Tracks) {
  http_reply r = get(std::string("/album/upc:") + sample::thirty_rooms_deezer_upc);
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(json_int(json_member(r.json, "nb_tracks")), 30);
  // nb_tracks keeps the full count, so 30 against 25 shows that the embedded list is incomplete.
  EXPECT_EQ(json_member(json_member(r.json, "tracks"), "data").size(), 25u);
}

TEST_F(DeezerApi, TrackListOf30ComesInTwoPagesFollowingNext) {
  http_reply album = get(std::string("/album/upc:") + sample::thirty_rooms_deezer_upc);
  std::string tracklist = json_text(json_member(album.json, "tracklist"));
  http_reply first = curl_call(tracklist);
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(json_int(json_member(first.json, "total")), 30);
  EXPECT_EQ(json_member(first.json, "data").size(), 25u);
  EXPECT_FALSE(first.json.contains("prev"));
  // Fatal on a mismatch, because the second request follows this address.
  ASSERT_EQ(json_text(json_member(first.json, "next")), tracklist + "?index=25");
  EXPECT_EQ(json_int(first.json["data"][0]["track_position"]), 1);
  EXPECT_TRUE(first.json["data"][0].contains("isrc"));

  http_reply second = curl_call(json_text(json_member(first.json, "next")));
  ASSERT_EQ(second.status, 200);
  EXPECT_EQ(json_int(json_member(second.json, "total")), 30);
  ASSERT_EQ(json_member(second.json, "data").size(), 5u);
  EXPECT_FALSE(second.json.contains("next"));
  EXPECT_EQ(json_text(json_member(second.json, "prev")), tracklist + "?index=0");
  // The page starts at index 25, so data[1] has index 26 and, as positions count from 1,
  // track_position 27.
  EXPECT_EQ(json_text(second.json["data"][1]["isrc"]), sample::thirty_rooms_27th_isrc);
  EXPECT_EQ(json_int(second.json["data"][1]["track_position"]), 27);

  // next keeps the caller's limit and moves on by it: 10 + 10 = 20.
  http_reply limited = curl_call(tracklist + "?limit=10&index=10");
  EXPECT_EQ(json_member(limited.json, "data").size(), 10u);
  EXPECT_EQ(json_text(json_member(limited.json, "next")), tracklist + "?limit=10&index=20");

  // An index equal to the total gives an empty page and no error; prev still goes back one page,
  // 30 - 25 = 5.
  http_reply past_end = curl_call(tracklist + "?index=30");
  EXPECT_EQ(json_member(past_end.json, "data").size(), 0u);
  EXPECT_EQ(json_int(json_member(past_end.json, "total")), 30);
  EXPECT_EQ(json_text(json_member(past_end.json, "prev")), tracklist + "?index=5");
}

TEST_F(DeezerApi, TrackByIsrcGivesTheFullTrack) {
  http_reply r = get(std::string("/track/isrc:") + sample::thirty_rooms_27th_isrc);
  ASSERT_EQ(r.status, 200);
  std::string id = std::to_string(r.json["id"].get<std::int64_t>());
  EXPECT_EQ(json_text(json_member(r.json, "isrc")), sample::thirty_rooms_27th_isrc);
  EXPECT_EQ(json_text(json_member(r.json, "link")), "https://www.deezer.com/track/" + id);
  EXPECT_EQ(json_int(json_member(r.json, "track_position")), 27);
  EXPECT_EQ(r.json["album"]["id"].get<std::int64_t>(), sample::thirty_rooms_deezer_id);
  EXPECT_EQ(json_text(json_member(json_member(r.json, "album"), "tracklist")),
            api() + "/album/" + std::to_string(sample::thirty_rooms_deezer_id) + "/tracks");
  // Looking the track up by its id must give the very same answer as by ISRC.
  EXPECT_EQ(get("/track/" + id).json, r.json);
}

TEST_F(DeezerApi, ErrorsComeWithStatus200ExceptForUnknownPaths) {
  struct error_case {
    const char* path;
    int status;
    const char* body;
  };
  // An id that is unknown, empty or not a number counts as no data, while a bad index is a
  // parameter error. For an unknown path the error is a plain text instead of an object.
  const error_case cases[] = {
      {"/track/isrc:XX0000000000", 200, no_data},
      {"/album/upc:", 200, no_data},
      {"/album/999999999", 200, no_data},
      {"/album/abc/tracks", 200, no_data},
      {"/album/303634/tracks?index=abc", 200,
       R"({"error":{"type":"ParameterException","message":"Wrong parameter","code":500}})"},
      {"/playlist/1", 404, R"({"error":"Not Found"})"},
      {"/album/303634/tracks/extra", 404, R"({"error":"Not Found"})"},
      {"/", 404, R"({"error":"Not Found"})"},
  };
  for (const error_case& c : cases) {
    http_reply r = get(c.path);
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_EQ(r.json, parse_json(c.body)) << c.path << ": " << r.body;
  }
}

}  // namespace
