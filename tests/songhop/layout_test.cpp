// Where songhop keeps its files. Installed (no "portable" file beside it): the saved token and
// client in the user's state folder, the caches in the user's cache folder, and nothing next
// to the executable, although the test's folder (like /usr/bin for root) is writable; XDG
// variables that are empty or relative are ignored. Portable: everything beside it, and a
// folder it cannot write to ends the run with that folder named, never a move elsewhere.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "other_user.h"
#include "sample_catalogue.h"
#include "songhop_install.h"
#include "tmux_session.h"

namespace {

const std::string road_trip = playlist_link(sample::road_trip);

class installed_songhop : public program_install {
 public:
  installed_songhop() : program_install(SONGHOP_EXE, "songhop", "", installed) {}
};

struct layout_case {
  const char* name;
  // The values of XDG_STATE_HOME and XDG_CACHE_HOME; "~/" stands for the home folder.
  const char* state_home;
  const char* cache_home;
  // The folders expected, below the home folder.
  const char* state;
  const char* cache;
};

std::string in_home(const installed_songhop& songhop, const std::string& value) {
  return value.compare(0, 2, "~/") == 0 ? songhop.home_folder.file(value.substr(2)) : value;
}

class InstalledLayout : public ::testing::TestWithParam<layout_case> {};

TEST_P(InstalledLayout, KeepsTheTokenAndTheCachesInTheUsersFoldersAndNothingBesideItself) {
  const layout_case& c = GetParam();
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  installed_songhop songhop;
  const environment_list xdg = {{"XDG_STATE_HOME", in_home(songhop, c.state_home)},
                                {"XDG_CACHE_HOME", in_home(songhop, c.cache_home)}};
  const std::string state = songhop.home_folder.file(c.state);
  const std::string cache = songhop.home_folder.file(c.cache);

  program_result help = songhop.run(server, {"--help"}, xdg);
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("\n      Files : the saved token, client and login in " + state +
                             "\n              the caches in " + cache + "\n"),
            std::string::npos)
      << help.output;

  program_result r = songhop.run(server, {road_trip, "--client", sample_client()}, xdg);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(closing_lines(r), "\n\t7 of 9 Songs Converted...\n") << r.output;
  EXPECT_EQ(folder_names(songhop.program_folder.path()), std::vector<std::string>{"songhop"});
  EXPECT_EQ(folder_names(state), (std::vector<std::string>{"spotify_client", "spotify_token"}));
  EXPECT_EQ(file_mode(state + "spotify_token"), 0600u);
  EXPECT_EQ(file_mode(state + "spotify_client"), 0600u);
  EXPECT_EQ(folder_names(cache), (std::vector<std::string>{"albums.txt", "deezer", "songs.txt"}));
  EXPECT_EQ(file_lines(cache + "songs.txt").size(), 7u);
  EXPECT_EQ(folder_names(songhop.start_folder.path()),
            (std::vector<std::string>{"Road Trip_converted.txt", "Road Trip_failed.txt", "Road Trip_report.csv",
                                      "Road Trip_report.html"}));

  // The next run finds the saved token there, and the songs found in the cache.
  std::size_t before = server.log_lines().size();
  r = songhop.run(server, {road_trip, "--out-file", "again.txt"}, xdg);
  EXPECT_EQ(r.status, 0) << r.output;
  std::vector<std::string> log = request_log(server, before);
  EXPECT_TRUE(requests_of(log, "spotify-accounts").empty()) << joined(log);
  EXPECT_EQ(file_lines(songhop.started("again.txt")).size(), 7u);
  EXPECT_EQ(file_lines(cache + "songs.txt").size(), 7u);
}

INSTANTIATE_TEST_SUITE_P(
    Sample, InstalledLayout,
    ::testing::Values(
        layout_case{"UnderHome", "", "", ".local/state/tunebridge/songhop/", ".cache/tunebridge/songhop/"},
        layout_case{"XdgFolders", "~/state/", "~/cache", "state/tunebridge/songhop/", "cache/tunebridge/songhop/"},
        // The XDG rules ignore a relative value: it would land in whatever folder is current.
        layout_case{"RelativeXdgIgnored", "state", "./cache", ".local/state/tunebridge/songhop/",
                    ".cache/tunebridge/songhop/"}),
    [](const ::testing::TestParamInfo<layout_case>& info) { return std::string(info.param.name); });

