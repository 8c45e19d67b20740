// `cmake --install` as a user runs it, and the installed programs as a user runs them: each
// converts a sample playlist from PREFIX/bin, tracklift with its companion from
// PREFIX/libexec, keeping its files in the user's folders and writing nothing into the prefix.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_checks.h"
#include "installed_tree.h"
#include "sample_catalogue.h"
#include "tmux_session.h"

namespace {

TEST(Install, PutsEachFileInItsPlaceAndNoPortableFile) {
  installed_tree tree;
  ASSERT_EQ(tree.installing.status, 0) << tree.installing.output;
  const std::string companion = "libexec/tunebridge/tracklift_companion/";
  // The whole list is compared, so an extra file fails the test as surely as a lost one. entries()
  // sorts by bytes, so a new file must be added here at its sorted place, with capitals before
  // small letters. A link would appear with its target and not match a plain name.
  EXPECT_EQ(tree.entries(), (std::vector<std::string>{
                                "bin/songhop",
                                "bin/tracklift",
                                companion + "companion_server",
                                "share/bash-completion/completions/songhop",
                                "share/bash-completion/completions/tracklift",
                                "share/doc/tunebridge/CHANGELOG.md",
                                "share/doc/tunebridge/LICENSE",
                                "share/doc/tunebridge/README.md",
                                "share/man/man1/songhop.1.gz",
                                "share/man/man1/tracklift.1.gz",
                            }));
  for (const char* program : {"bin/songhop", "bin/tracklift", "libexec/tunebridge/tracklift_companion/companion_server"})
    EXPECT_EQ(file_mode(tree.path(program)), 0755u) << program;
}

struct installed_run {
  // Also names the folders that state() and cached() look in, and the test instance, so it must be
  // unique among the values.
  const char* program;
  const char* playlist;
  // Held without the line break and tab around it, which the test adds before comparing.
  const char* summary;
  const char* playlist_name;
  std::vector<std::string> cache;  // what the cache folder holds afterwards
};

class InstalledProgram : public ::testing::TestWithParam<installed_run> {};

TEST_P(InstalledProgram, ConvertsWithItsFilesInTheUsersFolders) {
  const installed_run& c = GetParam();
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  installed_tree tree;
  ASSERT_EQ(tree.installing.status, 0) << tree.installing.output;
  // Taken before the run for the comparison after it. That shows files added, removed or renamed
  // in the prefix, but not one whose contents changed, since entries() gives names only.
  const std::vector<std::string> installed = tree.entries();

  program_result r = tree.run(c.program, server,
                              {playlist_link(c.playlist), "--client", sample_client()});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(closing_lines(r), "\n\t" + std::string(c.summary) + "\n") << r.output;
  const std::string name = c.playlist_name;
  // No file flags are passed, so the outputs take their names from the playlist and land in the
  // folder the program was started from. Any other file left there fails the comparison.
  EXPECT_EQ(folder_names(tree.start_folder.path()),
            (std::vector<std::string>{name + "_converted.txt", name + "_failed.txt", name + "_report.csv",
                                      name + "_report.html"}));
  EXPECT_EQ(folder_names(tree.state(c.program)), (std::vector<std::string>{"spotify_client", "spotify_token"}));
  // The cache differs between the programs: songhop leaves a "deezer" entry, tracklift "covers"
  // and "json".
  EXPECT_EQ(folder_names(tree.cached(c.program)), c.cache);
  EXPECT_EQ(tree.entries(), installed);
  // The program has ended by now, so a process still naming the prefix or the temporary folder in
  // its command line, such as a companion left running, fails the test.
  EXPECT_TRUE(tree.leftovers().empty()) << joined(tree.leftovers());
}

INSTANTIATE_TEST_SUITE_P(
    Sample, InstalledProgram,
    ::testing::Values(installed_run{"songhop", sample::road_trip, "7 of 9 Songs Converted...", "Road Trip",
                                    {"albums.txt", "deezer", "songs.txt"}},
                      // The covers compared show that the companion ran.
                      installed_run{"tracklift", sample::saavn_trip, "6 of 7 songs converted...", "Saavn Trip",
                                    {"albums.txt", "covers", "json", "songs.txt"}}),
    [](const ::testing::TestParamInfo<installed_run>& info) { return std::string(info.param.program); });

}  // namespace
