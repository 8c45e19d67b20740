// The converter's pure pieces: the text rules, song lengths, the song inside an album, the
// merging of searches, the site's search page, and the answers and versions it reads.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "browser_check.h"
#include "companion_client.h"
#include "covers.h"
#include "image_check.h"
#include "jiosaavn_album.h"
#include "jiosaavn_links.h"
#include "jiosaavn_search.h"
#include "json_read.h"
#include "settings.h"
#include "site_search_page.h"
#include "song_matching.h"
#include "track_conversion.h"
#include "tracklift_folders.h"

namespace {

Json::Value json(const std::string& text) {
  Json::Value value;
  EXPECT_TRUE(str2json(text, value, nullptr)) << text;
  return value;
}

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(TRACKLIFT_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(tracklift_pieces, remove_spchar_keeps_ascii_letters_and_digits_in_lower_case) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Don't Look Back!", "dontlookback"},
      {"Golden Hour - Acoustic (Deluxe)", "goldenhouracousticdeluxe"},
      {"R&B 2 U", "rb2u"},
      {"बारिश", ""},
      {"Café Déjà", "cafdj"},
      {"", ""},
  };
  for (const auto& [text, reduced] : cases) EXPECT_EQ(remove_spchar(text), reduced) << text;
}

TEST(tracklift_pieces, parse_duration_reads_minutes_hours_and_bare_seconds_and_refuses_the_rest) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"3:03", 183},     {"0:59", 59}, {"1:02:05", 3725}, {"183", 183}, {"NaN:NaN", -1}, {"", -1},
      {"3:", -1},        {":30", -1},  {"3:0x", -1},      {"-3:10", -1}, {"1:2:3:4", -1},
      {"99999999:00", -1},
  };
  for (const auto& [text, seconds] : cases) EXPECT_EQ(parse_duration(text), seconds) << text;
}

spy_tag__ track(const std::string& title, const std::string& album, int seconds, const std::string& artists) {
  spy_tag__ t;
  t.title = title;
  t.album = album;
  t.duration = std::to_string(seconds * 1000 + 400);
  t.artists = artists;
  return t;
}

// A song page's link; a text with ":" stands as it is.
std::string song_page(const std::string& name) {
  return name.find(':') != std::string::npos ? name : "https://www.jiosaavn.com/song/" + name + "/T0" + name;
}

Json::Value album_of(const std::vector<std::vector<std::string>>& songs) {
  Json::Value album;
  album["albumid"] = "1";
  for (const auto& s : songs) {
    Json::Value song;
    song["song"] = s[0];
    song["duration"] = s[1];
    song["singers"] = s[2];
    song["perma_url"] = song_page(s[3]);
    album["songs"].append(song);
  }
  return album;
}