struct unusable_case {
  const char* name;
  const char* variable;  // set to a file where a folder is to be made; HOME unset when empty
  const char* named;     // the end of the folder named, after that file
};

class UnusableFolder : public ::testing::TestWithParam<unusable_case> {};

// A file stands where a folder is to be made, or no folder is known at all: the run names the
// folder (or what to set) and ends before it asks Spotify for anything or makes any folder.
TEST_P(UnusableFolder, EndsTheRunNamingIt) {
  const unusable_case& c = GetParam();
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  installed_songhop songhop;
  const std::string blocker = songhop.home_folder.file("blocker");
  std::ofstream(blocker) << "a file";
  environment_list environment = {{"HOME", ""}};
  if (*c.variable) environment = {{c.variable, blocker}};

  program_result r = songhop.run(server, {road_trip, "--client", sample_client()}, environment);
  EXPECT_EQ(r.status, 1) << r.output;
  std::string ending =
      *c.variable ? "\n\t" + blocker + c.named + " directory is not writable...\n"
                  : "\n\tNo folder for the saved token and the caches: set HOME (or XDG_STATE_HOME and "
                    "XDG_CACHE_HOME)...\n";
  EXPECT_EQ(closing_lines(r, ending), ending) << r.output;
  EXPECT_TRUE(requests_of(server.log_lines(), "spotify-accounts").empty());
  EXPECT_EQ(folder_names(songhop.program_folder.path()), std::vector<std::string>{"songhop"});
  EXPECT_TRUE(folder_names(songhop.start_folder.path()).empty());
  if (std::string(c.variable) != "XDG_CACHE_HOME") {
    EXPECT_EQ(folder_names(songhop.home_folder.path()), std::vector<std::string>{"blocker"});
  }
}

INSTANTIATE_TEST_SUITE_P(Sample, UnusableFolder,
                         ::testing::Values(unusable_case{"State", "XDG_STATE_HOME", "/tunebridge/songhop/"},
                                           // The state folder was made by then, empty.
                                           unusable_case{"Cache", "XDG_CACHE_HOME", "/tunebridge/"},
                                           unusable_case{"NoHome", "", ""}),
                         [](const ::testing::TestParamInfo<unusable_case>& info) { return std::string(info.param.name); });

// A portable copy in a folder it cannot write to keeps nothing elsewhere instead: the run ends
// naming the folder. As root the program runs as another user (other_user.h); otherwise the
// program's folder is made read-only.
TEST(PortableLayout, InAFolderItCannotWriteToEndsTheRunNamingIt) {
  if (!other_user_available()) GTEST_SKIP() << "setpriv cannot change to user " << other_user_id << " here";
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  temp_folder user_folder;
  ASSERT_EQ(::chmod(songhop.program_folder.path().c_str(), running_as_root() ? 0755 : 0555), 0);
  for (const temp_folder* folder : {&songhop.start_folder, &songhop.key_folder, &user_folder})
    ASSERT_TRUE(hand_over(folder->path())) << folder->path();

  program_result r = run_unprivileged(songhop, server, {road_trip, "--client", sample_client()},
                                      {{"HOME", user_folder.path()}, {"XDG_STATE_HOME", ""}, {"XDG_CACHE_HOME", ""}});
  ::chmod(songhop.program_folder.path().c_str(), 0700);
  EXPECT_EQ(r.status, 1) << r.output;
  std::string ending = "\n\t" + songhop.program_folder.path() + "/ directory is not writable...\n";
  EXPECT_EQ(closing_lines(r, ending), ending) << r.output;
  EXPECT_EQ(folder_names(songhop.program_folder.path()), (std::vector<std::string>{"portable", "songhop"}));
  EXPECT_TRUE(folder_names(user_folder.path()).empty());
  EXPECT_TRUE(folder_names(songhop.start_folder.path()).empty());
}

}  // namespace
