// Covers: Spotify's at their three sizes for anyone, JioSaavn's only through the image proxy
// (or to the site's own pages), each showing its album's design so that the sample's
// look-alikes and plain covers differ where the roads need them to; the proxy's refusals and
// knobs.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>

#include "artwork.h"
#include "cover_checks.h"
#include "curl_call.h"
#include "fakeweb_server.h"
#include "sample_catalogue.h"

namespace {

// The origin as the programs hand it to the proxy: without its scheme.
std::string bare(const std::string& address) { return address.substr(address.find("//") + 2); }

class Covers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<fakeweb_server>(); }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override { ASSERT_TRUE(server_->running()) << server_->error_output(); }
  static std::string base() { return server_->base(); }
  // A JioSaavn album's cover at a size (50, 150 or 500).
  static std::string jiosaavn_cover(const std::string& album_id, int size) {
    http_reply r = curl_call(base() + "/jiosaavn-api/album?id=" + album_id);
    std::string n = std::to_string(size);
    return json_text(r.json["songs"][0]["images"][n + "x" + n]);
  }
  static http_reply proxied(const std::string& origin) {
    return curl_call(base() + "/image-proxy/", {"-G", "--data-urlencode", "url=" + origin});
  }
  // The cover each track of a playlist shows, by album name.
  static std::map<std::string, std::string> spotify_covers(const std::string& playlist) {
    http_reply r =
        curl_get(base() + "/spotify-api/v1/playlists/" + playlist + "/items", fetch_token(base()));
    std::map<std::string, std::string> covers;
    for (const json_value& entry : json_member(r.json, "items"))
      if (json_member(entry, "item").is_object())
        covers[json_text(json_member(json_member(json_member(entry, "item"), "album"), "name"))] =
            json_text(entry["item"]["album"]["images"][0]["url"]);
    return covers;
  }
  static std::unique_ptr<fakeweb_server> server_;
};

std::unique_ptr<fakeweb_server> Covers::server_;

TEST_F(Covers, SpotifyCoversAnswerAnyoneAtTheirSizes) {
  http_reply album =
      curl_get(base() + "/spotify-api/v1/albums/" + sample::midnight_harbour, fetch_token(base()));
  ASSERT_EQ(json_member(album.json, "images").size(), 3u);
  for (const json_value& image : json_member(album.json, "images")) {
    std::string url = json_text(json_member(image, "url"));
    const std::string head = base() + "/scdn/image/";
    ASSERT_EQ(url.rfind(head, 0), 0u) << url;
    EXPECT_EQ(url.size(), head.size() + 40) << url;
    http_reply r = curl_call(url);
    ASSERT_EQ(r.status, 200) << url;
    EXPECT_EQ(r.headers["content-type"], "image/jpeg");
    decoded_image d = decode_image(r.body);
    EXPECT_EQ(d.width, json_int(json_member(image, "width"))) << url;
    EXPECT_EQ(d.height, json_int(json_member(image, "height"))) << url;
  }
  // An episode's show cover is served too.
  http_reply episode = curl_get(
      base() + "/spotify-api/v1/playlists/" + sample::every_road + "/items?offset=15&limit=1",
      fetch_token(base()));
  std::string show = json_text(episode.json["items"][0]["item"]["album"]["images"][0]["url"]);
  EXPECT_EQ(decode_image(curl_call(show).body).width, 640) << show;
  EXPECT_EQ(curl_call(base() + "/scdn/image/ab67616d0000b273000000000000000000000000").status, 404);
}

TEST_F(Covers, JiosaavnCoversAnswerOnlyThroughTheProxyOrToTheSitesPages) {
  for (int size : {50, 150, 500}) {
    std::string cover = jiosaavn_cover(sample::js_midnight_harbour, size);
    ASSERT_EQ(cover.rfind(base() + "/saavncdn/", 0), 0u) << cover;
    // A hot-link guard: a plain GET is refused, the site's own pages are served.
    EXPECT_EQ(curl_call(cover).status, 403) << cover;
    EXPECT_EQ(curl_call(cover, {"-e", base() + "/jiosaavn-web/search/album/x"}).status, 200);
    // The proxy takes the origin after ?url=, with or without scheme; bare means http://.
    for (const std::string& origin : {bare(cover), cover, "https://" + bare(cover)}) {
      http_reply r = proxied(origin);
      ASSERT_EQ(r.status, 200) << origin;
      EXPECT_EQ(r.headers["content-type"], "image/jpeg");
      EXPECT_EQ(decode_image(r.body).width, size) << origin;
    }
    // Written into the address as it is, as the programs do when nothing needs escaping.
    EXPECT_EQ(curl_call(base() + "/image-proxy/?url=" + bare(cover)).status, 200);
  }
}

