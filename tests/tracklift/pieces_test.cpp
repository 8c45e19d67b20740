// The converter's pure pieces: the text rules, song lengths, the song inside an album, the
// merging of searches, the site's search page, and the answers and versions it reads.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "browser_check.h"
#include "browser_fallback.h"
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
#include "song_titles.h"
#include "track_conversion.h"
#include "tracklift_folders.h"

namespace {

// Parses the JSON text a test gives. A text that does not parse fails the test without ending it,
// since a function that returns a value cannot use ASSERT_TRUE; the caller then goes on with
// whatever str2json left in the value.
json_value json(const std::string& text) {
  json_value value;
  EXPECT_TRUE(str2json(text, value, nullptr)) << text;
  return value;
}

// Reads a fixture whole and in binary, so its bytes arrive unchanged. A file that cannot be opened
// gives an empty text with no failure here; it shows only in what the caller expects of the
// content.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(TRACKLIFT_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Fields count in base 60: "1:02:05" is 3600 + 2 * 60 + 5 = 3725, and a lone "183" is already
// seconds. -1 means refused, which covers an empty field at either end, a letter after digits, a
// sign and a fourth field. "99999999:00" would be 5,999,999,940 seconds, more than a 32-bit int
// holds.
TEST(tracklift_pieces, parse_duration_reads_minutes_hours_and_bare_seconds_and_refuses_the_rest) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"3:03", 183},     {"0:59", 59}, {"1:02:05", 3725}, {"183", 183}, {"NaN:NaN", -1}, {"", -1},
      {"3:", -1},        {":30", -1},  {"3:0x", -1},      {"-3:10", -1}, {"1:2:3:4", -1},
      {"99999999:00", -1},
  };
  for (const auto& [text, seconds] : cases) EXPECT_EQ(parse_duration(text), seconds) << text;
}

// Builds the Spotify side of a case. The length is text in milliseconds, with 400 added so that it
// is never a whole second: 180 becomes "180400". The comparison has to work in whole seconds, or a
// song of 2:56 (176 s) would be 4.4 s off instead of the 4 its case allows.
spy_tag__ track(const std::string& title, const std::string& album, int seconds, const std::string& artists) {
  spy_tag__ t;
  t.title = title;
  t.album = album;
  t.duration = std::to_string(seconds * 1000 + 400);
  t.artists = artists;
  return t;
}

// One song of a made-up album. The cases fill it by position, so the order of the fields matters:
// the length is text as the album answer writes it ("3:02"), the singers are one comma-separated
// text, and the link is a short name that song_page turns into an address.
struct song__ {
  std::string title, duration, singers, link;
};

// A song page's link; a text with ":" stands as it is.
std::string song_page(const std::string& name) {
  return name.find(':') != std::string::npos ? name : "https://www.jiosaavn.com/song/" + name + "/T0" + name;
}

// Builds an album answer with the members song_in_album is tested on. The release date stands on
// the album only; a test that needs a song's own date adds it afterwards. With no songs the
// "songs" member is absent, not an empty list.
json_value album_of(const std::vector<song__>& songs) {
  json_value album;
  album["albumid"] = "1";
  album["release_date"] = "2019-05-03";
  for (const song__& s : songs) {
    json_value song;
    song["song"] = s.title;
    song["duration"] = s.duration;
    song["singers"] = s.singers;
    song["perma_url"] = song_page(s.link);
    album["songs"].push_back(song);
  }
  return album;
}

// One track, the album it is looked for in, and the short name of the song that should be found.
// Songs called "x" or "y" are ones that must not be chosen.
struct match_case__ {
  const char* what;
  spy_tag__ track;
  std::vector<song__> songs;
  std::string link;  // empty: no song is the track
};

// Runs every case even after one fails, and prints its description. An empty expected link is
// compared as it is, because song_page would turn it into an address with an empty name.
void check_matches(const std::vector<match_case__>& cases) {
  for (const match_case__& c : cases)
    EXPECT_EQ(song_in_album(c.track, album_of(c.songs)).link, c.link.empty() ? "" : song_page(c.link)) << c.what;
}

// The one artist most cases share, so that the artist rule is met and the title, length or link
// decides.
const std::string ines = "Ines Costa";

