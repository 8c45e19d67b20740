// The real tracklift end to end on the sample's JioSaavn roads: a copy of the program with its
// companion folder, fakeweb over loopback, the real companion server driving headless
// Chromium. Each entry of "Every Saavn Road" is followed through the request log.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "report_checks.h"
#include "sample_catalogue.h"
#include "tmux_session.h"
#include "tracklift_install.h"

namespace {

using roads = std::vector<std::string>;

std::vector<std::string> joined(const std::vector<roads>& per_entry) {
  std::vector<std::string> all;
  for (const roads& r : per_entry) all.insert(all.end(), r.begin(), r.end());
  return all;
}

// A first search that finds the album: the search, the two covers, the album read.
roads first_hit(const std::string& query, const std::string& album_id) {
  return {search_of(query), "spotify cover", "proxy cover", "read " + album_id};
}

// Every Saavn Road on a first run, entry by entry (fakeweb/README.md, "The JioSaavn roads").
const std::vector<roads> first_run = {
    /* 1 first search */ first_hit("Restless Letter+Midnight Harbour+2019", "30100001"),
    /* 2 album cache */ {},
    /* 3 song cache */ {},
    /* 4 soundtrack suffix */ first_hit("City of Glass+Neon Nights+2018", "30100002"),
    /* 5 a single: title + first artist */ first_hit("Lantern Light+Maya Sato+2022", "30100003"),
    /* 6 (OST) */ first_hit("Rainfall Letters+Monsoon Diaries+2019", "30100004"),
    /* 7 album + first artist */ first_hit("Golden Hour - Acoustic (Deluxe)+Nina Larsen+2021", "30100005"),
    /* 8 From clause: siblings, second search, the sibling's cover matches */
    {search_of("Monsoon Heart (From \"Rain City\")+Maya Lindqvist+2021"), "isrc",
     search_of("Monsoon Heart+Rain City++2021"), "spotify cover", "spotify cover", "proxy cover", "read 30100024"},
    /* 9 a recoloured look-alike first */
    {search_of("Northern Wind+Silver Lining+2017"), "spotify cover", "proxy cover", "proxy cover", "read 30100007"},
    /* 10 plain red, then plain blue */
    {search_of("Quiet Tide+Blue Room+2016"), "spotify cover", "proxy cover", "proxy cover", "read 30100009"},
    /* 11 9 s off: not in the album, so the site search too (the album is already tried) */
    {search_of("Ash Road+Ember Fields+2015"), "spotify cover", "proxy cover", "read 30100010", "site search"},
    /* 12 same album: covers and album file are kept */ {search_of("Slow Burn+Ember Fields+2015")},
    /* 13 singers and a reprise */ first_hit("Two Hearts+Twin Rivers+2013", "30100011"),
    /* 14 album cache */ {},
    /* 15 1:02:05 */ first_hit("Midnight Suite+Long Night Sessions+2014", "30100012"),
    /* 16 NaN:NaN, album cache */ {},
    /* 17 non-Latin: no single, its album's name is searched */ first_hit("बारिश+सपनों का शहर+2019", "30100013"),
    /* 18 site search only: names do not fit, no cover fetched */
    {search_of("Grey Gulls+Harbour Rain+2023"), "spotify cover", "site search", "page", "read 30100014",
     "proxy cover"},
    /* 19 three look-alikes, then the album of the very name before one of another year */
    {search_of("Moonlit Road+Paper Moon+2022"), "spotify cover", "proxy cover", "proxy cover", "proxy cover",
     "site search", "page", "read 30100019", "proxy cover"},
    /* 20 nowhere */ {search_of("Letter of the Station+Quiet Engines+2022"), "spotify cover", "site search"},
    /* 21 a greyscale look-alike, already tried */
    {search_of("Gentle Island+Glass Orchard+2021"), "spotify cover", "proxy cover", "site search"},
    /* 22 an album page without an id ends the search */
    {search_of("Dust Devil+Copper Sky+2020"), "spotify cover", "site search", "page"},
    /* 23 HTML references */ first_hit("Don't Look Back+Rock & Roll Dreams+2012", "30100022"),
    /* 24 no longer available */ {},
};

// The album each found entry's song comes from (entry numbers from 1).
const std::map<int, std::string> found_in = {
    {1, "30100001"},  {2, "30100001"},  {3, "30100001"},  {4, "30100002"},  {5, "30100003"},  {6, "30100004"},
    {7, "30100005"},  {8, "30100024"},  {9, "30100007"},  {10, "30100009"}, {12, "30100010"}, {13, "30100011"},
    {14, "30100011"}, {15, "30100012"}, {16, "30100012"}, {17, "30100013"}, {18, "30100014"}, {19, "30100019"},
    {23, "30100022"}};

// What the sheet says of each entry (outcome: reason).
const std::vector<std::string> first_run_outcomes = {
    "found: album search", "found: cache", "found: cache", "found: album search", "found: album search",
    "found: album search", "found: album search", "found: album search", "found: album search",
    "found: album search", "no confident match: length differs", "found: album search", "found: album search",
    "found: cache", "found: album search", "found: cache", "found: album search",
    "found: site search", "found: site search", "not on the service: nothing found",
    "no confident match: cover differs", "could not be checked: an answer could not be used",  // no album id
    "found: album search", "not available on Spotify: removed track"};

// The sheet's outcomes, and its links as the result files hold them ("|" between).
std::vector<std::string> sheet_outcomes(const tracklift_install& install, const std::string& name,
                                        std::vector<std::string>* links = nullptr) {
  std::vector<std::vector<std::string>> rows = sheet_rows(read_file(install.started(name)));
  std::vector<std::string> outcomes;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    outcomes.push_back(rows[i].at(8) + ": " + rows[i].at(9));
    if (links) links->push_back(rows[i].at(7).empty() ? rows[i].at(6) : rows[i].at(6) + "|" + rows[i].at(7));
  }
  return outcomes;
}

