// Runs of one install at the same time share its work folder: the caches they append to, the
// track lists they store and read back, the credential files. Each must still give the right
// links by the right roads, and what they leave must read back whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "curl_call.h"
#include "sample_catalogue.h"
#include "songhop_install.h"

namespace {

bool holds(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Long Haul: 250 songs of six albums, each found by its album's UPC; after an album's first
// song the others are looked up in its stored track list, which the other runs write at the
// same moment.
TEST(ConcurrentRuns, ThreeRunsOfOneInstallGiveTheRightLinks) {
  // A little latency keeps the three runs in step, so they meet at the same files.
  fakeweb_server server({"--latency", "5"});
  ASSERT_TRUE(server.running()) << server.error_output();
  const std::vector<std::string> args = {playlist_link(sample::long_haul), "--client", sample_client()};
  songhop_install alone;
  ASSERT_EQ(alone.run(server, args).status, 0);
  const std::vector<std::string> expected = file_lines(alone.started("Long Haul_converted.txt"));
  ASSERT_EQ(expected.size(), 250u);

  songhop_install songhop;
  std::size_t before = server.log_lines().size();
  std::vector<program_result> runs = songhop.run_at_once(server, args, 3);
  for (const program_result& r : runs) {
    EXPECT_EQ(r.status, 0) << r.output;
    std::string summary = "\n\tCONVERSION SUCCESSFUL...\n";
    EXPECT_EQ(closing_lines(r, summary), summary) << r.output;
  }
  for (const char* tail : {"", "_2", "_3"})
    EXPECT_TRUE(file_lines(songhop.started(std::string("Long Haul_converted") + tail + ".txt")) == expected) << tail;
  // Every song was found through its album: a stored list read half written would have sent
  // it to the ISRC lookup.
  for (const std::string& line : request_log(server, before))
    EXPECT_EQ(line.find("/track/isrc:"), std::string::npos) << line;

  // Every cache line is one a run found, whole and on its own line.
  std::vector<std::string> songs = file_lines(songhop.beside("sources_songhop/songs.txt"));
  EXPECT_GE(songs.size(), 6u);
  for (const std::string& line : songs) EXPECT_TRUE(holds(expected, line)) << line.size() << " bytes: " << line;
  std::vector<std::string> albums = file_lines(songhop.beside("sources_songhop/albums.txt"));
  EXPECT_GE(albums.size(), 6u);
  for (const std::string& line : albums)
    EXPECT_TRUE(holds(file_lines(alone.beside("sources_songhop/albums.txt")), line)) << line;
  // Every stored track list is whole, and no temporary file is left.
  std::vector<std::string> lists = folder_names(songhop.beside("sources_songhop/deezer/json/album_tracks"));
  EXPECT_EQ(lists, folder_names(alone.beside("sources_songhop/deezer/json/album_tracks")));
  for (const std::string& name : lists) {
    json_value list =
        parse_json(file_text(songhop.beside("sources_songhop/deezer/json/album_tracks/" + name)));
    EXPECT_GT(list["total"].get<unsigned>(), 0u) << name;
    EXPECT_EQ(json_member(list, "data").size(), list["total"].get<unsigned>()) << name;
  }

  // A later run finds every song in the caches the three left: it asks only for the playlist.
  before = server.log_lines().size();
  program_result later = songhop.run(server, args);
  EXPECT_EQ(later.status, 0) << later.output;
  EXPECT_TRUE(file_lines(songhop.started("Long Haul_converted_4.txt")) == expected);
  EXPECT_EQ(requests_of(request_log(server, before), "deezer-api"), std::vector<std::string>{});
}

}  // namespace
