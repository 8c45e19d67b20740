// tracklift against hostile and broken answers: links that are not JioSaavn's, covers that
// are no whole image or share a name, folders that cannot be written, and other runs of the
// same install at the same time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cover_checks.h"
#include "file_checks.h"
#include "report_checks.h"
#include "sample_catalogue.h"
#include "tmux_session.h"
#include "tracklift_install.h"

namespace {

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

void write_file(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The playlist of tests/tracklift/hostile_links_catalogue.json: eight songs, each the only
// song of its JioSaavn album, whose links are a javascript:, file: and data: address, look-alike
// hosts and one with a user part, then two plain ones (the second on an album whose own link
// leads elsewhere); then "Alpha Shore" and "Beta Shore", whose JioSaavn covers have one name
// in two folders, Beta's Spotify cover showing Alpha's picture.
const char hostile_links[] = "HostileLinksPlaylist01";
std::string hostile_track(int n) {
  std::string id = "HostileLinksTrack" + std::to_string(n);
  return track_link(id.insert(17, 22 - id.size(), '0'));
}
std::string hostile_album(int n) {
  std::string id = "HostileLinksAlbum" + std::to_string(n);
  return "https://open.spotify.com/album/" + id.insert(17, 22 - id.size(), '0');
}

std::vector<std::string> hostile_results(const fakeweb_server& server) {
  std::vector<std::string> lines;
  for (int n : {7, 8, 9})
    lines.push_back(hostile_track(n) + "|" + album_song_links(server, std::to_string(30900000 + n))[0]);
  return lines;
}

void expect_no_foreign_text(const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    for (const char* foreign : {"javascript", "file:", "data:", "evil", "example"})
      EXPECT_FALSE(holds(line, foreign)) << line;
}

TEST(tracklift_hostile, only_jiosaavn_song_links_are_results_also_when_read_back_from_the_caches) {
  fakeweb_server server({}, HOSTILE_LINKS_CATALOGUE);
  ASSERT_TRUE(server.running()) << server.error_output();
  tracklift_install install;
  const std::vector<std::string> args = {playlist_link(hostile_links), "--client", sample_client()};
  program_result r = install.run(server, args);
  EXPECT_EQ(r.status, 0) << r.output;
  // (Beta Shore goes on to the site search, whose page a loaded machine's browser may not
  // build in time: then it is not checked, which says as much.)
  EXPECT_TRUE(holds(r.output, "\n\t3 of 10 songs converted...\n")) << output_end(r, 300);
  const std::vector<std::string> found = hostile_results(server);
  EXPECT_EQ(file_lines(install.started("Hostile Links_converted.txt")), found);
  const std::string songs = install.beside("sources_tracklift/songs.txt");
  const std::string albums = install.beside("sources_tracklift/albums.txt");
  EXPECT_EQ(file_lines(songs), found);
  // "Beta Shore" is not taken for the album whose cover file had Alpha's picture under its name.
  EXPECT_EQ(file_lines(install.started("Hostile Links_failed.txt")),
            (std::vector<std::string>{hostile_track(1), hostile_track(2), hostile_track(3), hostile_track(4),
                                      hostile_track(5), hostile_track(6), hostile_track(10)}));
  // The album whose own link leads elsewhere gets no album line.
  std::vector<std::string> album_lines = file_lines(albums);
  EXPECT_EQ(album_lines.size(), 2u);
  expect_no_foreign_text(album_lines);

  // Damaged cache lines are passed over: the songs are looked for again and found.
  write_file(songs, hostile_track(7) + "|https://www.jiosaavn.com.evil.example/song/a/b\n" + hostile_track(8) +
                        "|javascript:alert(1)\n" + hostile_track(9) + "|https://www.jiosaavn.com/song/x/..");
  write_file(albums, hostile_album(7) + "|file:///etc/album/plain-sailing/x");
  program_result again = install.run(server, args);
  EXPECT_EQ(again.status, 0) << again.output;
  EXPECT_TRUE(holds(again.output, "\n\t3 of 10 songs converted...\n")) << output_end(again, 300);
  EXPECT_EQ(file_lines(install.started("Hostile Links_converted_2.txt")), found);
  expect_no_foreign_text(file_lines(install.started("Hostile Links_converted_2.txt")));
}

// The cover files an install keeps, with their bytes.
std::vector<std::pair<std::string, std::string>> stored_covers(const tracklift_install& install) {
  std::vector<std::pair<std::string, std::string>> covers;
  for (const char* kind : {"spotify", "jiosaavn"}) {
    const std::string folder = install.beside(std::string("sources_tracklift/covers/") + kind);
    for (const std::string& name : folder_names(folder))
      covers.emplace_back(folder + "/" + name, file_text(folder + "/" + name));
  }
  return covers;
}

// Every stored cover is a whole JPEG, as the image servers send them, that decodes; no
// download is left beside them.
void expect_whole_covers(const tracklift_install& install) {
  std::vector<std::pair<std::string, std::string>> covers = stored_covers(install);
  EXPECT_FALSE(covers.empty());
  for (const auto& [path, bytes] : covers) {
    EXPECT_EQ(bytes.compare(0, 2, "\xFF\xD8"), 0) << path;
    EXPECT_EQ(bytes.size() > 2 ? bytes.substr(bytes.size() - 2) : "", "\xFF\xD9") << path;
    EXPECT_FALSE(decode_image(bytes).rgb.empty()) << path;
  }
  EXPECT_EQ(install.leftover_downloads(), std::vector<std::string>{});
}

// Covers met once as an HTML page, cut short, redirected (once, to file:, and round in a loop
// longer than the five redirects followed), then damaged on disk: only whole images reach a
// cover's name, and a stored one that is not whole is fetched again.
TEST(tracklift_hostile, only_a_whole_image_reaches_a_covers_name) {
  // The image proxy's requests: 1 and 2 the first song's cover, 3 and 4 the second's, 5 the
  // third's (and its redirect 6), 7 to 15 the fourth's two candidates.
  fakeweb_server server({"--fault-at", "image-proxy:html:1", "--fault-at", "image-proxy:cut:3", "--fault-at",
                         "image-proxy:redirect:5", "--fault-at", "image-proxy:redirect-file:7", "--fault-at",
                         "image-proxy:redirect:9,10,11,12,13,14", "--fault-at", "scdn:cut:1", "--fault-at", "scdn:html:3"});
  ASSERT_TRUE(server.running()) << server.error_output();
  tracklift_install install;
  const std::vector<std::string> args = {playlist_link(sample::saavn_trip), "--client", sample_client()};
  program_result r = install.run(server, args);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(closing_lines(r), "\n\t6 of 7 songs converted...\n") << output_end(r, 300);
  expect_whole_covers(install);

  // Every cover cut on disk (a run that died while writing, say) and the caches gone.
  for (const auto& [path, bytes] : stored_covers(install)) write_file(path, bytes.substr(0, bytes.size() / 2));
  std::filesystem::remove(install.beside("sources_tracklift/songs.txt"));
  std::filesystem::remove(install.beside("sources_tracklift/albums.txt"));
  program_result again = install.run(server, args);
  EXPECT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(closing_lines(again), "\n\t6 of 7 songs converted...\n") << output_end(again, 300);
  expect_whole_covers(install);
}

// Two runs of one install at once, their downloads overlapping: each finds what a run alone
// finds, and every stored cover is whole.
TEST(tracklift_hostile, runs_at_the_same_time_do_not_spoil_each_others_covers) {
  fakeweb_server server({"--proxy-latency", "300", "--latency", "20"});
  ASSERT_TRUE(server.running()) << server.error_output();
  tracklift_install install;
  std::vector<program_result> runs =
      install.run_at_once(server, {playlist_link(sample::saavn_trip), "--client", sample_client()}, 2);
  for (const program_result& r : runs) {
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(closing_lines(r), "\n\t6 of 7 songs converted...\n") << output_end(r, 300);
  }
  expect_whole_covers(install);
  EXPECT_EQ(install.leftovers(), std::vector<std::string>{});
}

// A cover that cannot be stored (here the folder of JioSaavn covers is a file) leaves its
// song unchecked, and the line after the summary names the folder, not a service.
TEST(tracklift_hostile, a_folder_that_cannot_be_written_is_named_as_the_cause) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  tracklift_install install;
  write_file(install.beside("sources_tracklift/covers/jiosaavn"), "in the way");
  program_result r = install.run(server, {playlist_link(sample::saavn_trip), "--client", sample_client()});
  EXPECT_EQ(r.status, 0) << r.output;
  const std::string summary = "\n\tConversion failed badly...\n\t6 songs could not be checked: files could not be written in " +
                              install.beside("sources_tracklift/covers/jiosaavn") +
                              "/ (is the disk full?), try again later...\n";
  EXPECT_EQ(closing_lines(r, summary), summary) << output_end(r, 400);
  EXPECT_FALSE(holds(r.output, "a service did not answer")) << output_end(r, 400);
  // The sheet gives them that cause too.
  std::size_t unwritten = 0;
  for (const std::vector<std::string>& row : sheet_rows(read_file(install.started("Saavn Trip_report.csv"))))
    unwritten += row.at(8) + ": " + row.at(9) == "could not be checked: a file could not be written" ? 1 : 0;
  EXPECT_EQ(unwritten, 6u);
  EXPECT_EQ(install.leftover_downloads(), std::vector<std::string>{});
}

}  // namespace
