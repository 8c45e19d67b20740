// The sample playlist "Every Road": one entry per road of the converter, and what each road
// leaves behind in the result files, the report and the sheet, the request log, the caches and
// the stored track lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "curl_call.h"
#include "headless_browser.h"
#include "report_checks.h"
#include "sample_catalogue.h"
#include "sample_results.h"
#include "songhop_install.h"
#include "tmux_session.h"

namespace {

std::string album_read(const std::string& id) { return "spotify-api GET /v1/albums/" + id + " 200"; }
std::string isrc_search(const std::string& isrc) {
  return "spotify-api GET /v1/search?q=isrc%3A" + isrc + "&type=track&market=IN&limit=10 200";
}
std::string deezer(const std::string& target) { return "deezer-api GET " + target + " 200"; }

struct road {
  int entry;
  const char* what;
  std::vector<std::string> requests;
};

const std::vector<road>& roads() {
  static const std::vector<road> table = {
      {1, "by its album's UPC",
       {album_read("PWTzswCJAMvOMgWzXr7JQe"), deezer("/album/upc:195916707034"), deezer("/album/302460/tracks")}},
      {2, "by UPC, its leading 0 dropped",
       {album_read("EEQy1jlb2S8nXhxdQaQi64"), deezer("/album/upc:724384960650"), deezer("/album/302760/tracks")}},
      {3, "by UPC, both leading 0s dropped",
       {album_read("Zi0EVQ2Ae68G7ALMwICe5g"), deezer("/album/upc:60253751835"), deezer("/album/302969/tracks")}},
      {4, "by a 13-digit UPC used whole",
       {album_read("r4nPNwD6RGyoPPpLq37fvM"), deezer("/album/upc:5054197123456"), deezer("/album/303259/tracks")}},
      {5, "a film's single not on Deezer: found through the soundtrack",
       {album_read("DsZJX54CThjyZHGWJQgi4f"), deezer("/album/upc:840012345678"), isrc_search("INARJ2100003"),
        album_read("AEOAkLcSXHPAoCppnt5vTK"), deezer("/album/upc:886447712345"), deezer("/album/304357/tracks")}},
      {6, "the soundtrack on Deezer lacks the song: the track ends, no ISRC lookup",
       {album_read("nWxE7cYcra23DEzi5Rhdcs"), deezer("/album/upc:840098765432"), isrc_search("INARJ1800005"),
        album_read("uwYOVXhB1SE2brstlEi2yC"), deezer("/album/upc:886447798765"), deezer("/album/304410/tracks")}},
      {7, "the soundtrack is not on Deezer: found by ISRC",
       {album_read("WxTU35y4iYLaQIYAdMHebf"), deezer("/album/upc:840055544433"), isrc_search("INARJ1500002"),
        album_read("jm7yWCgeBYQmQkVeQt0AjC"), deezer("/album/upc:886447700011"),
        deezer("/track/isrc:INARJ1500002")}},
      {8, "album not on Deezer: found by ISRC",
       {album_read("bKzPfOMT5GLrqltqRnDuj3"), deezer("/album/upc:619061482739"), deezer("/track/isrc:SENEC1700003")}},
      {9, "nowhere on Deezer",
       {album_read("t6wZ6IB4xNoXXGVaSXzqT3"), deezer("/album/upc:198704512263"), deezer("/track/isrc:NGKTS2200004")}},
      {10, "27th of 30: on the track list's second page",
       {album_read("EkhgWNeumxi1mnsS1kuAMo"), deezer("/album/upc:602445566778"), deezer("/album/303634/tracks"),
        deezer("/album/303634/tracks?index=25")}},
      {11, "51st of 51: Spotify's second page of the album, Deezer's third of the track list",
       {album_read("DtdSIuz7KCXnC82Y2UEk89"), album_read("DtdSIuz7KCXnC82Y2UEk89/tracks"),
        deezer("/album/upc:196871234509"), deezer("/album/304012/tracks"), deezer("/album/304012/tracks?index=25"),
        deezer("/album/304012/tracks?index=50")}},
      {12, "album without external_ids: found by ISRC",
       {album_read("bXjKzecpjqkgqgrtmj5tcm"), deezer("/track/isrc:USVCN1400002")}},
      {13, "its album on Deezer lists it under another ISRC: the one song of its title and length there",
       {album_read("rhFQGWLnaLRkD64sZCnRkc"), deezer("/album/upc:850013987654"), deezer("/album/304263/tracks")}},
      {14, "no longer available: nothing to ask", {}},
      {15, "a local file: nothing to ask", {}},
      {16, "an episode: its show is no album", {"spotify-api GET /v1/albums/QY1TI8jL979CsqNLSkQIkj 404"}},
      {17, "a second song of an album already matched: album cache and stored track list", {}},
      {18, "a song already found: song cache", {}},
  };
  return table;
}

std::string datjf() { return "sources_songhop/deezer/json/album_tracks/"; }

program_result convert_every_road(const songhop_install& songhop, const fakeweb_server& server,
                                  const std::string& jobs = "4") {
  return songhop.run(server, {playlist_link(sample::every_road), "--client", sample_client(), "--jobs", jobs});
}

// What the report and the sheet say of each entry, in the vocabulary both programs share:
// found, and by which road, or why not.
const std::vector<std::pair<std::string, std::string>> every_road_outcomes = {
    {"found", "album by UPC"},
    {"found", "album by UPC"},
    {"found", "album by UPC"},
    {"found", "album by UPC"},
    {"found", "album by UPC"},  // the soundtrack's UPC
    {"no confident match", "song not in the album"},
    {"found", "ISRC"},
    {"found", "ISRC"},
    {"not on the service", "nothing found"},
    {"found", "album by UPC"},
    {"found", "album by UPC"},
    {"found", "ISRC"},          // an album without a UPC: by ISRC
    {"found", "album by UPC"},  // listed there under another ISRC: by its title and length
    {"not available on Spotify", "removed track"},
    {"not available on Spotify", "local file"},
    {"not a song", "episode"},
    {"found", "cache"},
    {"found", "cache"},
};

// The sheet's rows without the header: position, Spotify link, Deezer link, outcome, reason.
std::vector<std::vector<std::string>> sheet_of(const songhop_install& songhop, const std::string& name) {
  std::vector<std::vector<std::string>> rows = sheet_rows(read_file(songhop.started(name)));
  std::vector<std::vector<std::string>> kept;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].size(), 10u) << i;
    if (rows[i].size() == 10) kept.push_back({rows[i][0], rows[i][6], rows[i][7], rows[i][8], rows[i][9]});
  }
  return kept;
}

