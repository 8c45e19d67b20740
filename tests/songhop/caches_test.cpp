// What songhop keeps from run to run next to its executable: a song found before costs no
// request, and an album matched before is looked up in its stored track list.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sample_catalogue.h"
#include "sample_results.h"
#include "songhop_install.h"

namespace {

void write_file(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Two songs of an album Deezer does not have (Back Roads): the album and its UPC are asked
// about once in the run, and each song still gets its own ISRC lookup.
TEST(Caches, AnAlbumIsAskedAboutOncePerRun) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  program_result run = songhop.run(server, {playlist_link(sample::road_trip), "--client", sample_client()});
  ASSERT_EQ(run.status, 0) << run.output;
  std::vector<std::string> log = request_log(server);
  auto count = [&](const std::string& line) { return std::count(log.begin(), log.end(), line); };
  EXPECT_EQ(count("spotify-api GET /v1/albums/bKzPfOMT5GLrqltqRnDuj3 200"), 1);
  EXPECT_EQ(count("deezer-api GET /album/upc:619061482739 200"), 1);
  EXPECT_EQ(count("deezer-api GET /track/isrc:SENEC1700005 200"), 1);
  EXPECT_EQ(count("deezer-api GET /track/isrc:SENEC1700001 200"), 1);
  EXPECT_EQ(file_lines(songhop.started("Road Trip_converted.txt")).size(), 7u);
}

TEST(Caches, SecondRunAsksNothingForTheSongsFoundBefore) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  std::vector<std::string> args = {playlist_link(sample::road_trip), "--client", sample_client()};
  ASSERT_EQ(songhop.run(server, args).status, 0);
  std::size_t first_run = server.log_lines().size();

  program_result second = songhop.run(server, args);
  EXPECT_EQ(second.status, 0) << second.output;
  std::vector<std::string> log = request_log(server, first_run);
  // The saved token reads the playlist; only the two songs not found are asked for again
  // (the two at the same time: their requests in any order).
  std::sort(log.begin(), log.end());
  std::vector<std::string> expected_log = {
                     "spotify-api GET /v1/playlists/" + std::string(sample::road_trip) + " 200",
                     "spotify-api GET /v1/playlists/" + std::string(sample::road_trip) + "/items 200",
                     "spotify-api GET /v1/albums/bKzPfOMT5GLrqltqRnDuj3 200",
                     "deezer-api GET /album/upc:619061482739 200",
                     "deezer-api GET /track/isrc:SENEC1700005 200",
                     "spotify-api GET /v1/albums/bXjKzecpjqkgqgrtmj5tcm 200",
                     "deezer-api GET /track/isrc:USVCN1400004 200",
                 };
  std::sort(expected_log.begin(), expected_log.end());
  EXPECT_EQ(log, expected_log);
  EXPECT_EQ(folder_names(songhop.start_folder.path()),
            (std::vector<std::string>{"Road Trip_converted.txt", "Road Trip_converted_2.txt", "Road Trip_failed.txt",
                                      "Road Trip_failed_2.txt", "Road Trip_report.csv", "Road Trip_report.html",
                                      "Road Trip_report_2.csv", "Road Trip_report_2.html"}));
  EXPECT_EQ(file_lines(songhop.started("Road Trip_converted_2.txt")), road_trip_results().converted);
  // Cache hits add no song lines.
  EXPECT_EQ(file_lines(songhop.beside("sources_songhop/songs.txt")).size(), 7u);
}

TEST(Caches, AlbumMatchedBeforeIsLookedUpInItsStoredTrackList) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  // Midnight Harbour matched by an earlier run, whose stored list gave its first song
  // another link than Deezer gives today: a result with that link came from the file.
  const std::string stored_link = "https://www.deezer.com/track/777";
  write_file(songhop.beside("sources_songhop/albums.txt"),
             "https://open.spotify.com/album/" + std::string(sample::midnight_harbour) +
                 "|https://www.deezer.com/album/302460");
  write_file(songhop.beside("sources_songhop/deezer/json/album_tracks/302460.json"),
             "{\"data\":[{\"id\":777,\"isrc\":\"" + std::string(sample::midnight_harbour_first_isrc) +
                 "\",\"link\":\"" + stored_link + "\"}],\"total\":1}");

  program_result r = songhop.run(server, {playlist_link(sample::every_road), "--client", sample_client()});
  EXPECT_EQ(r.status, 0) << r.output;
  std::vector<std::string> converted = file_lines(songhop.started("Every Road_converted.txt"));
  ASSERT_EQ(converted.size(), 13u);
  EXPECT_EQ(converted.front(), track_link("e3QfnOQSvSlYjXX1yFeAUY") + "|" + stored_link);
  // Fever is not in the stored list, which settles the album: the album is not asked about
  // again, and Fever is looked up by its ISRC.
  EXPECT_EQ(converted[10], every_road_results().converted[10]);
  EXPECT_EQ(converted.back(), converted.front());

  // Nothing was asked for the first entry.
  std::vector<std::string> log = request_log(server);
  auto count = [&](const std::string& line) { return std::count(log.begin(), log.end(), line); };
  EXPECT_EQ(count("spotify-api GET /v1/albums/" + std::string(sample::midnight_harbour) + " 200"), 0);
  EXPECT_EQ(count("deezer-api GET /album/upc:195916707034 200"), 0);
  EXPECT_EQ(count("deezer-api GET /track/isrc:GBLNT1900004 200"), 1);
  EXPECT_EQ(file_lines(songhop.beside("sources_songhop/songs.txt")).front(),
            track_link("e3QfnOQSvSlYjXX1yFeAUY") + "|" + stored_link);
  // The album's line is not written again.
  EXPECT_EQ(file_lines(songhop.beside("sources_songhop/albums.txt")).front(),
            "https://open.spotify.com/album/" + std::string(sample::midnight_harbour) +
                "|https://www.deezer.com/album/302460");
  EXPECT_EQ(file_lines(songhop.beside("sources_songhop/albums.txt")).size(), 7u);
}

}  // namespace
