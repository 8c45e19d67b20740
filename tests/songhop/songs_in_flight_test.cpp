// Songs converted a few at a time (--jobs) leave what one song after another leaves: the same
// result files, report, sheet, caches and stored track lists, and the same summary; also when
// services fail once, ask to wait or let the token expire meanwhile. A request that stalls
// holds only its own song, and Ctrl+C leaves the caches as a run one at a time would have
// left them at some song.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "curl_call.h"
#include "file_checks.h"
#include "report_checks.h"
#include "run_program.h"
#include "sample_catalogue.h"
#include "sample_results.h"
#include "songhop_install.h"
#include "temp_folder.h"
#include "tmux_session.h"

namespace {

std::string generated_catalogue(const temp_folder& folder, int entries, std::string& playlist) {
  program_result made = run_program({FAKEWEB_EXE, "--generate", std::to_string(entries), "--seed", "7"});
  const std::string path = folder.file("catalogue.json");
  std::ofstream(path, std::ios::binary) << made.output;
  json_value catalogue = parse_json(made.output);
  playlist = json_text(catalogue["spotify"]["playlists"][0]["id"]);
  return path;
}

struct in_flight_case {
  const char* name;
  int generated;  // entries of a generated catalogue; 0: the sample's Every Road
  std::vector<std::string> troubles;  // fakeweb options for the run with songs in flight
  // Each install runs twice: the second run finds most songs in its song cache, which the
  // thread taking the songs over converts itself, and hands the others to the workers.
  bool rerun = false;
};

class InFlight : public ::testing::TestWithParam<in_flight_case> {};

TEST_P(InFlight, SongsInFlightLeaveWhatOneAfterAnotherLeaves) {
  const in_flight_case& c = GetParam();
  temp_folder folder;
  std::string playlist = sample::every_road;
  const std::string catalogue =
      c.generated ? generated_catalogue(folder, c.generated, playlist) : std::string(FAKEWEB_SAMPLE_CATALOGUE);
  const std::vector<std::string> args = {playlist_link(playlist), "--client", sample_client()};

  fakeweb_server calm({}, catalogue);
  ASSERT_TRUE(calm.running()) << calm.error_output();
  songhop_install one_at_a_time;
  std::vector<std::string> one = args;
  one.insert(one.end(), {"--jobs", "1"});
  program_result first = one_at_a_time.run(calm, one);
  ASSERT_EQ(first.status, 0) << first.output;
  if (c.rerun) first = one_at_a_time.run(calm, one);
  ASSERT_EQ(first.status, 0) << first.output;

  fakeweb_server troubled(c.troubles, catalogue);
  ASSERT_TRUE(troubled.running()) << troubled.error_output();
  songhop_install in_flight;
  program_result second = in_flight.run(troubled, args);  // the default: 4 at a time
  ASSERT_EQ(second.status, 0) << second.output;
  if (c.rerun) second = in_flight.run(troubled, args);
  ASSERT_EQ(second.status, 0) << second.output;

  const std::vector<std::string> kept = {"sources_songhop/songs.txt", "sources_songhop/albums.txt",
                                         "sources_songhop/deezer"};
  const run_files left = what_the_run_left(in_flight, second, troubled, kept);
  const run_files expected = what_the_run_left(one_at_a_time, first, calm, kept);
  ASSERT_EQ(left.size(), expected.size());
  for (std::size_t i = 0; i < left.size(); ++i) {
    EXPECT_EQ(left[i].first, expected[i].first);
    EXPECT_EQ(left[i].second, expected[i].second) << left[i].first;
  }
  // The songs of an album waited for its first song instead of asking again: the same requests.
  if (c.troubles.empty()) {
    std::vector<std::string> calm_log = request_log(calm), log = request_log(troubled);
    std::sort(calm_log.begin(), calm_log.end());
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, calm_log);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, InFlight,
    ::testing::Values(
        in_flight_case{"EveryRoad", 0, {}},
        in_flight_case{"Generated", 200, {}},
        in_flight_case{"GeneratedRerun", 200, {}, true},
        // Services that fail now and then and answer the next time, Spotify asking to wait,
        // and a token that lasts a few requests: renewed once for the songs that met it.
        in_flight_case{"EveryRoadWithTroubles",
                       0,
                       {"--fault-every", "deezer-api:503:6", "--fault-every", "spotify-api:html:9", "--spotify-429-every",
                        "10", "--token-expires-after", "7"}}),
    [](const ::testing::TestParamInfo<in_flight_case>& info) { return std::string(info.param.name); });

// The first Deezer request gets its headers and then nothing: that song waits out its bound
// (15 seconds without a byte) and asks again; the songs beside it go on meanwhile.
TEST(InFlight, AStalledRequestHoldsOnlyItsOwnSong) {
  fakeweb_server server(fault_options({"deezer-api:stall:1"}));
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  program_result r = songhop.run(server, {playlist_link(sample::road_trip), "--client", sample_client()});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(file_lines(songhop.started("Road Trip_converted.txt")), road_trip_results().converted);

  std::vector<std::string> log = request_log(server);
  std::size_t stalled = 0;
  while (stalled < log.size() && log[stalled].compare(log[stalled].size() - 2, 2, " 0") != 0) ++stalled;
  ASSERT_LT(stalled, log.size());
  const std::string again = log[stalled].substr(0, log[stalled].size() - 2) + " 200";
  std::size_t retried = stalled + 1;
  while (retried < log.size() && log[retried] != again) ++retried;
  ASSERT_LT(retried, log.size());
  // Road Trip's other songs make some 20 requests: most of them went out while it stalled.
  EXPECT_GE(retried - stalled, 12u) << ::testing::PrintToString(log);
}

// Ctrl+C while songs are in flight: the caches hold whole lines, and the same lines, in the
// same order, as a run one at a time would have at some song.
TEST(InFlight, CtrlCLeavesTheCachesOfSongsTakenOverInOrder) {
  temp_folder folder;
  std::string playlist;
  const std::string catalogue = generated_catalogue(folder, 200, playlist);
  fakeweb_server calm({}, catalogue);
  ASSERT_TRUE(calm.running()) << calm.error_output();
  songhop_install whole;
  ASSERT_EQ(whole.run(calm, {playlist_link(playlist), "--client", sample_client(), "--jobs", "1"}).status, 0);

  fakeweb_server server({"--latency", "30"}, catalogue);
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  std::future<program_result> run = std::async(std::launch::async, [&] {
    return songhop.run(server, {playlist_link(playlist), "--client", sample_client()});
  });
  // Some songs in.
  for (int waited = 0; waited < 60000 && file_lines(songhop.beside("sources_songhop/songs.txt")).size() < 20;
       waited += 50)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  int pid = -1;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::error_code failed;
    if (std::filesystem::read_symlink(entry.path() / "exe", failed).string() == songhop.exe())
      pid = std::atoi(entry.path().filename().c_str());
  }
  ASSERT_GT(pid, 0);
  ::kill(pid, SIGINT);
  program_result r = run.get();
  EXPECT_EQ(r.status, 128 + SIGINT) << r.output;

  for (const char* cache : {"sources_songhop/songs.txt", "sources_songhop/albums.txt"}) {
    std::vector<std::string> left = file_lines(songhop.beside(cache));
    std::vector<std::string> all = file_lines(whole.beside(cache));
    ASSERT_LE(left.size(), all.size()) << cache;
    EXPECT_EQ(left, std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(left.size()))) << cache;
  }
  EXPECT_LT(file_lines(songhop.beside("sources_songhop/songs.txt")).size(),
            file_lines(whole.beside("sources_songhop/songs.txt")).size());
}

}  // namespace