TEST(tracklift_every_road, each_entry_takes_its_road_and_a_rerun_asks_nothing_for_songs_found) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  tracklift_install install;
  const std::vector<std::string> tracks = playlist_track_links(server, sample::every_saavn_road);
  ASSERT_EQ(tracks.size(), 24u);
  const std::size_t before = server.log_lines().size();

  // One song at a time: the requests come entry by entry.
  program_result r =
      install.run(server, {playlist_link(sample::every_saavn_road), "--client", sample_client(), "--jobs", "1"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(closing_lines(r), "\n\t19 of 24 songs converted...\n") << output_end(r, 300);
  EXPECT_EQ(jiosaavn_roads(request_log(server, before)), joined(first_run));

  // Converted and failed lines, in playlist order, one file each.
  std::vector<std::string> converted, failed;
  for (int entry = 1; entry <= 24; ++entry) {
    auto album = found_in.find(entry);
    if (album == found_in.end()) {
      failed.push_back(tracks[entry - 1]);
      continue;
    }
    std::vector<std::string> songs = album_song_links(server, album->second);
    std::string line = file_lines(install.started("Every Saavn Road_converted.txt")).at(converted.size());
    std::string link = line.substr(line.find('|') + 1);
    EXPECT_NE(std::find(songs.begin(), songs.end(), link), songs.end()) << "entry " << entry << ": " << line;
    EXPECT_EQ(line.substr(0, line.find('|')), tracks[entry - 1]) << "entry " << entry;
    converted.push_back(line);
  }
  EXPECT_EQ(file_lines(install.started("Every Saavn Road_converted.txt")), converted);
  EXPECT_EQ(file_lines(install.started("Every Saavn Road_failed.txt")), failed);
  std::vector<std::string> links;
  EXPECT_EQ(sheet_outcomes(install, "Every Saavn Road_report.csv", &links), first_run_outcomes);
  std::vector<std::string> both = converted;
  both.insert(both.end(), failed.begin(), failed.end());
  std::sort(both.begin(), both.end());
  std::sort(links.begin(), links.end());
  EXPECT_EQ(links, both) << "the sheet's links are the result files'";
  // Where several songs of an album could be taken, the right one is.
  EXPECT_EQ(converted[11], tracks[12] + "|" + album_song_links(server, "30100011")[0])
      << "Two Hearts: the song of its title, not its reprise (which has every singer)";
  EXPECT_EQ(converted[12], tracks[13] + "|" + album_song_links(server, "30100011")[2])
      << "River Song: the only song of its title and length";

  // One companion for the run, driving the browser the check looked at; nothing left after it.
  EXPECT_EQ(install.companion_starts(), std::vector<std::string>{"/usr/bin/chromium"});
  EXPECT_EQ(install.leftovers(), std::vector<std::string>{});
  EXPECT_EQ(install.leftover_downloads(), std::vector<std::string>{});
  // Nor in the system's temporary folder (the run's TMPDIR).
  EXPECT_EQ(folder_names(install.tmp_folder.path()), std::vector<std::string>{});

  // A rerun: found songs come from the song cache; the songs not found are searched again
  // (their covers and albums are on disk), 11 after its album in the album cache.
  const std::size_t first_end = server.log_lines().size();
  program_result again = install.run(server, {playlist_link(sample::every_saavn_road), "--jobs", "1"});
  EXPECT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(closing_lines(again), "\n\t19 of 24 songs converted...\n") << output_end(again, 300);
  EXPECT_EQ(jiosaavn_roads(request_log(server, first_end)),
            (roads{search_of("Ash Road+Ember Fields+2015"), "site search",
                   search_of("Letter of the Station+Quiet Engines+2022"), "site search",
                   search_of("Gentle Island+Glass Orchard+2021"), "site search",
                   search_of("Dust Devil+Copper Sky+2020"), "site search", "page"}));
  EXPECT_EQ(file_lines(install.started("Every Saavn Road_converted_2.txt")), converted);
  std::vector<std::string> rerun_outcomes = first_run_outcomes;
  for (std::string& outcome : rerun_outcomes)
    if (outcome.compare(0, 6, "found:") == 0) outcome = "found: cache";
  EXPECT_EQ(sheet_outcomes(install, "Every Saavn Road_report_2.csv"), rerun_outcomes);
  EXPECT_EQ(install.companion_starts().size(), 2u);
  EXPECT_EQ(install.leftovers(), std::vector<std::string>{});
}

}  // namespace
