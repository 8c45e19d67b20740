// The JioSaavn web site: album pages with the album id in their page state, song pages, and
// the search page, whose hits only a browser sees: its script builds the list after a delay.
// The browser is Debian's Chromium, run headless on the pages.
#include <gtest/gtest.h>

#include <memory>
#include <regex>

#include "curl_call.h"
#include "fakeweb_server.h"
#include "headless_browser.h"
#include "sample_catalogue.h"

namespace {

// The end of the hit list as the browser serialises it.
const std::string list_end = "</span></p></div></article></div></li></ol>";
const std::string public_site = "https://www.jiosaavn.com";

// The album links of a page in order, as "title|href" from each <a> that has both.
std::vector<std::string> album_links(const std::string& html, bool href_first = false) {
  std::regex link(href_first ? R"re(<a href="(/album/[^"]*)" title="([^"]*)")re"
                             : R"re(<a title="([^"]*)" href="(/album/[^"]*)")re");
  std::vector<std::string> out;
  for (std::sregex_iterator i(html.begin(), html.end(), link), end; i != end; ++i)
    out.push_back(href_first ? (*i)[2].str() + "|" + (*i)[1].str()
                             : (*i)[1].str() + "|" + (*i)[2].str());
  return out;
}

class JiosaavnWeb : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<fakeweb_server>(); }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override { ASSERT_TRUE(server_->running()) << server_->error_output(); }
  static std::string site() { return server_->base() + "/jiosaavn-web"; }
  static json_value album(const std::string& id) {
    return curl_call(server_->base() + "/jiosaavn-api/album?id=" + id).json;
  }
  // The album's page on the site: its public link's path.
  static std::string page_path(const std::string& id) {
    return json_text(album(id)["perma_url"]).substr(public_site.size());
  }
  static std::unique_ptr<fakeweb_server> server_;
};

std::unique_ptr<fakeweb_server> JiosaavnWeb::server_;

TEST_F(JiosaavnWeb, AlbumPagesCarryTheirIdAfterTheMarkersTheCatalogueNames) {
  struct page_case {
    const char* id;
    bool album_id;  // "album_id":"ID"
    bool params;    // "params":{"albumid":"ID"
  };
  const page_case cases[] = {
      {sample::js_midnight_harbour, true, true},
      {sample::js_harbour_rain, false, true},
      {sample::js_paper_moon, true, false},
      {sample::js_copper_sky_no_id, false, false},
  };
  for (const page_case& c : cases) {
    http_reply r = curl_call(site() + page_path(c.id));
    ASSERT_EQ(r.status, 200) << c.id;
    EXPECT_EQ(r.headers["content-type"], "text/html; charset=utf-8");
    const std::string id = c.id;
    EXPECT_EQ(r.body.find("\"album_id\":\"" + id + "\"") != std::string::npos, c.album_id) << id;
    EXPECT_EQ(r.body.find("\"params\":{\"albumid\":\"" + id + "\"") != std::string::npos, c.params)
        << id;
    if (!c.album_id && !c.params) {
      EXPECT_EQ(r.body.find(id), std::string::npos) << "the id shows elsewhere on the page";
    }
  }
  // Odd titles are page text, not markup; the page state cannot end its script early.
  http_reply odd = curl_call(site() + page_path(sample::js_odd_names));
  ASSERT_EQ(odd.status, 200);
  EXPECT_NE(odd.body.find("<h1>Say &quot;Yes&quot; $(touch pwned) &amp; `whoami` ../..</h1>"),
            std::string::npos);
  EXPECT_EQ(odd.body.find("</script>"), odd.body.rfind("</script>"));
}

TEST_F(JiosaavnWeb, SongPagesAndUnknownPages) {
  json_value a = album(sample::js_long_night_sessions);
  std::string song_path = json_text(a["songs"][1]["perma_url"]).substr(public_site.size());
  http_reply song = curl_call(site() + song_path);
  EXPECT_EQ(song.status, 200);
  EXPECT_NE(song.body.find("<h1>Midnight Suite</h1>"), std::string::npos);
  EXPECT_NE(song.body.find(page_path(sample::js_long_night_sessions)), std::string::npos);
  for (const char* path : {"/album/long-night-sessions/no-such-token", "/song/x/y", "/album",
                           "/album/a/b/c", "/artist/x/y", "/search"}) {
    http_reply r = curl_call(site() + path);
    EXPECT_EQ(r.status, 404) << path;
    EXPECT_NE(r.body.find("Page Not Found"), std::string::npos) << path;
  }
  EXPECT_EQ(curl_call(site() + "/").status, 200);
}

TEST_F(JiosaavnWeb, SearchPageHoldsNoHitForAPlainGet) {
  http_reply r =
      curl_call(site() + "/search/album/%22Moonlit%20Road%22%20%22Paper%20Moon%22%202022");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.body.find("href=\"/album/"), std::string::npos);
  EXPECT_EQ(r.body.find(list_end), std::string::npos);
  EXPECT_EQ(r.body.find("Paper Moonlight"), std::string::npos) << "no hit title in the HTML";
  EXPECT_NE(r.body.find("id=\"loader\""), std::string::npos);
}