// The order of preference shows in the cases with two songs. An equal title 5 s off (4:27 against
// 262 s) beats a decorated one of the exact length. Both artists at 3:38 beat one artist at the
// exact 3:35. Only then does the nearer length win: 1:36 before 1:40 for 95 s. 1:36 and 1:34 are
// both 1 s off, and a tie gives no song rather than a guess.
TEST(tracklift_pieces, a_title_inside_another_is_another_song_and_the_best_fitting_song_wins) {
  // Two cases need care when changed. The three bad links have the exact length and the good one
  // is 1 s off, so a link must be refused before the songs are ranked. In the last case the song
  // is 7 s off (3:09 against 182 s), which passes only because the track carries the same From
  // clause and the titles count as equal; a decorated title is refused at 5 s.
  check_matches({
      {"a longer title that holds the track's, first in the album",
       track("Compass", "A", 182, ines), {{"Wild Compass", "3:02", ines, "wild"}, {"Compass", "3:02", ines, "compass"}},
       "compass"},
      {"a shorter title held by the track's", track("Restless Letter", "A", 130, ines), {{"Letter", "2:10", ines, "x"}}, ""},
      {"a word added before", track("Canyon", "A", 200, ines), {{"Golden Canyon", "3:20", ines, "x"}}, ""},
      {"a decoration: the film, within 4 s",
       track("Monsoon Heart", "A", 182, ines), {{"Monsoon Heart (From &quot;Rain City&quot;)", "3:06", ines, "from"}},
       "from"},
      {"a decoration 5 s off", track("Monsoon Heart", "A", 182, ines),
       {{"Monsoon Heart - From \"Rain City\"", "3:07", ines, "x"}}, ""},
      {"another version is another song", track("Tum Hi Ho", "A", 262, ines), {{"Tum Hi Ho (Reprise)", "4:22", ines, "x"}},
       ""},
      {"and the other way round", track("Tum Hi Ho (Reprise)", "A", 262, ines), {{"Tum Hi Ho", "4:22", ines, "x"}}, ""},
      {"the same title before a decorated one nearer in length",
       track("Tum Hi Ho", "A", 262, ines),
       {{"Tum Hi Ho (From &quot;Aashiqui 2&quot;)", "4:22", ines, "decorated"}, {"Tum Hi Ho", "4:27", ines, "equal"}},
       "equal"},
      {"a transliteration spelt another way", track("Tum Hi Ho", "A", 262, ines), {{"Tum Hee Ho", "4:25", ines, "spelt"}},
       "spelt"},
      {"every artist among the singers before some",
       track("Two Hearts", "A", 215, "Ines Costa,Rafael Silva"),
       {{"Two Hearts", "3:35", ines, "one"}, {"Two Hearts", "3:38", "Ines Costa, Rafael Silva, Kofi Mendes", "both"}},
       "both"},
      {"two songs of one title: the nearest length",
       track("Intro", "A", 95, ines), {{"Intro", "1:40", ines, "far"}, {"Intro", "1:36", ines, "near"}}, "near"},
      {"two songs of one title that fit alike: neither",
       track("Intro", "A", 95, ines), {{"Intro", "1:36", ines, "x"}, {"Intro", "1:34", ines, "y"}}, ""},
      {"HTML references in the album answer", track("Don't Look Back", "A", 218, ines),
       {{"Don&#039;t Look Back", "3:38", ines, "references"}}, "references"},
      {"a song whose link is no JioSaavn song page fits nothing",
       track("Bad Link", "B", 180, ines),
       {{"Bad Link", "3:00", ines, "javascript:alert(1)//"},
        {"Bad Link", "3:00", ines, "https://www.jiosaavn.com.evil.example/song/a/b"},
        {"Bad Link", "3:00", ines, "https://www.jiosaavn.com/song/a/b\nc|d"},
        {"Bad Link", "3:01", ines, "good-after-bad"}},
       "good-after-bad"},
      {"the album's From clause: the song's own title",
       track("Monsoon Heart (From \"Rain City\")", "Monsoon Heart (From \"Rain City\")", 182, ines),
       {{"Monsoon Heart (From &quot;Rain City&quot;)", "3:09", ines, "from"}}, "from"},
  });
}