TEST(tracklift_pieces, the_song_in_an_album_is_chosen_by_title_length_and_singers) {
  const Json::Value album = album_of({
      {"Two Hearts", "3:35", "Ines Costa", "one-singer"},
      {"Two Hearts (Reprise)", "3:35", "Ines Costa, Rafael Silva, Kofi Mendes", "all-singers"},
      {"Ash Road", "3:05", "Ines Costa", "five-off"},
      {"Slow Burn", "3:24", "Ines Costa", "four-off"},
      {"Don&#039;t Look Back", "3:38", "Ines Costa", "references"},
      {"Echo", "2:00", "Ina Echo, Ina Echo", "repeated"},
      {"Intro", "NaN:NaN", "Ines Costa", "no-length"},
      {"Monsoon Heart (From &quot;Rain City&quot;)", "3:02", "Maya Lindqvist", "from"},
      {"Bad Link", "3:00", "Ines Costa", "javascript:alert(1)//"},
      {"Bad Link", "3:00", "Ines Costa", "https://www.jiosaavn.com.evil.example/song/a/b"},
      {"Bad Link", "3:00", "Ines Costa", "https://www.jiosaavn.com/song/a/b\nc|d"},
      {"Bad Link (Reprise)", "3:01", "Kofi Mendes", "good-after-bad"},
  });
  struct match_case {
    spy_tag__ track;
    std::string link;
  };
  const std::vector<match_case> cases = {
      // Every artist among the singers wins over an earlier song that lacks one.
      {track("Two Hearts", "Twin Rivers", 215, "Ines Costa,Rafael Silva"), "all-singers"},
      {track("Ash Road", "Ember Fields", 180, "Ines Costa"), ""},
      {track("Slow Burn", "Ember Fields", 200, "Ines Costa"), "four-off"},
      {track("Don't Look Back", "Rock & Roll Dreams", 218, "Ines Costa"), "references"},
      // A singer named twice counts twice: two artists, both found.
      {track("Echo", "E", 120, "Ina Echo,Someone"), "repeated"},
      {track("Intro", "Long Night Sessions", 95, "Ines Costa"), ""},
      // The album's From clause: the song's own title is compared.
      {track("Monsoon Heart (From \"Rain City\")", "Monsoon Heart (From \"Rain City\")", 182, "Maya Lindqvist"),
       "from"},
      // A title of non-Latin letters only fits every song: length and singers decide.
      {track("बारिश", "सपनों का शहर", 215, "Ines Costa,Rafael Silva"), "all-singers"},
      // A song whose link is no JioSaavn song page fits nothing, its singers notwithstanding.
      {track("Bad Link", "B", 180, "Ines Costa"), "good-after-bad"},
  };
  for (const match_case& c : cases)
    EXPECT_EQ(song_in_album(c.track, album), c.link.empty() ? "" : song_page(c.link)) << c.track.title;
  spy_tag__ no_length = track("Two Hearts", "Twin Rivers", 215, "Ines Costa");
  no_length.duration = "";
  EXPECT_EQ(song_in_album(no_length, album), "");
  EXPECT_EQ(song_in_album(track("Two Hearts", "T", 215, "Ines Costa"), json("{\"songs\":\"none\"}")), "");
}

TEST(tracklift_pieces, a_second_search_is_appended_or_replaces_an_empty_first) {
  Json::Value first = json("[{\"id\":\"1\"}]");
  merge_results(first, json("[{\"id\":\"2\"},{\"id\":\"3\"}]"));
  EXPECT_EQ(first, json("[{\"id\":\"1\"},{\"id\":\"2\"},{\"id\":\"3\"}]"));
  merge_results(first, json("{\"results\":[]}"));
  EXPECT_EQ(first.size(), 3u);
  for (const char* empty : {"[]", "null", "{\"message\":\"x\"}"}) {
    Json::Value none = json(empty);
    merge_results(none, json("[{\"id\":\"2\"}]"));
    EXPECT_EQ(none, json("[{\"id\":\"2\"}]")) << empty;
  }
}

TEST(tracklift_pieces, candidates_take_the_large_cover_and_the_search_hit_id) {
  Json::Value results = json(
      "[{\"id\":\"17488163\",\"title\":\"Drive\",\"image\":\"https://c.saavncdn.com/622/Drive-150x150.jpg\","
      "\"url\":\"https://www.jiosaavn.com/album/drive/SG7tqyDYavU_\"},{\"id\":\"../1\",\"title\":\"X\","
      "\"url\":\"https://www.jiosaavn.com/album/x/X1\"},\"odd\",{\"id\":\"2\",\"title\":\"Elsewhere\","
      "\"url\":\"https://evil.example/album/x/X2\"},{\"id\":\"3\",\"title\":\"No page\"}]");
  std::vector<js_tag__> candidates = candidates_of(results);
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_EQ(candidates[0].image, "https://c.saavncdn.com/622/Drive-500x500.jpg");
  EXPECT_EQ(results[0]["image"].asString(), candidates[0].image);
  EXPECT_EQ(candidates[0].album_id, "17488163");
  EXPECT_EQ(candidates[1].album_id, "") << "an id that is no number is never asked for";
}

