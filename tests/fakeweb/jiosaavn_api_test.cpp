// The JioSaavn JSON API: the album search (words of the query against titles, artists and
// years, ranked, at most 10), the album read with the wrapper's song texts, its 404 and 500
// answers, and the failure and latency knobs.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "curl_call.h"
#include "fakeweb_server.h"
#include "sample_catalogue.h"

namespace {

class JiosaavnApi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<fakeweb_server>(); }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override { ASSERT_TRUE(server_->running()) << server_->error_output(); }
  static std::string api() { return server_->base() + "/jiosaavn-api"; }
  static http_reply get(const std::string& path) { return curl_call(api() + path); }
  static std::vector<std::string> hit_ids(const std::string& query) {
    std::vector<std::string> ids;
    http_reply r = get("/albumsearch?query=" + query);
    for (const json_value& hit : json_member(r.json, "results"))
      ids.push_back(json_text(json_member(hit, "id")));
    return ids;
  }
  static std::unique_ptr<fakeweb_server> server_;
};

std::unique_ptr<fakeweb_server> JiosaavnApi::server_;

TEST_F(JiosaavnApi, SearchRanksTheQuerysAlbumFirstAndLooseQueriesFindLookAlikes) {
  struct search_case {
    const char* query;
    std::vector<std::string> ids;  // every hit, in order
  };
  const search_case cases[] = {
      // A good query: its album first; albums sharing a word come after.
      {"Restless+Letter+Midnight+Harbour+2019", {sample::js_midnight_harbour}},
      {"City+of+Glass+Neon+Nights+2018", {"30100002", "30100023", "30100024"}},
      {"Lantern+Light+Maya+Sato+2022", {"30100003", sample::js_midnight_harbour}},
      // Blanks, "+" and case mean the same; a tie keeps catalogue order (the look-alike first).
      {"northern%20wind+SILVER%20lining+2017", {"30100006", "30100007"}},
      // Title words count most, then fewer words outside the query.
      {"Moonlit+Road+Paper+Moon+2022", {"30100015", "30100016", "30100017"}},
      // Titles are compared with their references decoded.
      {"Don%27t+Look+Back+Rock+%26+Roll+Dreams+2012", {sample::js_rock_and_roll}},
      // Words of another script are words too.
      {"%E0%A4%AC%E0%A4%BE%E0%A4%B0%E0%A4%BF%E0%A4%B6+Arjun+Das+2019", {"30100013", "30100024"}},
      // Albums the site search alone finds are left out.
      {"Grey+Gulls+Harbour+Rain+2023", {sample::js_midnight_harbour, "30100024"}},
      {"Dust+Devil+Copper+Sky+2020", {}},
      // Common words, or a year alone, find nothing.
      {"Letter+of+the+Station+Quiet+Engines+2022", {}},
      {"2019", {}},
      {"", {}},
  };
  for (const search_case& c : cases) EXPECT_EQ(hit_ids(c.query), c.ids) << c.query;
  // A loose query gives at most ten hits.
  EXPECT_EQ(hit_ids("Paper+Moon+Rain+City+Silver+Blue+Room+Twin+Long+Night+Glass+Neon").size(),
            10u);
}

TEST_F(JiosaavnApi, SearchAnswerHasTheWrappersMembersAndKeepsReferences) {
  http_reply r = get("/albumsearch?query=Rock+%26+Roll+Dreams");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.json["status"], true);
  EXPECT_TRUE(json_member(r.json, "serverTime").is_number_integer());
  EXPECT_EQ(json_text(json_member(r.json, "searchQuery")), "Rock+&+Roll+Dreams");
  ASSERT_EQ(json_member(r.json, "results").size(), 1u);
  const json_value& hit = r.json["results"][0];
  EXPECT_EQ(json_text(json_member(hit, "title")), "Rock &amp; Roll Dreams");
  EXPECT_EQ(hit["more_info"]["year"], 2012);
  EXPECT_EQ(json_text(json_member(hit, "url")).rfind("https://www.jiosaavn.com/album/rock-roll-dreams/", 0),
            0u);
  EXPECT_EQ(json_text(json_member(json_member(hit, "api_url"), "album")),
            api() + "/album?id=" + sample::js_rock_and_roll);
  // The search shows the small cover; every size leads back to this server.
  const std::string covers = server_->base() + "/saavncdn/";
  EXPECT_EQ(json_text(json_member(hit, "image")).rfind(covers, 0), 0u) << hit["image"];
  EXPECT_NE(json_text(json_member(hit, "image")).find("-150x150.jpg"), std::string::npos);
  for (const char* size : {"50x50", "150x150", "500x500"})
    EXPECT_EQ(json_text(hit["images"][size]).rfind(covers, 0), 0u) << size;
}