// An equal title may be up to 8 s off: for 180 s, 3:08 passes and 2:51, 9 s off, does not. A
// decorated title may be up to 4 s off, so 2:56 passes. An unknown length is accepted only on an
// equal title, and a known one is preferred to it even at 6 s off (1:41 for 95 s). A guest credit
// leaves the title equal, while "(Remastered)" makes it a decorated one.
TEST(tracklift_pieces, lengths_pass_by_how_alike_the_titles_are_and_unknown_ones_only_on_the_same_title) {
  check_matches({
      {"the same title 8 s off", track("Ash Road", "A", 180, ines), {{"Ash Road", "3:08", ines, "eight"}}, "eight"},
      {"the same title 9 s off", track("Ash Road", "A", 180, ines), {{"Ash Road", "2:51", ines, "x"}}, ""},
      {"a decorated title 4 s off", track("Ash Road", "A", 180, ines), {{"Ash Road (Remastered)", "2:56", ines, "four"}},
       "four"},
      {"an unknown length on the same title", track("Intro", "A", 95, ines), {{"Intro", "NaN:NaN", ines, "nan"}}, "nan"},
      {"an unknown length after a known one",
       track("Intro", "A", 95, ines), {{"Intro", "NaN:NaN", ines, "nan"}, {"Intro", "1:41", ines, "known"}}, "known"},
      {"an unknown length on a decorated title", track("Intro", "A", 95, ines),
       {{"Intro (Remastered)", "NaN:NaN", ines, "x"}}, ""},
      {"an unknown length on the title without its guest", track("Intro (feat. Omar Khan)", "A", 95, ines),
       {{"Intro", "NaN:NaN", ines, "guest"}}, "guest"},
      {"lengths absent, zero, negative or not numbers count as unknown",
       track("Intro", "A", 95, ines),
       {{"Intro (Remastered)", "", ines, "x"}, {"Intro (Remastered)", "0:00", ines, "x"},
        {"Intro (Remastered)", "-1:35", ines, "x"}, {"Intro (Remastered)", "one", ines, "x"}},
       ""},
  });
  // A track of no known length fits nothing, even the same title of unknown length.
  for (const char* duration : {"", "0", "-95000", "abc", "999"}) {
    // The track is built with a length that fits the first song exactly, then only the length is
    // replaced, so nothing else can cause the refusal. "999" is under one second and counts as no
    // length.
    spy_tag__ t = track("Intro", "A", 95, ines);
    t.duration = duration;
    EXPECT_EQ(song_in_album(t, album_of({{"Intro", "1:35", ines, "x"}, {"Intro", "NaN:NaN", ines, "y"}})).link, "")
        << duration;
  }
}

// A comparison that kept only Latin letters would reduce both Hindi titles to nothing and find
// them equal. The length would then choose the wrong song, since "clouds" has the exact 215 s and
// "rain" is 1 s off. A title that really has no letters, such as "!!!", fits neither its own copy
// nor an empty title.
TEST(tracklift_pieces, titles_of_other_scripts_compare_as_written_and_titles_of_nothing_fit_nothing) {
  check_matches({
      {"another title in the same script", track("बारिश", "सपनों का शहर", 215, ines),
       {{"बादल", "3:35", ines, "clouds"}, {"बारिश", "3:36", ines, "rain"}}, "rain"},
      {"the same script, no song of the title", track("बारिश", "A", 215, ines), {{"बादल", "3:35", ines, "x"}}, ""},
      {"a title of signs only", track("!!!", "A", 215, ines), {{"!!!", "3:35", ines, "x"}, {"", "3:35", ines, "y"}}, ""},
  });
}

