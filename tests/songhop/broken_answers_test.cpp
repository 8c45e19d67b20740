// songhop against broken and hostile answers: a song is reported found only with a link that
// was checked, "no answer" never reads as "not found", and outside text never changes a
// request, a cache line or a result line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "curl_call.h"
#include "report_checks.h"
#include "sample_catalogue.h"
#include "sample_results.h"
#include "songhop_install.h"
#include "tmux_session.h"

namespace {

const std::string datjf = "sources_songhop/deezer/json/album_tracks/";

void write_file(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// jobs "1": the requests come in playlist order, so a fault at a number meets a known request.
program_result convert(const songhop_install& songhop, const fakeweb_server& server, const char* playlist,
                       const std::string& jobs = "4") {
  return songhop.run(server, {playlist_link(playlist), "--client", sample_client(), "--jobs", jobs});
}

// The log without the tries that met a broken answer: each request kept once, where it
// was answered.
std::vector<std::string> answered_requests(const std::vector<std::string>& log) {
  std::vector<std::string> kept;
  for (const std::string& line : log) {
    std::string request = line.substr(0, line.rfind(' '));
    if (!kept.empty() && kept.back().substr(0, kept.back().rfind(' ')) == request) kept.pop_back();
    kept.push_back(line);
  }
  return kept;
}

std::size_t count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// Every kind of broken answer (a JSON text nested deeper than the parser goes among them),
// met once by requests to each service all along the run: the
// same songs are found with the same links, by the same roads, as in a run without them.
TEST(BrokenAnswers, MetOnceTheyChangeNoResult) {
  fakeweb_server server(fault_options(
      {"spotify-accounts:500:1", "spotify-api:503:1", "spotify-api:cut:3", "spotify-api:html:5", "spotify-api:drop:8",
       "spotify-api:empty:12", "spotify-api:html502:16", "deezer-api:busy:1", "deezer-api:cut:3", "deezer-api:html:5",
       "deezer-api:502:7", "deezer-api:drop:9", "deezer-api:empty:11", "deezer-api:html502:13", "deezer-api:busy:15",
       "deezer-api:500:20", "deezer-api:deep:23", "spotify-api:deep:20"}));
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  program_result r = convert(songhop, server, sample::every_road, "1");
  EXPECT_EQ(r.status, 0) << r.output;
  std::string summary = "\n\t13 of 18 Songs Converted...\n";
  EXPECT_EQ(closing_lines(r, summary), summary) << r.output;
  expected_results expected = every_road_results();
  EXPECT_EQ(file_lines(songhop.started("Every Road_converted.txt")), expected.converted);
  EXPECT_EQ(file_lines(songhop.started("Every Road_failed.txt")), expected.failed);

  fakeweb_server clean_server;
  ASSERT_TRUE(clean_server.running()) << clean_server.error_output();
  songhop_install clean;
  ASSERT_EQ(convert(clean, clean_server, sample::every_road, "1").status, 0);
  std::vector<std::string> log = request_log(server);
  EXPECT_EQ(log.size(), request_log(clean_server).size() + 18) << "each broken answer asked again once";
  EXPECT_EQ(answered_requests(log), request_log(clean_server));
  EXPECT_EQ(file_lines(songhop.beside("sources_songhop/songs.txt")),
            file_lines(clean.beside("sources_songhop/songs.txt")));
  EXPECT_EQ(file_lines(songhop.beside("sources_songhop/albums.txt")),
            file_lines(clean.beside("sources_songhop/albums.txt")));
}

// Deezer never answers for the first song's track list: that song cannot be checked and
// goes to the failed file, the run goes on and says so after its summary. The album is not
// taken as done: the next song of it goes the album's way again, not the ISRC's.
TEST(BrokenAnswers, ASongWhoseServiceNeverAnswersIsNotCheckedAndItsAlbumIsAskedAgain) {
  fakeweb_server server(fault_options({"deezer-api:busy:2,3,4,5,6"}));
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  program_result r = convert(songhop, server, sample::every_road, "1");
  EXPECT_EQ(r.status, 0) << r.output;
  std::string summary =
      "\n\t12 of 18 Songs Converted...\n\t1 song could not be checked: a service did not answer, try again later...\n";
  EXPECT_EQ(closing_lines(r, summary), summary) << r.output;

  expected_results expected = every_road_results();
  std::vector<std::string> converted(expected.converted.begin() + 1, expected.converted.end());
  // The last entry, the first song again, is no song cache hit now: found by its album.
  EXPECT_EQ(file_lines(songhop.started("Every Road_converted.txt")), converted);
  std::vector<std::string> failed = file_lines(songhop.started("Every Road_failed.txt"));
  ASSERT_FALSE(failed.empty());
  EXPECT_EQ(failed.front(), track_link("e3QfnOQSvSlYjXX1yFeAUY"));
  // The sheet tells it from the songs Deezer does not have.
  std::vector<std::vector<std::string>> rows = sheet_rows(read_file(songhop.started("Every Road_report.csv")));
  ASSERT_GT(rows.size(), 1u);
  EXPECT_EQ(rows[1][8] + ": " + rows[1][9], "could not be checked: a service did not answer");

  std::vector<std::string> log = request_log(server);
  const std::string album = "spotify-api GET /v1/albums/" + std::string(sample::midnight_harbour) + " 200";
  EXPECT_EQ(count(log, album), 2u);  // the first song, and Fever
  // Five tries for the first song (the busy answers come with HTTP 200), one for Fever.
  EXPECT_EQ(count(log, "deezer-api GET /album/302460/tracks 200"), 6u);
  EXPECT_EQ(count(log, "deezer-api GET /track/isrc:GBLNT1900004 200"), 0u);
  EXPECT_EQ(count(file_lines(songhop.beside("sources_songhop/albums.txt")),
                  "https://open.spotify.com/album/" + std::string(sample::midnight_harbour) +
                      "|https://www.deezer.com/album/302460"),
            1u);
}

// An album matched by an earlier run whose stored track list is missing, empty or cut (a run
// that ended while writing it) goes the album's way again; the list is stored whole anew,
// and the album cache gets no second line for it.
TEST(BrokenAnswers, AStoredTrackListThatCannotBeReadIsReadAgain) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  const std::string album_line =
      "https://open.spotify.com/album/" + std::string(sample::midnight_harbour) + "|https://www.deezer.com/album/302460";
  struct stored_case {
    const char* name;
    bool present;
    std::string text;
  };
  for (const stored_case& c : {stored_case{"missing", false, ""}, stored_case{"empty", true, ""},
                               stored_case{"cut", true, "{\"data\":[{\"id\":3135507,\"isrc\":\"GBLN"},
                               stored_case{"without tracks", true, "{\"data\":[],\"total\":0}"}}) {
    SCOPED_TRACE(c.name);
    songhop_install songhop;
    write_file(songhop.beside("sources_songhop/albums.txt"), album_line);
    if (c.present) write_file(songhop.beside(datjf + "302460.json"), c.text);
    std::size_t before = server.log_lines().size();
    ASSERT_EQ(convert(songhop, server, sample::road_trip).status, 0);
    EXPECT_EQ(file_lines(songhop.started("Road Trip_converted.txt")), road_trip_results().converted);
    std::vector<std::string> log = request_log(server, before);
    EXPECT_EQ(count(log, "spotify-api GET /v1/albums/" + std::string(sample::midnight_harbour) + " 200"), 1u);
    EXPECT_EQ(count(log, "deezer-api GET /album/302460/tracks 200"), 1u);
    json_value stored = parse_json(file_text(songhop.beside(datjf + "302460.json")));
    EXPECT_EQ(json_member(stored, "data").size(), 10u);
    EXPECT_EQ(count(file_lines(songhop.beside("sources_songhop/albums.txt")), album_line), 1u);
  }
}

// Two texts that are both empty are not the same ISRC: a track without one (an episode)
// matches nothing in a stored track list whose element lacks one, and is looked up nowhere.
TEST(BrokenAnswers, AnEmptyIsrcMatchesNothing) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  write_file(songhop.beside("sources_songhop/albums.txt"),
             "https://open.spotify.com/album/QY1TI8jL979CsqNLSkQIkj|https://www.deezer.com/album/9999");
  write_file(songhop.beside(datjf + "9999.json"),
             "{\"data\":[{\"id\":4242,\"isrc\":\"\",\"link\":\"https://www.deezer.com/track/4242\"}],\"total\":1}");
  ASSERT_EQ(convert(songhop, server, sample::every_road).status, 0);
  EXPECT_EQ(file_lines(songhop.started("Every Road_converted.txt")), every_road_results().converted);
  EXPECT_EQ(file_lines(songhop.started("Every Road_failed.txt")), every_road_results().failed);
  for (const std::string& line : request_log(server)) {
    EXPECT_EQ(line.find("/track/isrc: "), std::string::npos) << line;
    EXPECT_EQ(line.find("isrc%3A&"), std::string::npos) << line;
  }
}