TEST_F(Covers, ProxyRefusesWhatIsNotACoverOfTheCatalogue) {
  std::string cover = jiosaavn_cover(sample::js_midnight_harbour, 500);
  std::string path = cover.substr(base().size());
  std::string other_port = "127.0.0.1:1" + path;
  struct refusal_case {
    std::string origin;
    int status;
  };
  const refusal_case cases[] = {
      {"c.saavncdn.com/622/Drive-Hindi-2019-20191014095305-500x500.jpg", 404},
      {other_port, 404},
      {bare(base()) + "/saavncdn/622/nothing-500x500.jpg", 404},
      {bare(base()) + "/saavncdn/../../catalogue/sample.json", 404},
      {bare(base()) + "/jiosaavn-api/album?id=30100001", 404},
      {bare(base()), 404},
      {"", 400},
  };
  for (const refusal_case& c : cases) EXPECT_EQ(proxied(c.origin).status, c.status) << c.origin;
  EXPECT_EQ(curl_call(base() + "/image-proxy/").status, 400);
  EXPECT_EQ(curl_call(base() + "/image-proxy/other?url=" + bare(cover)).status, 404);
  EXPECT_EQ(curl_call(base() + "/image-proxy/?url=" + bare(cover), {"-X", "POST"}).status, 404);
}

TEST_F(Covers, OddCoverNamesAreServedThroughTheProxy) {
  // The name holds $(), quotes, a backquote, "%", "#", "&", "?" and "..".
  std::string cover = jiosaavn_cover(sample::js_odd_names, 500);
  EXPECT_NE(cover.find("#frag&x=1?y'`id`\"-..-"), std::string::npos) << cover;
  http_reply r = proxied(bare(cover));
  ASSERT_EQ(r.status, 200) << cover;
  EXPECT_EQ(decode_image(r.body).width, 500);
}

TEST_F(Covers, EachCoverShowsItsAlbumsDesign) {
  // The same album on both services shows one design, drawn from the Spotify album's id;
  // the companion's tests draw the same pictures with fakeweb_artwork.
  std::string jiosaavn = proxied(bare(jiosaavn_cover(sample::js_midnight_harbour, 500))).body;
  EXPECT_EQ(jiosaavn, artwork_jpeg(sample::midnight_harbour, artwork_variant::same, 500, 75));

  std::map<std::string, std::string> spotify = spotify_covers(sample::every_saavn_road);
  struct pair_case {
    const char* spotify_album;
    const char* jiosaavn_album;
    bool same;
  };
  const pair_case cases[] = {
      {"Midnight Harbour", sample::js_midnight_harbour, true},
      {"Neon Nights (Original Motion Picture Soundtrack)", "30100002", true},  // a line of text
      {"Silver Lining", "30100006", false},                                    // recoloured
      {"Silver Lining", "30100007", true},
      {"Blue Room", "30100008", false},  // plain red against plain blue
      {"Blue Room", "30100009", true},
      {"Glass Orchard", "30100023", false},  // greyscale
      {"Paper Moon", "30100015", false},     // another design
      {"Paper Moon", sample::js_paper_moon, true},
      {"Paper Moon", "30100018", true},  // the compilation of another year reuses the artwork
  };
  for (const pair_case& c : cases) {
    ASSERT_TRUE(spotify.count(c.spotify_album)) << c.spotify_album;
    std::string theirs = proxied(bare(jiosaavn_cover(c.jiosaavn_album, 500))).body;
    std::string ours = curl_call(spotify.at(c.spotify_album)).body;
    EXPECT_EQ(same_cover(ours, theirs), c.same) << c.spotify_album << " / " << c.jiosaavn_album;
  }
}

TEST(CoverKnobs, ProxyRefusesChosenRequestsAndCanBeSlow) {
  const std::vector<std::vector<std::string>> options = {
      {"--proxy-fail-at", "1,3", "--proxy-latency", "300"}, {"--proxy-fail-every", "2"}};
  const std::vector<std::vector<int>> statuses = {{429, 200, 429, 200}, {200, 429, 200, 429}};
  for (std::size_t k = 0; k < options.size(); ++k) {
    fakeweb_server server(options[k]);
    ASSERT_TRUE(server.running()) << server.error_output();
    std::string cover = json_text(
        curl_call(server.base() + "/jiosaavn-api/album?id=" + sample::js_midnight_harbour).json["image"]);
    std::vector<int> got;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i)
      got.push_back(curl_call(server.base() + "/image-proxy/?url=" + bare(cover)).status);
    EXPECT_EQ(got, statuses[k]) << options[k][0];
    if (k == 0) {
      // Only the lower bound: a busy machine makes requests slower, never faster.
      EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4 * 300));
    }
    std::vector<std::string> lines = server.log_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(),
              "image-proxy GET /?url=" + bare(cover) + " " + std::to_string(got.back()) + " curl");
  }
}

}  // namespace