// Titles and lengths agree exactly in these cases, so only the names decide. One artist of several
// is enough, and dots and spaces in a name do not count. The comma both separates artists and
// occurs inside a name, so "Crosby, Stills & Nash" has to be found either way. The empty names
// between bare commas must not match each other.
TEST(tracklift_pieces, a_song_must_name_one_of_the_artists_however_names_are_written) {
  check_matches({
      {"singers who are all other people (a dub)", track("Kesariya", "A", 268, "Arijit Singh"),
       {{"Kesariya", "4:28", "Sid Sriram, Shreya Ghoshal", "x"}}, ""},
      {"a name written another way", track("Dil Se", "A", 300, "A. R. Rahman,Lata Mangeshkar"),
       {{"Dil Se", "5:00", "A.R. Rahman", "variant"}}, "variant"},
      {"a comma inside a name", track("Carry On", "A", 300, "Crosby, Stills & Nash"),
       {{"Carry On", "5:00", "Crosby, Stills &amp; Nash", "commas"}}, "commas"},
      {"no artists", track("Carry On", "A", 300, ""), {{"Carry On", "5:00", ines, "x"}}, ""},
      {"artists of nothing but commas", track("Carry On", "A", 300, ",,"), {{"Carry On", "5:00", ", , ", "x"}}, ""},
      {"no singers", track("Carry On", "A", 300, ines), {{"Carry On", "5:00", "", "x"}}, ""},
  });
  // An answer of another shape, with a text in place of the song list or a list in place of the
  // album, gives no song.
  EXPECT_EQ(song_in_album(track("Two Hearts", "T", 215, ines), json("{\"songs\":\"none\"}")).link, "");
  EXPECT_EQ(song_in_album(track("Two Hearts", "T", 215, ines), json("[1,2]")).link, "");
}

TEST(tracklift_pieces, the_song_found_carries_its_year_or_else_the_album_s) {
  json_value album = album_of({{"Intro", "1:35", ines, "a"}, {"Outro", "2:00", ines, "b"}});
  // Only the second song gets a date of its own, so "Outro" must give 2015 while "Intro" falls
  // back on the album's 2019.
  album["songs"][1]["release_date"] = "2015-01-01";
  EXPECT_EQ(song_in_album(track("Intro", "A", 95, ines), album).year, "2019");
  EXPECT_EQ(song_in_album(track("Outro", "A", 120, ines), album).year, "2015");
  // The nearest year counts: 2015 is 4 years from 2019 but 1 from 2016.
  EXPECT_EQ(years_off("2015", {"2019", "2016"}), 1);
  EXPECT_EQ(years_off("2019", {"2019"}), 0);
  // 1000 is the answer when there is nothing to compare, either because the first year is empty or
  // because no year in the list is a number. It is far larger than a real gap between releases.
  EXPECT_EQ(years_off("", {"2019"}), 1000);
  EXPECT_EQ(years_off("2019", {"", "x"}), 1000);
}

TEST(tracklift_pieces, a_second_search_is_appended_or_replaces_an_empty_first) {
  json_value first = json("[{\"id\":\"1\"}]");
  // The second search's hits go behind the first's, so the order within each search is kept.
  merge_results(first, json("[{\"id\":\"2\"},{\"id\":\"3\"}]"));
  EXPECT_EQ(first, json("[{\"id\":\"1\"},{\"id\":\"2\"},{\"id\":\"3\"}]"));
  // An object in place of a plain list adds nothing, and the three hits already merged stay.
  merge_results(first, json("{\"results\":[]}"));
  EXPECT_EQ(first.size(), 3u);
  // A null or an object holding only a message counts as an empty first search, so the second
  // search replaces it whole instead of being appended to something that is no list.
  for (const char* empty : {"[]", "null", "{\"message\":\"x\"}"}) {
    json_value none = json(empty);
    merge_results(none, json("[{\"id\":\"2\"}]"));
    EXPECT_EQ(none, json("[{\"id\":\"2\"}]")) << empty;
  }
}