// The result files hold every entry once, in playlist order. The summary names every file the
// run wrote; the sheet gives each entry its outcome, the links as the result files have them;
// the page lists every entry once, those not found first. A rerun finds the same songs in the
// cache and says so.
TEST(EveryRoad, ResultFilesHoldEveryEntryOnceAndTheSheetAndThePageTellEachEntrysOutcome) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  program_result r = convert_every_road(songhop, server);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(closing_lines(r, 5),
            "\n\t13 of 18 Songs Converted...\n"
            "\tSongs found     : Every Road_converted.txt\n"
            "\tSongs not found : Every Road_failed.txt\n"
            "\tReport page     : Every Road_report.html\n"
            "\tSheet           : Every Road_report.csv\n")
      << r.output;

  EXPECT_EQ(folder_names(songhop.start_folder.path()),
            (std::vector<std::string>{"Every Road_converted.txt", "Every Road_failed.txt", "Every Road_report.csv",
                                      "Every Road_report.html"}));
  expected_results expected = every_road_results();
  EXPECT_EQ(file_lines(songhop.started("Every Road_converted.txt")), expected.converted);
  EXPECT_EQ(file_lines(songhop.started("Every Road_failed.txt")), expected.failed);

  std::vector<std::vector<std::string>> rows = sheet_of(songhop, "Every Road_report.csv");
  ASSERT_EQ(rows.size(), every_road_outcomes.size());
  std::size_t found = 0, missed = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][0], std::to_string(i + 1));
    EXPECT_EQ(std::make_pair(rows[i][3], rows[i][4]), every_road_outcomes[i]) << "entry " << i + 1;
    if (rows[i][3] == "found")
      EXPECT_EQ(rows[i][1] + "|" + rows[i][2], expected.converted.at(found++)) << "entry " << i + 1;
    else
      EXPECT_EQ(rows[i][1], expected.failed.at(missed++)) << "entry " << i + 1;
  }

  if (browser_available()) {
    std::string dom = browser_dom("file://" + songhop.started("Every Road_report.html"), 1000);
    std::vector<std::string> order;
    for (std::size_t at = dom.find("id=\"entry-"); at != std::string::npos; at = dom.find("id=\"entry-", at + 1))
      order.push_back(dom.substr(at + 10, dom.find('"', at + 10) - at - 10));
    EXPECT_EQ(order, (std::vector<std::string>{"9", "6", "15", "14", "16", "1", "2", "3", "4", "5", "7", "8", "10",
                                               "11", "12", "13", "17", "18"}));
    // Each cover is the album's 64 px picture, the last Spotify lists.
    EXPECT_NE(dom.find("<img class=\"cover\" src=\"" + server.base() + "/scdn/image/ab67616d00004851"),
              std::string::npos)
        << dom;
    EXPECT_EQ(dom.find("/scdn/image/ab67616d0000b273"), std::string::npos) << dom;
  }

  ASSERT_EQ(convert_every_road(songhop, server).status, 0);
  std::vector<std::vector<std::string>> again = sheet_of(songhop, "Every Road_report_2.csv");
  ASSERT_EQ(again.size(), rows.size());
  for (std::size_t i = 0; i < again.size(); ++i) {
    std::pair<std::string, std::string> expected = every_road_outcomes[i];
    if (expected.first == "found") expected.second = "cache";
    EXPECT_EQ(std::make_pair(again[i][3], again[i][4]), expected) << "entry " << i + 1;
  }
}