TEST_F(JiosaavnApi, AlbumReadGivesEverySongWithTheServicesTexts) {
  http_reply r = get(std::string("/album?id=") + sample::js_long_night_sessions);
  ASSERT_EQ(r.status, 200);
  const json_value& a = r.json;
  EXPECT_EQ(json_text(json_member(a, "albumid")), sample::js_long_night_sessions);
  EXPECT_EQ(json_text(json_member(a, "title")), "Long Night Sessions");
  EXPECT_EQ(json_text(json_member(a, "year")), "2014");
  EXPECT_EQ(json_text(json_member(a, "release_date")), "2014-11-14");
  EXPECT_NE(json_text(json_member(a, "image")).find("-500x500.jpg"), std::string::npos);
  EXPECT_EQ(
      json_text(json_member(a, "perma_url")).rfind("https://www.jiosaavn.com/album/long-night-sessions/", 0),
      0u);
  ASSERT_EQ(json_member(a, "songs").size(), 2u);
  EXPECT_EQ(json_text(a["songs"][0]["song"]), "Intro");
  EXPECT_EQ(json_text(a["songs"][0]["duration"]), "NaN:NaN");
  EXPECT_EQ(json_text(a["songs"][1]["duration"]), "1:02:05");
  for (const json_value& song : json_member(a, "songs")) {
    EXPECT_EQ(json_text(json_member(song, "singers")), "Yuki Tanaka");
    EXPECT_EQ(json_text(json_member(song, "release_date")), "2014-11-14");
    EXPECT_EQ(song["year"], 2014);
    EXPECT_EQ(json_text(json_member(song, "albumid")), sample::js_long_night_sessions);
    EXPECT_EQ(song["album_url"], a["perma_url"]);
    EXPECT_EQ(json_text(json_member(song, "perma_url")).rfind("https://www.jiosaavn.com/song/", 0), 0u);
  }
  // Texts keep the references the service leaves in them.
  http_reply rock = get(std::string("/album?id=") + sample::js_rock_and_roll);
  EXPECT_EQ(json_text(rock.json["songs"][0]["song"]), "Don&#039;t Look Back");
  EXPECT_EQ(json_text(rock.json["songs"][0]["duration"]), "3:38");
  EXPECT_EQ(json_text(rock.json["songs"][0]["copyright_text"]), "&copy; 2012 Mateo Silva");
}

TEST_F(JiosaavnApi, UnknownAlbumsAndPathsGetTheWrappersErrors) {
  const json_value not_found = parse_json(R"({"statis":false,"message":"404 - Album not found"})");
  for (const char* path : {"/album?id=1", "/album?id=abc", "/album?id=", "/album",
                           "/album?id=%00%ff", "/album?id=30100001%0A"}) {
    http_reply r = get(path);
    EXPECT_EQ(r.status, 404) << path;
    EXPECT_EQ(r.json, not_found) << path;
  }
  for (const char* path : {"/song?id=hotE59KE", "/albumsearch/x", "/"}) {
    http_reply r = get(path);
    EXPECT_EQ(r.status, 404) << path;
    EXPECT_EQ(r.json["statis"], false) << path;
  }
  EXPECT_EQ(curl_call(api() + "/album?id=30100001", {"-X", "POST"}).status, 404);
  // Malformed queries are answered, never a crash.
  for (const char* query : {"%ZZ%", "%", "%E0%A4", "&query=&query=x", "%22%22%22"})
    EXPECT_EQ(get(std::string("/albumsearch?query=") + query).status, 200) << query;
  EXPECT_EQ(get("/album?id=30100001").status, 200);
}

TEST(JiosaavnApiKnobs, FailureAnswers500AtChosenRequestsAndEveryNth) {
  const json_value failure = parse_json(R"({"statis":false,"message":"500 - Internal Server Error"})");
  struct knob_case {
    std::vector<std::string> options;
    std::vector<int> statuses;
  };
  const knob_case cases[] = {
      {{"--jiosaavn-api-fail-at", "1,3"}, {500, 200, 500, 200}},
      {{"--jiosaavn-api-fail-every", "2"}, {200, 500, 200, 500}},
  };
  for (const knob_case& c : cases) {
    fakeweb_server server(c.options);
    ASSERT_TRUE(server.running()) << server.error_output();
    std::vector<int> statuses;
    for (int i = 0; i < 4; ++i) {
      http_reply r = curl_call(server.base() + "/jiosaavn-api/albumsearch?query=Blue+Room");
      statuses.push_back(r.status);
      if (r.status == 500) {
        EXPECT_EQ(r.json, failure);
      }
    }
    EXPECT_EQ(statuses, c.statuses) << c.options[0];
  }
}

TEST(JiosaavnApiKnobs, LatencyDelaysTheJsonApi) {
  fakeweb_server server({"--jiosaavn-api-latency", "500"});
  ASSERT_TRUE(server.running()) << server.error_output();
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(curl_call(server.base() + "/jiosaavn-api/album?id=30100001").status, 200);
  // Only the lower bound is checked: a busy machine makes requests slower, never faster.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

}  // namespace