TEST(tracklift_pieces, candidates_take_the_large_cover_and_the_search_hit_id) {
  // Five entries, of which two survive. "odd" is no object, one link leads to another host and one
  // entry has no link. The entry with the id "../1" is kept, without its id, because its link is
  // good; having no image does not rule it out either.
  json_value results = json(
      "[{\"id\":\"17488163\",\"title\":\"Drive\",\"image\":\"https://c.saavncdn.com/622/Drive-150x150.jpg\","
      "\"url\":\"https://www.jiosaavn.com/album/drive/SG7tqyDYavU_\"},{\"id\":\"../1\",\"title\":\"X\","
      "\"url\":\"https://www.jiosaavn.com/album/x/X1\"},\"odd\",{\"id\":\"2\",\"title\":\"Elsewhere\","
      "\"url\":\"https://evil.example/album/x/X2\"},{\"id\":\"3\",\"title\":\"No page\"}]");
  std::vector<js_tag__> candidates = candidates_of(results);
  // An assertion that ends the test, since the lines below index both candidates.
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_EQ(candidates[0].image, "https://c.saavncdn.com/622/Drive-500x500.jpg");
  // candidates_of also changes the results it is given: the 500x500 address replaces the 150x150
  // one there too, so both places name the same cover.
  EXPECT_EQ(json_text(results[0]["image"]), candidates[0].image);
  EXPECT_EQ(candidates[0].album_id, "17488163");
  EXPECT_EQ(candidates[1].album_id, "") << "an id that is no number is never asked for";
}

// Hits are told apart by album and not by title, which is why "Paper Moon" may stand twice in the
// expected list. They carry no cover address.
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

  // The end marker comes from the parser's own header, so these small pages stay valid if the
  // marker changes.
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

// When both markers are present the one inside "params" wins, giving 1 and not 2. The digits must
// be closed by a quote: "123 at the end of a cut page may be only the start of a longer id, so it
// is refused.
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
  // A soundtrack note is taken off the album name, while "(Deluxe)" stays. When the album is a
  // single named after its track, the first artist of the list takes the album's place, as "Maya
  // Sato" does for "Lantern Light - Single". The two Hindi rows check that this test for a single
  // also tells names of another script apart.
  const std::vector<query_case> cases = {
      {"City of Glass", "Neon Nights (Original Motion Picture Soundtrack)", "A", "City of Glass", "Neon Nights"},
      {"Lantern Light", "Lantern Light - Single", "Maya Sato,Leo Moreau", "Lantern Light", "Maya Sato"},
      {"Rainfall Letters", "Monsoon Diaries (OST)", "A", "Rainfall Letters", "Monsoon Diaries"},
      {"Golden Hour - Acoustic", "Golden Hour - Acoustic (Deluxe)", "Nina Larsen,B",
       "Golden Hour - Acoustic (Deluxe)", "Nina Larsen"},
      {"Golden Hour", "Golden Hour (Deluxe)", "Nina Larsen", "Golden Hour", "Golden Hour (Deluxe)"},
      // Names of another script are names too: this is no single.
      {"बारिश", "सपनों का शहर", "Arjun Das", "बारिश", "सपनों का शहर"},
      {"बारिश", "बारिश - Single", "Arjun Das", "बारिश", "Arjun Das"},
  };
  for (const query_case& c : cases) {
    spy_tag__ t;
    t.title = c.title;
    t.album = c.album;
    t.artists = c.artists;
    query_parts__ q = query_parts(t);
    // Joined by "+", both halves are checked at once and a failure prints the whole query.
    EXPECT_EQ(q.primary + "+" + q.secondary, c.primary + "+" + c.secondary) << c.title;
  }
  // The second argument is a name already folded, in lower case without spaces; the first is
  // folded inside, after its soundtrack note is left out.
  EXPECT_TRUE(album_name_fits("Monsoon Diaries (Original Motion Picture Soundtrack)", "monsoondiaries", false));
  EXPECT_TRUE(album_name_fits("Rain City", "raincity", true));
  EXPECT_TRUE(album_name_fits("Anything", "", false)) << "an album name of no letters fits every candidate";
  EXPECT_FALSE(album_name_fits("Midnight Harbour", "harbourrain", false));
  EXPECT_TRUE(album_name_fits("सपनों का शहर (Deluxe)", folded_text("सपनों का शहर"), false));
  // This depends on folded_text keeping Hindi letters. Were they dropped, the folded name would be
  // empty, and an empty name fits every candidate.
  EXPECT_FALSE(album_name_fits("Rain City", folded_text("सपनों का शहर"), false));
}

