// Runs of one install at the same time share its work folder: the caches they append to, the
// track lists they store, the credential files. Each must still give the right links, and
// what they leave must read back whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "curl_call.h"
#include "sample_catalogue.h"
#include "sample_results.h"
#include "songhop_install.h"

namespace {

bool holds(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(ConcurrentRuns, ThreeRunsOfOneInstallGiveTheRightLinks) {
  // Some latency keeps the three runs in step, so they meet at the same files.
  fakeweb_server server({"--latency", "15"});
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  const std::vector<std::string> args = {playlist_link(sample::every_road), "--client", sample_client()};
  std::vector<program_result> runs = songhop.run_at_once(server, args, 3);
  for (const program_result& r : runs) {
    EXPECT_EQ(r.status, 0) << r.output;
    std::string summary = "\n\t12 of 18 Songs Converted...\n";
    EXPECT_EQ(output_end(r, summary.size()), summary) << r.output;
  }
  expected_results expected = every_road_results();
  for (const char* tail : {"", "_2", "_3"}) {
    EXPECT_EQ(file_lines(songhop.started(std::string("Every Road_converted") + tail + ".txt")), expected.converted)
        << tail;
    EXPECT_EQ(file_lines(songhop.started(std::string("Every Road_failed") + tail + ".txt")), expected.failed) << tail;
  }

  // Every cache line is one a run found, whole and on its own line.
  std::vector<std::string> songs = file_lines(songhop.beside("sources_songhop/songs.txt"));
  EXPECT_GE(songs.size(), expected.converted.size() - 1);
  for (const std::string& line : songs) EXPECT_TRUE(holds(expected.converted, line)) << line;
  for (const std::string& line : expected.converted) EXPECT_TRUE(holds(songs, line)) << line;
  std::vector<std::string> albums = file_lines(songhop.beside("sources_songhop/albums.txt"));
  EXPECT_GE(albums.size(), 7u);
  for (const std::string& line : albums) {
    EXPECT_EQ(line.compare(0, 31, "https://open.spotify.com/album/"), 0) << line;
    EXPECT_NE(line.find("|https://www.deezer.com/album/30"), std::string::npos) << line;
    EXPECT_EQ(line.size(), 31 + 22 + 36) << line;
  }
  // Every stored track list is whole, and no temporary file is left.
  std::vector<std::string> lists = folder_names(songhop.beside("sources_songhop/deezer/json/album_tracks"));
  EXPECT_EQ(lists, (std::vector<std::string>{"302460.json", "302760.json", "302969.json", "303259.json", "303634.json",
                                             "304012.json", "304263.json"}));
  for (const std::string& name : lists) {
    Json::Value list = parse_json(file_text(songhop.beside("sources_songhop/deezer/json/album_tracks/" + name)));
    EXPECT_GT(list["total"].asUInt(), 0u) << name;
    EXPECT_EQ(list["data"].size(), list["total"].asUInt()) << name;
  }

  // A later run finds every song in the caches the three left.
  std::size_t before = server.log_lines().size();
  program_result later = songhop.run(server, args);
  EXPECT_EQ(later.status, 0) << later.output;
  EXPECT_EQ(file_lines(songhop.started("Every Road_converted_4.txt")), expected.converted);
  for (const std::string& line : request_log(server, before))
    EXPECT_EQ(line.find("/track/isrc:GBLNT1900001"), std::string::npos) << line;
}

}  // namespace