// Answers whose links are not Deezer's, hold "|" or a line break with an escape byte, a
// Deezer album link that leads out of its folder, an ISRC with brackets and a UPC with
// letters: only the two plain links are taken, nothing else reaches a file or a request.
TEST(BrokenAnswers, HostileTextsStayOutOfRequestsCachesAndResults) {
  fakeweb_server server({}, ODD_LINKS_CATALOGUE);
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  program_result r = convert(songhop, server, "FsHl7UeioEJP2NNern66nV", "1");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(file_lines(songhop.started("Hostile Answers_converted.txt")),
            (std::vector<std::string>{track_link("OmXRrvftva9AW7hipTgadD") + "|https://www.deezer.com/track/70024",
                                      track_link("ZLt4bnlz2MPKgcjnCqaXNv") + "|https://www.deezer.com/track/70031"}));
  EXPECT_EQ(file_lines(songhop.started("Hostile Answers_failed.txt")),
            (std::vector<std::string>{track_link("edcm4pMbXDuCL1mHoOsFaQ"), track_link("fDPrAJ71fTquWoGsbeKXgz"),
                                      track_link("g2sye9b2Rann76dEyTzAeK"), track_link("i3ylOjt6o0NpUmkVO8JmR8")}));
  EXPECT_EQ(file_lines(songhop.beside("sources_songhop/songs.txt")),
            (std::vector<std::string>{track_link("OmXRrvftva9AW7hipTgadD") + "|https://www.deezer.com/track/70024",
                                      track_link("ZLt4bnlz2MPKgcjnCqaXNv") + "|https://www.deezer.com/track/70031"}));
  EXPECT_EQ(file_lines(songhop.beside("sources_songhop/albums.txt")),
            std::vector<std::string>{"https://open.spotify.com/album/tjfIZ4SOcMz9CPVNPkNa1H|"
                                     "https://www.deezer.com/album/7002"});
  EXPECT_EQ(folder_names(songhop.beside(datjf)), std::vector<std::string>{"7002.json"});
  EXPECT_EQ(folder_names(songhop.beside("sources_songhop")), (std::vector<std::string>{"albums.txt", "deezer", "songs.txt"}));

  // The film's single, the last entry: its UPC is not digits and its ISRC not an ISRC, so
  // nothing is asked after its album: no Deezer album, no search, no lookup.
  std::vector<std::string> log = request_log(server);
  auto single = std::find(log.begin(), log.end(), "spotify-api GET /v1/albums/1syeefnLOpaMxxNDi9LE1K 200");
  ASSERT_NE(single, log.end());
  EXPECT_EQ(single + 1, log.end());
}

// A cache that cannot be written loses nothing of this run's results, and the run says
// once, after its summary, that later runs will look again.
TEST(BrokenAnswers, ACacheThatCannotBeWrittenIsReportedOnce) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  std::filesystem::create_directories(songhop.beside("sources_songhop/songs.txt"));  // a folder takes its place
  program_result r = convert(songhop, server, sample::road_trip);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(file_lines(songhop.started("Road Trip_converted.txt")), road_trip_results().converted);
  std::string ending = "\n\t7 of 9 Songs Converted...\n\tSome findings could not be stored in " +
                       songhop.beside("sources_songhop/") + ", later runs will look for them again...\n";
  EXPECT_EQ(closing_lines(r, ending), ending) << r.output;
}

}  // namespace