TEST(tracklift_pieces, the_site_search_page_gives_each_album_once_with_its_own_title) {
  std::vector<js_tag__> hits;
  js_ate(fixture("paper_moon_search.html"), hits);
  std::vector<std::string> titles, paths;
  for (const js_tag__& hit : hits) {
    titles.push_back(hit.title);
    paths.push_back(album_path(hit.url));
    EXPECT_EQ(hit.image, "");
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Moonlit Road (Paper Moon)", "Paper Moon", "Paper Moon",
                                              "Paper Moon (Live)", "Paper Moonlight"}));
  EXPECT_EQ(paths[0], "/album/moonlit-road-paper-moon/BA0G5Cs8yMQG");

  const std::string end = hit_list_end;
  const std::vector<std::pair<std::string, std::vector<std::string>>> pages = {
      // href before title: each link keeps its own title, not the previous hit's.
      {"<a href=\"/album/a/1\" title=\"First\">x</a><a href=\"/album/b/2\" title=\"Dil &quot;B&quot; &amp; C\">y</a>" +
           end,
       {"First", "Dil \"B\" & C"}},
      // No end of the list: the page never built it.
      {"<a title=\"First\" href=\"/album/a/1\">x</a>", {}},
      // Links after the end of the list and links without a title are not hits.
      {"<a href=\"/album/a/1\">x</a><a title=\"T\" href=\"/album/b/2\">y</a>" + end +
           "<a title=\"Later\" href=\"/album/c/3\">z</a>",
       {"T"}},
      // The same album again, but not in a row: a second hit.
      {"<a title=\"A\" href=\"/album/a/1\"></a><a title=\"B\" href=\"/album/b/2\"></a><a title=\"A\" "
       "href=\"/album/a/1\"></a>" +
           end,
       {"A", "B", "A"}},
  };
  for (const auto& [page, expected] : pages) {
    std::vector<js_tag__> found;
    js_ate(page, found);
    std::vector<std::string> got;
    for (const js_tag__& hit : found) got.push_back(hit.title);
    EXPECT_EQ(got, expected) << page;
  }
}

TEST(tracklift_pieces, the_album_id_comes_from_either_marker_and_only_as_digits) {
  const std::vector<std::pair<std::string, std::string>> pages = {
      {"x\"params\":{\"albumid\":\"30100014\"}y", "30100014"},
      {"x\"album_id\":\"30100019\",y", "30100019"},
      {"\"params\":{\"albumid\":\"1\"} \"album_id\":\"2\"", "1"},
      {"\"album_id\":\"../../x\"", ""},
      {"\"album_id\":\"123", ""},
      {"no id here", ""},
  };
  for (const auto& [page, id] : pages) EXPECT_EQ(album_id_in_page(page), id) << page;
}

TEST(tracklift_pieces, queries_and_album_names_follow_the_track_names) {
  struct query_case {
    std::string title, album, artists, primary, secondary;
  };
  const std::vector<query_case> cases = {
      {"City of Glass", "Neon Nights (Original Motion Picture Soundtrack)", "A", "City of Glass", "Neon Nights"},
      {"Lantern Light", "Lantern Light - Single", "Maya Sato,Leo Moreau", "Lantern Light", "Maya Sato"},
      {"Rainfall Letters", "Monsoon Diaries (OST)", "A", "Rainfall Letters", "Monsoon Diaries"},
      {"Golden Hour - Acoustic", "Golden Hour - Acoustic (Deluxe)", "Nina Larsen,B",
       "Golden Hour - Acoustic (Deluxe)", "Nina Larsen"},
      {"Golden Hour", "Golden Hour (Deluxe)", "Nina Larsen", "Golden Hour", "Golden Hour (Deluxe)"},
  };
  for (const query_case& c : cases) {
    spy_tag__ t;
    t.title = c.title;
    t.album = c.album;
    t.artists = c.artists;
    query_parts__ q = query_parts(t);
    EXPECT_EQ(q.primary + "+" + q.secondary, c.primary + "+" + c.secondary) << c.title;
  }
  EXPECT_TRUE(album_name_fits("Monsoon Diaries (Original Motion Picture Soundtrack)", "monsoondiaries", false));
  EXPECT_TRUE(album_name_fits("Rain City", "raincity", true));
  EXPECT_TRUE(album_name_fits("Anything", "", false)) << "an album name of no letters fits every candidate";
  EXPECT_FALSE(album_name_fits("Midnight Harbour", "harbourrain", false));
}