TEST(tracklift_pieces, comparison_answers_versions_and_cover_addresses) {
  // The answer must begin with SUCCESS and end in a position from 0 up. Everything else gives -1,
  // including a negative position, a missing one, and SUCCESS further inside the line.
  const std::vector<std::pair<std::string, int>> answers = {
      {"SUCCESS|0", 0}, {"SUCCESS|2", 2}, {"SUCCESS|-1", -1}, {"SUCCESS|", -1},
      {"SUCCESS|x", -1}, {"NO_MATCH|colour differs", -1}, {"", -1}, {"ERROR|SUCCESS|1", -1},
  };
  for (const auto& [answer, position] : answers) EXPECT_EQ(matched_cover(answer), position) << answer;

  // The major version is the number that starts the dotted version, not another number in the line
  // such as the 12 of the Debian release. Browser and driver lines both give "156" although they
  // are laid out differently.
  const std::vector<std::pair<std::string, std::string>> versions = {
      {"Chromium 156.0.8078.149 built on Debian GNU/Linux 12 (bookworm)\n", "156"},
      {"Google Chrome 131.0.6778.85", "131"},
      {"ChromeDriver 156.0.8078.149 (9f3bdf99-refs/branch-heads/8078@{#2633})", "156"},
      {"no version", ""},
      {"", ""},
  };
  for (const auto& [line, major] : versions) EXPECT_EQ(major_version(line), major) << line;

  const std::string cover = "https://c.saavncdn.com/622/Say-$(x)-%41-#frag&x=1?y-500x500.jpg";
  // A proxy prefix that ends in a query parameter gets the address without its scheme and
  // percent-encoded. Otherwise "#" would end the address and "&" would begin another parameter.
  // The "%" is encoded as well, so "%41" travels as "%2541" and is not turned into "A" on the way.
  EXPECT_EQ(proxied_cover_address(cover, "https://wsrv.nl/?url="),
            "https://wsrv.nl/?url=c.saavncdn.com%2f622%2fSay-%24%28x%29-%2541-%23frag%26x%3d1%3fy-500x500.jpg");
  // Behind a prefix that is a plain path, only the scheme is taken off and the rest stays as
  // written.
  EXPECT_EQ(proxied_cover_address(cover, "https://images.example/"),
            "https://images.example/c.saavncdn.com/622/Say-$(x)-%41-#frag&x=1?y-500x500.jpg");
  // With no proxy set the cover's own address is used; a text that is no web address gives an
  // empty one.
  EXPECT_EQ(proxied_cover_address(cover, ""), cover);
  EXPECT_EQ(proxied_cover_address("-o/etc/passwd", "https://wsrv.nl/?url="), "");
}

TEST(tracklift_pieces, only_jiosaavn_pages_are_song_and_album_links) {
  const std::string site = settings().jiosaavn_web_url;  // the public site unless set otherwise
  // A link must be https, the exact host, "/song/" and then two plain parts, with nothing before,
  // between or after. So a user part, a port, a longer host name, a query or a final slash each
  // rule it out. The "|" and the line break matter because results are kept as lines of
  // "track|link", which either would split wrongly. The public host is expected to pass even when
  // the settings name another site.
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
  // Albums follow the same rules under "/album/", and a song's link is not an album's.
  for (const auto& [link, taken] : std::vector<std::pair<std::string, bool>>{
           {"https://www.jiosaavn.com/album/drive/SG7tqyDYavU_", true},
           {site + "/album/drive/SG,7t-q_", true},
           {"https://www.jiosaavn.com/song/makhna/GAcfdEEJfHY", false},
           {"https://www.jiosaavn.com/album/drive/SG7tqyDYavU_#x", false},
           {"https://www.jiosaavn.com@evil.example/album/drive/SG7tqyDYavU_", false}})
    EXPECT_EQ(jiosaavn_album_link(link), taken) << link;
  // Here the path stands alone, without a host. One that starts with "//" would be read as a host
  // name once joined to a page, so it is refused.
  for (const auto& [path, taken] : std::vector<std::pair<std::string, bool>>{
           {"/album/drive/SG7tqyDYavU_", true},     {"/album/../../song/x", false}, {"/album/a/b/c", false},
           {"/album/a/b?next=//evil", false},        {"//evil.example/album/a/b", false}, {"/album/a/", false}})
    EXPECT_EQ(jiosaavn_album_path(path), taken) << path;
}