// One song at a time, the requests come in playlist order, each entry's in the order of its road.
TEST(EveryRoad, EachEntryTakesItsRoadAndNoOther) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  ASSERT_EQ(convert_every_road(songhop, server, "1").status, 0);

  std::vector<std::string> log = request_log(server);
  const std::string playlist = "spotify-api GET /v1/playlists/" + std::string(sample::every_road);
  std::vector<std::string> reading = {"spotify-accounts POST /api/token 200", playlist + " 200",
                                      playlist + "/items 200"};
  ASSERT_GE(log.size(), reading.size());
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 3), reading);
  std::size_t at = reading.size();
  for (const road& r : roads()) {
    std::vector<std::string> made;
    for (std::size_t i = 0; i < r.requests.size() && at < log.size(); ++i) made.push_back(log[at++]);
    EXPECT_EQ(made, r.requests) << "entry " << r.entry << ": " << r.what;
  }
  EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<long>(at), log.end()), std::vector<std::string>{})
      << "requests after the last entry";
}

TEST(EveryRoad, FindingsGoToTheCachesAndTrackListsAreStoredWhole) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  ASSERT_EQ(convert_every_road(songhop, server).status, 0);

  // One song line per finding, in the order found; the song cache hit adds none.
  std::vector<std::string> converted = every_road_results().converted;
  std::vector<std::string> songs(converted.begin(), converted.end() - 1);
  EXPECT_EQ(file_lines(songhop.beside("sources_songhop/songs.txt")), songs);

  // An album line for each own album found on Deezer by UPC, the song in it or not;
  // soundtracks found through the search add none.
  auto album = [](const std::string& spotify_id, long long deezer_id) {
    return "https://open.spotify.com/album/" + spotify_id + "|https://www.deezer.com/album/" +
           std::to_string(deezer_id);
  };
  EXPECT_EQ(file_lines(songhop.beside("sources_songhop/albums.txt")),
            (std::vector<std::string>{
                album("PWTzswCJAMvOMgWzXr7JQe", 302460), album("EEQy1jlb2S8nXhxdQaQi64", 302760),
                album("Zi0EVQ2Ae68G7ALMwICe5g", 302969), album("r4nPNwD6RGyoPPpLq37fvM", 303259),
                album("EkhgWNeumxi1mnsS1kuAMo", 303634), album("DtdSIuz7KCXnC82Y2UEk89", 304012),
                album("rhFQGWLnaLRkD64sZCnRkc", 304263)}));
  EXPECT_EQ(folder_names(songhop.beside(datjf())),
            (std::vector<std::string>{"302460.json", "302760.json", "302969.json", "303259.json", "303634.json",
                                      "304012.json", "304263.json"}));

  // Every page of a track list is stored, so a later run finds the 27th and the 51st too.
  struct whole_list {
    const char* file;
    unsigned tracks;
    unsigned index;
    const char* isrc;
    long long deezer_id;
  };
  for (const whole_list& w : {whole_list{"303634.json", 30, 26, sample::thirty_rooms_27th_isrc, 3135805},
                              whole_list{"304012.json", 51, 50, "INASH2300051", 3136031}}) {
    json_value list = parse_json(file_text(songhop.beside(datjf() + w.file)));
    EXPECT_EQ(list["total"].get<unsigned>(), w.tracks) << w.file;
    ASSERT_EQ(json_member(list, "data").size(), w.tracks) << w.file;
    EXPECT_EQ(json_text(list["data"][w.index]["isrc"]), w.isrc) << w.file;
    EXPECT_EQ(json_text(list["data"][w.index]["link"]), deezer_track_link(w.deezer_id)) << w.file;
  }
}

}  // namespace