TEST(tracklift_pieces, comparison_answers_versions_and_cover_addresses) {
  const std::vector<std::pair<std::string, int>> answers = {
      {"SUCCESS|0", 0}, {"SUCCESS|2", 2}, {"SUCCESS|-1", -1}, {"SUCCESS|", -1},
      {"SUCCESS|x", -1}, {"NO_MATCH|colour differs", -1}, {"", -1}, {"ERROR|SUCCESS|1", -1},
  };
  for (const auto& [answer, position] : answers) EXPECT_EQ(matched_cover(answer), position) << answer;

  const std::vector<std::pair<std::string, std::string>> versions = {
      {"Chromium 156.0.8078.149 built on Debian GNU/Linux 12 (bookworm)\n", "156"},
      {"Google Chrome 131.0.6778.85", "131"},
      {"ChromeDriver 156.0.8078.149 (9f3bdf99-refs/branch-heads/8078@{#2633})", "156"},
      {"no version", ""},
      {"", ""},
  };
  for (const auto& [line, major] : versions) EXPECT_EQ(major_version(line), major) << line;

  const std::string cover = "https://c.saavncdn.com/622/Say-$(x)-%41-#frag&x=1?y-500x500.jpg";
  EXPECT_EQ(proxied_cover_address(cover, "https://wsrv.nl/?url="),
            "https://wsrv.nl/?url=c.saavncdn.com%2f622%2fSay-%24%28x%29-%2541-%23frag%26x%3d1%3fy-500x500.jpg");
  EXPECT_EQ(proxied_cover_address(cover, "https://images.example/"),
            "https://images.example/c.saavncdn.com/622/Say-$(x)-%41-#frag&x=1?y-500x500.jpg");
  EXPECT_EQ(proxied_cover_address(cover, ""), cover);
  EXPECT_EQ(proxied_cover_address("-o/etc/passwd", "https://wsrv.nl/?url="), "");
}

TEST(tracklift_pieces, only_jiosaavn_pages_are_song_and_album_links) {
  const std::string site = settings().jiosaavn_web_url;  // the public site unless set otherwise
  const std::vector<std::pair<std::string, bool>> songs = {
      {"https://www.jiosaavn.com/song/makhna/GAcfdEEJfHY", true},
      {"https://www.jiosaavn.com/song/tum-hi-ho_2/A,b-C_d", true},
      {site + "/song/makhna/GAcfdEEJfHY", true},
      {"javascript:alert(1)//https://www.jiosaavn.com/song/a/b", false},
      {"file:///etc/passwd", false},
      {"data:text/html,<b>x</b>", false},
      {"http://www.jiosaavn.com/song/makhna/GAcfdEEJfHY", false},
      {"https://jiosaavn.example.net/song/makhna/GAcfdEEJfHY", false},
      {"https://www.jiosaavn.com@evil.example/song/makhna/GAcfdEEJfHY", false},
      {"https://www.jiosaavn.com.evil.example/song/makhna/GAcfdEEJfHY", false},
      {"https://www.jiosaavn.com:8443/song/makhna/GAcfdEEJfHY", false},
      {site + ".evil.example/song/makhna/GAcfdEEJfHY", false},
      {"https://www.jiosaavn.com/album/drive/SG7tqyDYavU_", false},
      {"https://www.jiosaavn.com/song/../GAcfdEEJfHY", false},
      {"https://www.jiosaavn.com/song/makhna/..", false},
      {"https://www.jiosaavn.com/song/makhna/GAcfdEEJfHY/", false},
      {"https://www.jiosaavn.com/song/makhna/GAcfdEEJfHY?x=1", false},
      {"https://www.jiosaavn.com/song/makhna/GAc|fdEE", false},
      {"https://www.jiosaavn.com/song/makh\nna/GAcfdEEJfHY", false},
      {"https://www.jiosaavn.com/song/makhna/GAcfd\x1b[2J", false},
      {"https://www.jiosaavn.com/song//GAcfdEEJfHY", false},
      {"https://www.jiosaavn.com/song/makhna", false},
      {"", false},
  };
  for (const auto& [link, taken] : songs) EXPECT_EQ(jiosaavn_song_link(link), taken) << link;
  for (const auto& [link, taken] : std::vector<std::pair<std::string, bool>>{
           {"https://www.jiosaavn.com/album/drive/SG7tqyDYavU_", true},
           {site + "/album/drive/SG,7t-q_", true},
           {"https://www.jiosaavn.com/song/makhna/GAcfdEEJfHY", false},
           {"https://www.jiosaavn.com/album/drive/SG7tqyDYavU_#x", false},
           {"https://www.jiosaavn.com@evil.example/album/drive/SG7tqyDYavU_", false}})
    EXPECT_EQ(jiosaavn_album_link(link), taken) << link;
  for (const auto& [path, taken] : std::vector<std::pair<std::string, bool>>{
           {"/album/drive/SG7tqyDYavU_", true},     {"/album/../../song/x", false}, {"/album/a/b/c", false},
           {"/album/a/b?next=//evil", false},        {"//evil.example/album/a/b", false}, {"/album/a/", false}})
    EXPECT_EQ(jiosaavn_album_path(path), taken) << path;
}