// A PNG chunk: length, type, data and a CRC, which the check does not read.
std::string png_chunk(const std::string& type, const std::string& data) {
  const std::size_t n = data.size();
  // The length is four bytes, highest first, and counts the data only: 13 bytes give 0, 0, 0, 13.
  // The list of characters keeps the zero bytes, at which a C string would end.
  std::string length = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                        static_cast<char>(n)};
  return length + type + data + "CRC!";
}

// The check looks at how the file is built and does not decode it: the PNG cases pass with filler
// in place of picture data.
TEST(tracklift_pieces, only_whole_jpeg_and_png_images_pass_the_image_check) {
  std::ifstream in(std::string(COMPANION_FIXTURES) + "/gradient_progressive.jpg", std::ios::binary);
  const std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Without the fixture the cut-short cases would be empty texts and prove nothing, so the test
  // ends here.
  ASSERT_GT(jpeg.size(), 100u);
  const std::string signature("\x89PNG\r\n\x1a\n", 8);
  const std::string ihdr = png_chunk("IHDR", std::string(13, '\1'));
  const std::string idat = png_chunk("IDAT", "compressed");
  const std::string iend = png_chunk("IEND", "");
  // A JPEG may have bytes after its end but not lack its last two, the end marker. A PNG needs its
  // header first, then data, then the closing chunk. In the last case a chunk of 8 + 40 + 4 = 52
  // bytes is cut at 30, so its stated length runs past the end of the file.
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
  // A failure prints the case's index, since many of the texts are binary.
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(whole_image(cases[i].first), cases[i].second) << i;
}

TEST(tracklift_pieces, cover_and_album_file_names_stay_one_name_inside_the_work_folder) {
  // Has to come first: the paths below are compared with the folder names js_covers_f and
  // album_jsons_f.
  set_tracklift_folders();
  // The "|" and the backslash each become "_", while the two dots inside the name may stay, as
  // they are harmless when other characters surround them.
  const std::string odd = jiosaavn_cover_path("https://c.saavncdn.com/1/a..b|c\\d.jpg");
  EXPECT_EQ(odd.compare(0, js_covers_f.size(), js_covers_f), 0) << odd;
  EXPECT_EQ(odd.find('/', js_covers_f.size()), std::string::npos) << odd;
  // The ending compared is 13 characters long. What stands before its dash is left open, because
  // that part differs from address to address.
  EXPECT_EQ(odd.substr(odd.size() - 13), "-a..b_c_d.jpg") << odd;
  // One cover name in two folders, or on two hosts: two files; the scheme does not count.
  const std::string cover = "c.saavncdn.com/622/Beta-Hindi-2019-500x500.jpg";
  EXPECT_NE(jiosaavn_cover_path("https://" + cover), jiosaavn_cover_path("https://c.saavncdn.com/733/Beta-Hindi-2019-500x500.jpg"));
  EXPECT_NE(jiosaavn_cover_path("https://" + cover), jiosaavn_cover_path("https://other.example/622/Beta-Hindi-2019-500x500.jpg"));
  EXPECT_EQ(jiosaavn_cover_path("https://" + cover), jiosaavn_cover_path("http://" + cover));
  EXPECT_EQ(album_file("https://www.jiosaavn.com/album/drive/SG7tqyDYavU_"), album_jsons_f + "SG7tqyDYavU_.json");
  // A last part of ".." would name the parent folder, so its first dot is kept and the second
  // becomes "_".
  EXPECT_EQ(album_file("https://www.jiosaavn.com/album/x/.."), album_jsons_f + "._.json");
  // Names of 400 characters are longer than the 255 bytes common file systems allow, so they must
  // be shortened. The two differ only in their last character, so keeping just the first 255 would
  // give both covers one file.
  std::string long_a = "https://c.saavncdn.com/1/" + std::string(400, 'a');
  std::string long_b = long_a + "b";
  EXPECT_NE(jiosaavn_cover_path(long_a), jiosaavn_cover_path(long_b));
  EXPECT_LE(jiosaavn_cover_path(long_a).size() - js_covers_f.size(), 255u);
}

}  // namespace
