// An install the user cannot write to (one for all users): the work folder and the credential
// files go to the user's state folder, which the run says; the install folder is left alone.
//
// Root writes to any folder whatever its mode, so when the tests run as root (as in CI) the
// program runs as the unprivileged user 65534 through setpriv, and the folders it is to
// write to are given to that user; otherwise the install folder is made read-only.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sample_catalogue.h"
#include "songhop_install.h"

namespace {

constexpr unsigned other_user = 65534;
const std::string road_trip = playlist_link(sample::road_trip);

bool as_root() { return ::geteuid() == 0; }

std::vector<std::string> as_other_user() {
  return {"setpriv", "--reuid=" + std::to_string(other_user), "--regid=" + std::to_string(other_user),
          "--clear-groups", "--"};
}

// A folder the program may write to.
void hand_over(const std::string& folder) {
  if (as_root()) {
    ASSERT_EQ(::chown(folder.c_str(), other_user, other_user), 0) << folder;
  }
}

// Runs the copy as songhop_install::run does, as the other user when this is root.
program_result run_unprivileged(const songhop_install& songhop, const fakeweb_server& server,
                                const std::vector<std::string>& args, const environment_list& overrides) {
  for (const auto& [name, value] : songhop.environment(server, overrides)) setenv(name.c_str(), value.c_str(), 1);
  std::vector<std::string> argv = as_root() ? as_other_user() : std::vector<std::string>();
  argv.push_back(songhop.exe());
  argv.insert(argv.end(), args.begin(), args.end());
  std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(songhop.start_folder.path());
  program_result r = run_program(argv);
  std::filesystem::current_path(here);
  return r;
}

struct state_case {
  const char* name;
  bool xdg_state_home;  // else the state folder is found under HOME
};

class ReadOnlyInstall : public ::testing::TestWithParam<state_case> {};

TEST_P(ReadOnlyInstall, KeepsItsStateInTheUsersStateFolder) {
  if (as_root()) {
    std::vector<std::string> probe = as_other_user();
    probe.push_back("true");
    if (run_program(probe).status != 0) GTEST_SKIP() << "setpriv cannot change to user " << other_user << " here";
  }
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  temp_folder user_folder;
  ASSERT_EQ(::chmod(songhop.program_folder.path().c_str(), as_root() ? 0755 : 0555), 0);
  for (const temp_folder* folder : {&songhop.start_folder, &songhop.key_folder, &user_folder})
    ASSERT_NO_FATAL_FAILURE(hand_over(folder->path()));
  std::string state = GetParam().xdg_state_home ? user_folder.path() : user_folder.path() + "/.local/state";
  environment_list environment = {{"XDG_STATE_HOME", GetParam().xdg_state_home ? user_folder.path() : ""},
                                  {"HOME", user_folder.path()}};

  program_result r = run_unprivileged(songhop, server, {road_trip, "--client", sample_client()}, environment);
  ::chmod(songhop.program_folder.path().c_str(), 0700);
  EXPECT_EQ(r.status, 0) << r.output;
  const std::string kept = state + "/tunebridge/songhop/";
  EXPECT_NE(r.output.find("\n\t" + songhop.program_folder.path() + "/ is not writable: the work folder and saved "
                          "token and client are kept in " + kept + "\n"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(output_end(r, 28), "\n\t7 of 9 Songs Converted...\n") << r.output;
  EXPECT_EQ(folder_names(songhop.program_folder.path()), std::vector<std::string>{"songhop"});
  EXPECT_EQ(folder_names(kept), (std::vector<std::string>{"sources_songhop", "spotify_client", "spotify_token"}));
  EXPECT_EQ(file_mode(kept + "spotify_token"), 0600u);
  EXPECT_EQ(file_lines(kept + "sources_songhop/songs.txt").size(), 7u);
  EXPECT_EQ(file_lines(songhop.started("Road Trip_converted.txt")).size(), 7u);

  // The next run finds the saved token there.
  ::chmod(songhop.program_folder.path().c_str(), as_root() ? 0755 : 0555);
  std::size_t before = server.log_lines().size();
  r = run_unprivileged(songhop, server, {road_trip}, environment);
  ::chmod(songhop.program_folder.path().c_str(), 0700);
  EXPECT_EQ(r.status, 0) << r.output;
  for (const std::string& line : request_log(server, before))
    EXPECT_EQ(line.find("spotify-accounts"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Sample, ReadOnlyInstall,
                         ::testing::Values(state_case{"XdgStateHome", true}, state_case{"UnderHome", false}),
                         [](const ::testing::TestParamInfo<state_case>& info) { return std::string(info.param.name); });

}  // namespace