// A PNG chunk: length, type, data and a CRC, which the check does not read.
std::string png_chunk(const std::string& type, const std::string& data) {
  const std::size_t n = data.size();
  std::string length = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                        static_cast<char>(n)};
  return length + type + data + "CRC!";
}

TEST(tracklift_pieces, only_whole_jpeg_and_png_images_pass_the_image_check) {
  std::ifstream in(std::string(COMPANION_FIXTURES) + "/gradient_progressive.jpg", std::ios::binary);
  const std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(jpeg.size(), 100u);
  const std::string signature("\x89PNG\r\n\x1a\n", 8);
  const std::string ihdr = png_chunk("IHDR", std::string(13, '\1'));
  const std::string idat = png_chunk("IDAT", "compressed");
  const std::string iend = png_chunk("IEND", "");
  const std::vector<std::pair<std::string, bool>> cases = {
      {jpeg, true},
      {jpeg + "trailing bytes", true},
      {jpeg.substr(0, jpeg.size() / 2), false},
      {jpeg.substr(0, jpeg.size() - 2), false},
      {"\xFF\xD8\xFF\xD9", false},  // no frame, no scan
      {"<!DOCTYPE html><html><body>Access Denied</body></html>", false},
      {"Moved\n", false},
      {"", false},
      {signature + ihdr + idat + iend, true},
      {signature + ihdr + idat, false},
      {signature + ihdr + iend, false},
      {signature + idat + ihdr + iend, false},
      {signature + ihdr + png_chunk("IDAT", std::string(40, 'x')).substr(0, 30), false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(whole_image(cases[i].first), cases[i].second) << i;
}

TEST(tracklift_pieces, cover_and_album_file_names_stay_one_name_inside_the_work_folder) {
  set_tracklift_folders();
  const std::string odd = jiosaavn_cover_path("https://c.saavncdn.com/1/a..b|c\\d.jpg");
  EXPECT_EQ(odd.compare(0, js_covers_f.size(), js_covers_f), 0) << odd;
  EXPECT_EQ(odd.find('/', js_covers_f.size()), std::string::npos) << odd;
  EXPECT_EQ(odd.substr(odd.size() - 13), "-a..b_c_d.jpg") << odd;
  // One cover name in two folders, or on two hosts: two files; the scheme does not count.
  const std::string cover = "c.saavncdn.com/622/Beta-Hindi-2019-500x500.jpg";
  EXPECT_NE(jiosaavn_cover_path("https://" + cover), jiosaavn_cover_path("https://c.saavncdn.com/733/Beta-Hindi-2019-500x500.jpg"));
  EXPECT_NE(jiosaavn_cover_path("https://" + cover), jiosaavn_cover_path("https://other.example/622/Beta-Hindi-2019-500x500.jpg"));
  EXPECT_EQ(jiosaavn_cover_path("https://" + cover), jiosaavn_cover_path("http://" + cover));
  EXPECT_EQ(album_file("https://www.jiosaavn.com/album/drive/SG7tqyDYavU_"), album_jsons_f + "SG7tqyDYavU_.json");
  EXPECT_EQ(album_file("https://www.jiosaavn.com/album/x/.."), album_jsons_f + "._.json");
  std::string long_a = "https://c.saavncdn.com/1/" + std::string(400, 'a');
  std::string long_b = long_a + "b";
  EXPECT_NE(jiosaavn_cover_path(long_a), jiosaavn_cover_path(long_b));
  EXPECT_LE(jiosaavn_cover_path(long_a).size() - js_covers_f.size(), 255u);
}

}  // namespace