TEST_F(JiosaavnWeb, OddQueriesAndPathsAreAnsweredSafely) {
  // A query that would end the script or its string stays text inside the script.
  http_reply r = curl_call(
      site() + "/search/album/%3C%2Fscript%3E%3Cscript%3Ealert(1)%3C%2Fscript%3E%22%5C%0A");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.body.find("</script>"), r.body.rfind("</script>")) << r.body;
  EXPECT_NE(
      r.body.find(
          R"(var query = "\u003c/script\u003e\u003cscript\u003ealert(1)\u003c/script\u003e\"\\\u000a";)"),
      std::string::npos)
      << r.body;
  for (const char* path :
       {"/search/album/%ZZ%", "/search/album/%00%ff", "/search/album/", "/search/album/a/b/c"})
    EXPECT_EQ(curl_call(site() + path).status, 200) << path;
  for (const char* path : {"/album/%2e%2e/%2e%2e", "/album/x/%00", "/song/../../etc/passwd"})
    EXPECT_EQ(curl_call(site() + path).status, 404) << path;
  EXPECT_EQ(curl_call(site() + "/", {"-X", "DELETE"}).status, 405);
}

TEST_F(JiosaavnWeb, SearchCallGivesTheHitsThePageShows) {
  http_reply r = curl_call(site() +
                           "/api.php?__call=search.getAlbumResults&_format=json&p=1&n=20"
                           "&q=%22Grey%20Gulls%22%20%22Harbour%20Rain%22%202023");
  ASSERT_EQ(r.status, 200);
  // The site finds albums the JSON API's search leaves out.
  ASSERT_GE(json_member(r.json, "results").size(), 1u);
  const json_value& hit = r.json["results"][0];
  EXPECT_EQ(json_text(json_member(hit, "id")), sample::js_harbour_rain);
  EXPECT_EQ(json_text(json_member(hit, "perma_url")), public_site + page_path(sample::js_harbour_rain));
  EXPECT_NE(json_text(json_member(hit, "image")).find("-150x150.jpg"), std::string::npos);
  EXPECT_EQ(curl_call(site() + "/api.php?__call=song.getDetails").status, 400);
}

TEST_F(JiosaavnWeb, BrowserSeesTheHitListTheScriptBuilds) {
  if (!browser_available()) GTEST_SKIP() << chromium_exe << " is not installed (scripts/setup)";
  const std::string paper_moon = page_path(sample::js_paper_moon);
  std::size_t logged = server_->log_lines().size();
  std::string dom =
      browser_dom(site() + "/search/album/%22Moonlit%20Road%22%20%22Paper%20Moon%22%202022", 10000);
  ASSERT_NE(dom.find(list_end), std::string::npos) << dom;
  // Each hit links its album twice (cover and caption), title before href, as the list shows
  // them: the site-only albums first, then those the JSON API also finds.
  std::vector<std::string> links = album_links(dom);
  std::vector<std::string> titles;
  for (std::size_t i = 0; i < links.size(); i += 2) {
    EXPECT_EQ(links[i], links[i + 1]);
    titles.push_back(links[i].substr(0, links[i].find('|')));
  }
  EXPECT_EQ(titles,
            (std::vector<std::string>{"Moonlit Road (Paper Moon)", "Paper Moon", "Paper Moon",
                                      "Paper Moon (Live)", "Paper Moonlight"}));
  EXPECT_EQ(links[2], "Paper Moon|" + paper_moon);
  EXPECT_EQ(dom.find("id=\"loader\""), std::string::npos);
  // The page, its search call and the covers it shows were asked by a browser.
  std::vector<std::string> lines = server_->log_lines();
  ASSERT_GT(lines.size(), logged);
  for (std::size_t i = logged; i < lines.size(); ++i)
    EXPECT_EQ(lines[i].substr(lines[i].rfind(' ')), " browser") << lines[i];

  // Titles with references reach the page as text, escaped again in the attribute.
  std::string rock = browser_dom(site() + "/search/album/Rock%20%26%20Roll%20Dreams", 10000);
  EXPECT_NE(rock.find("<a title=\"Rock &amp; Roll Dreams\" href=\"/album/"), std::string::npos);
}

TEST_F(JiosaavnWeb, BrowserSeesNoResultsWhenNothingIsFound) {
  if (!browser_available()) GTEST_SKIP() << chromium_exe << " is not installed (scripts/setup)";
  std::string dom = browser_dom(
      site() + "/search/album/%22Letter%20of%20the%20Station%22%20%22Quiet%20Engines%22%202022",
      10000);
  EXPECT_NE(dom.find("<p class=\"search-empty\" id=\"no-results\">No results found for "),
            std::string::npos)
      << dom;
  EXPECT_EQ(dom.find("<ol"), std::string::npos);
  EXPECT_EQ(dom.find("href=\"/album/"), std::string::npos);
}

TEST(JiosaavnWebKnobs, SearchDelayAndAttributeOrder) {
  if (!browser_available()) GTEST_SKIP() << chromium_exe << " is not installed (scripts/setup)";
  fakeweb_server server({"--site-search-delay", "5000", "--site-href-first"});
  ASSERT_TRUE(server.running()) << server.error_output();
  std::string page = server.base() + "/jiosaavn-web/search/album/Blue%20Room";
  // Before the delay the page shows only that it is loading.
  std::string early = browser_dom(page, 2000);
  EXPECT_NE(early.find("id=\"loader\""), std::string::npos) << early;
  EXPECT_EQ(early.find("<ol"), std::string::npos);
  std::string late = browser_dom(page, 15000);
  EXPECT_NE(late.find(list_end), std::string::npos) << late;
  EXPECT_EQ(album_links(late).size(), 0u);
  EXPECT_EQ(album_links(late, true).size(), 4u) << "two hits, two links each, href first";
}

}  // namespace
