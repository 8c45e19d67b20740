// tracklift's other roads as the user meets them: the debug lines and --chrome-search, the
// start-up check of the browser, names full of shell and path characters, a run that needs
// nothing from JioSaavn, services that fail once, are busy or stay down, a companion that
// never answers.
#include <gtest/gtest.h>

#include <httplib.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "companion_process.h"
#include "os_process.h"
#include "sample_catalogue.h"
#include "tmux_session.h"
#include "tracklift_install.h"

namespace {

using roads = std::vector<std::string>;

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

void write_script(const std::string& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  ::chmod(path.c_str(), 0755);
}

// Every file and folder name below folder, recursively.
std::vector<std::string> names_below(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored))
    names.push_back(entry.path().filename().string());
  return names;
}

TEST(tracklift_roads, chrome_search_prints_each_track_and_examines_tried_albums_again) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  tracklift_install install;
  program_result r = install.run(server, {playlist_link(sample::every_saavn_road), "--client", sample_client(), "--chrome-search"});
  EXPECT_EQ(r.status, 0) << r.output;
  const std::string& out = r.output;
  // The track's line, the query, its candidates; the browser's candidates numbered on.
  EXPECT_TRUE(holds(out, "\n\n 1.\t      Restless Letter|177|Midnight Harbour|2019-05-03\n\n\t      "
                         "Restless Letter+Midnight Harbour+2019\n\n\t  1.  Midnight Harbour ----  ++++ "))
      << out;
  // The browser's hits of the album's very name come first: Paper Moon before Moonlit Road (Paper Moon).
  EXPECT_TRUE(holds(out, "\n\t  3.  Paper Moonlight ----    >>>>   Chrome Driver - "
                         "%22Moonlit%20Road%22%20%22Paper%20Moon%22%202022\n\t  4.  Paper Moon ----  ++++ "))
      << out;
  // The look-alike the JSON API gave is examined again by the browser search, and rejected.
  EXPECT_TRUE(holds(out, "\n\t  1.  Glass Orchard ----    >>>>   Chrome Driver - "
                         "%22Gentle%20Island%22%20%22Glass%20Orchard%22%202021\n\t  2.  Glass Orchard ---- \n"))
      << out;
  // No API candidate: the browser's list starts on a line of its own.
  EXPECT_TRUE(holds(out, "Dust Devil+Copper Sky+2020   >>>>   Chrome Driver - "
                         "%22Dust%20Devil%22%20%22Copper%20Sky%22%202020\n\n\t  1.  Copper Sky\n"))
      << out;
  EXPECT_FALSE(holds(out, "Processing :")) << "no progress display beside the debug lines";
  EXPECT_TRUE(holds(r.output, "++++ \n\n\t19 of 24 songs converted...\n")) << output_end(r, 200);
  EXPECT_EQ(install.leftovers(), std::vector<std::string>{});
}

TEST(tracklift_roads, the_start_up_check_ends_the_run_before_anything_is_asked) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  tracklift_install install;
  write_script(install.started("silent_browser"), "echo 'no version here' >&2");
  // Its --version never returns; what it started must not outlive the check either.
  write_script(install.started("hanging_browser"), "echo $$ > '" + install.started("hanging.pid") + "'\nexec sleep 600");
  write_script(install.started("not_executable"), "echo 'Chromium 156.0.8078.149'");
  ::chmod(install.started("not_executable").c_str(), 0644);
  struct check_case {
    std::string browser;  // --chrome-exe-path, relative to the start folder
    std::string message;
  };
  const std::string hint = "\nProvide Chrome exe path in command line args as --chrome-exe-path EXE_PATH\n";
  const auto no_version = [&](const std::string& name) {
    return "\n\tChrome Browser at " + install.started(name) + " did not tell its version (--version)" + hint;
  };
  const std::vector<check_case> cases = {
      {"no/such/chromium", "\n\tChrome Browser was not found at " + install.started("no/such/chromium") + hint},
      {"not_executable", "\n\tChrome Browser at " + install.started("not_executable") + " cannot be run" + hint},
      {".", "\n\tChrome Browser at " + install.start_folder.path() + " cannot be run" + hint},
      {"silent_browser", no_version("silent_browser")},
      {"hanging_browser", no_version("hanging_browser")},
  };
  for (const check_case& c : cases) {
    const std::size_t before = server.log_lines().size();
    std::future<program_result> run = std::async(std::launch::async, [&] {
      return install.run(server, {playlist_link(sample::saavn_trip), "--client", sample_client(), "--chrome-exe-path", c.browser});
    });
    if (run.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << c.browser << ": still running after 60 s";
      ::kill(pid_of(install.exe()), SIGKILL);
    }
    program_result r = run.get();
    EXPECT_EQ(r.status, 1) << c.browser;
    EXPECT_TRUE(holds(output_end(r, c.message.size()), c.message)) << c.browser << ":\n" << r.output;
    EXPECT_EQ(request_log(server, before), std::vector<std::string>{}) << c.browser;
    EXPECT_FALSE(file_exists(install.beside("sources_tracklift"))) << c.browser;
  }
  const int hanging = std::atoi(file_text(install.started("hanging.pid")).c_str());
  ASSERT_GT(hanging, 0);
  EXPECT_TRUE(eventually([&] { return !platform_process_alive(hanging); }, 10000));
  if (platform_process_alive(hanging)) ::kill(hanging, SIGKILL);
  EXPECT_EQ(install.companion_starts(), std::vector<std::string>{});

  // A companion server or a companion folder that is not there is named as such.
  const std::string folder = install.beside("tracklift_companion");
  const std::vector<std::pair<std::string, std::string>> missing = {
      {folder + "/companion_server",
       "\n\tThe companion server " + folder + "/companion_server is missing: copy tracklift_companion/ whole along "
       "with tracklift...\n"},
      {folder, "\n\tThe companion folder " + folder + "/ is missing: copy tracklift_companion/ along with tracklift...\n"}};
  for (const auto& [removed, message] : missing) {
    std::filesystem::remove_all(removed);
    const std::size_t before = server.log_lines().size();
    program_result r = install.run(server, {playlist_link(sample::saavn_trip), "--client", sample_client()});
    EXPECT_EQ(r.status, 1) << removed;
    EXPECT_EQ(output_end(r, message.size()), message) << r.output;
    EXPECT_EQ(request_log(server, before), std::vector<std::string>{}) << removed;
  }
}

TEST(tracklift_roads, odd_names_run_nothing_write_nowhere_else_and_a_run_from_the_caches_needs_no_companion) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  tracklift_install install;
  program_result r = install.run(server, {playlist_link(sample::odd_names), "--client", sample_client()});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(closing_lines(r), "\n\tConversion SUCCESSFUL...\n") << r.output;
  std::vector<std::string> converted = file_lines(install.started("Odd Names_converted.txt"));
  ASSERT_EQ(converted.size(), 2u);
  EXPECT_EQ(converted[0].substr(converted[0].find('|') + 1), album_song_links(server, sample::js_odd_names)[0]);
  // $(touch pwned) and `id` stayed text; every file went into the work folder.
  for (const std::string& folder : {install.program_folder.path(), install.start_folder.path()})
    for (const std::string& name : names_below(folder)) EXPECT_NE(name, "pwned");
  EXPECT_EQ(folder_names(install.program_folder.path()),
            (std::vector<std::string>{"companion_starts.txt", "portable", "sources_tracklift", "spotify_client", "spotify_token",
                                      "tracklift", "tracklift_companion"}));
  EXPECT_EQ(folder_names(install.beside("sources_tracklift/covers/jiosaavn")).size(), 2u);
  EXPECT_EQ(install.companion_starts().size(), 1u);

  // Everything from the song cache: no JioSaavn request, no companion.
  const std::size_t before = server.log_lines().size();
  program_result again = install.run(server, {playlist_link(sample::odd_names)});
  EXPECT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(closing_lines(again), "\n\tConversion SUCCESSFUL...\n") << again.output;
  EXPECT_EQ(jiosaavn_roads(request_log(server, before)), roads{});
  EXPECT_EQ(install.companion_starts().size(), 1u);
  EXPECT_EQ(install.leftovers(), std::vector<std::string>{});
}

struct service_case {
  std::vector<std::string> fakeweb_options;
  environment_list settings;
  std::string summary;  // the end of the output
};

// Saavn Trip (6 of 7 found when all is well) against services that fail.
void run_saavn_trip(const std::vector<service_case>& cases) {
  for (const service_case& c : cases) {
    const std::string name = c.fakeweb_options.empty() ? "" : c.fakeweb_options[0] + " " + c.fakeweb_options[1];
    fakeweb_server server(c.fakeweb_options);
    ASSERT_TRUE(server.running()) << server.error_output();
    tracklift_install install;
    program_result r = install.run(server, {playlist_link(sample::saavn_trip), "--client", sample_client()}, c.settings);
    EXPECT_EQ(r.status, 0) << name << "\n" << r.output;
    EXPECT_EQ(closing_lines(r, c.summary), c.summary) << name << "\n" << output_end(r, 300);
    EXPECT_EQ(install.leftovers(), std::vector<std::string>{}) << name;
    EXPECT_EQ(install.leftover_downloads(), std::vector<std::string>{}) << name;
    EXPECT_EQ(folder_names(install.tmp_folder.path()), std::vector<std::string>{}) << name;
  }
}

const std::string not_checked = " could not be checked: a service did not answer, try again later...\n";

TEST(tracklift_roads, a_service_that_fails_once_is_asked_again) {
  run_saavn_trip({
      {{"--jiosaavn-api-fail-at", "1,4"}, {}, "\n\t6 of 7 songs converted...\n"},
      {{"--proxy-fail-at", "1,3"}, {}, "\n\t6 of 7 songs converted...\n"},
      // An album search answer nested deeper than the parser goes: no answer, asked again.
      {{"--fault-at", "jiosaavn-api:deep:1"}, {}, "\n\t6 of 7 songs converted...\n"},
      // "Busy" (429) from the JSON API (the first song's search and album read), the web site
      // (the site search hit's album page), the image server and the image proxy: waited out
      // as Retry-After says, then asked again.
      {{"--fault-at", "jiosaavn-api:429:1,2", "--fault-at", "jiosaavn-web:429:3", "--fault-at", "scdn:429:1",
        "--fault-at", "image-proxy:429:1"},
       {},
       "\n\t6 of 7 songs converted...\n"},
  });
}

TEST(tracklift_roads, services_that_stay_down_leave_songs_unchecked_not_missing) {
  run_saavn_trip({
      {{"--jiosaavn-api-fail-every", "1"}, {}, "\n\tConversion failed badly...\n\t7 songs" + not_checked},
      {{"--fault-every", "jiosaavn-api:deep:1"}, {}, "\n\tConversion failed badly...\n\t7 songs" + not_checked},
      // Busy for longer than a run waits: the song is not checked at once.
      {{"--retry-after", "3600", "--fault-at", "jiosaavn-api:429:1"}, {}, "\n\t5 of 7 songs converted...\n\t1 song" + not_checked},
      // Every JioSaavn cover comes through the proxy; only "Letter of the Station" is
      // known to be nowhere.
      {{"--proxy-fail-every", "1"}, {}, "\n\tConversion failed badly...\n\t6 songs" + not_checked},
      // A search page that never builds its list says nothing: the two songs that reach
      // the site search (one of them on no album anywhere) are not checked.
      {{"--site-search-delay", "600000"}, {{"COMPANION_PAGE_WAIT_MS", "2000"}},
       "\n\t5 of 7 songs converted...\n\t2 songs" + not_checked},
  });
}

TEST(tracklift_roads, a_token_that_expires_at_the_isrc_search_is_renewed_and_the_search_made_again) {
  // Web API requests 1 and 2 read the playlist; the third is the ISRC search of entry 3.
  fakeweb_server server({"--token-expires-after", "2"});
  ASSERT_TRUE(server.running()) << server.error_output();
  tracklift_install install;
  program_result r = install.run(server, {playlist_link(sample::saavn_trip), "--client", sample_client()});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(closing_lines(r), "\n\t6 of 7 songs converted...\n") << r.output;
  std::vector<std::string> spotify;
  for (const std::string& line : request_log(server))
    if (holds(line, "/v1/search?") || holds(line, "/api/token")) spotify.push_back(line.substr(0, line.find('?')));
  EXPECT_EQ(spotify, (std::vector<std::string>{"spotify-accounts POST /api/token 200", "spotify-api GET /v1/search",
                                               "spotify-accounts POST /api/token 200", "spotify-api GET /v1/search"}));
  std::vector<std::string> searches;
  for (const std::string& line : request_log(server))
    if (holds(line, "/v1/search?")) searches.push_back(line.substr(line.rfind(' ') + 1));
  EXPECT_EQ(searches, (std::vector<std::string>{"401", "200"}));
}

// The first song comes from the song cache; the second needs the companion, which never
// answers: the run ends there, and the song done before is written to the result files.
TEST(tracklift_roads, a_companion_that_never_answers_ends_the_run_naming_its_port) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  tracklift_install install;
  write_script(install.beside("tracklift_companion/companion_server.real"), "while :; do sleep 1; done");
  const std::string first = track_link("e3QfnOQSvSlYjXX1yFeAUY") + "|" + album_song_links(server, "30100001")[0];
  std::filesystem::create_directories(install.beside("sources_tracklift"));
  std::ofstream(install.beside("sources_tracklift/songs.txt")) << first;
  const std::string port = std::to_string(free_loopback_port());
  program_result r = install.run(server, {playlist_link(sample::saavn_trip), "--client", sample_client()},
                                 {{"COMPANION_PORT", port}});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_TRUE(holds(closing_lines(r), "\n\tThe companion server did not answer on port " + port + " ")) << r.output;
  EXPECT_TRUE(holds(closing_lines(r, 2),
                    "\n\tThe result files hold the 1 song done before the run stopped (1 converted)...\n"))
      << output_end(r, 300);
  EXPECT_EQ(file_lines(install.started("Saavn Trip_converted.txt")), std::vector<std::string>{first});
  EXPECT_FALSE(file_exists(install.started("Saavn Trip_failed.txt")));
  EXPECT_EQ(install.companion_starts().size(), 1u);
  EXPECT_EQ(install.leftovers(), std::vector<std::string>{});
}

TEST(tracklift_roads, a_stranger_on_the_companion_port_is_not_trusted_and_ends_the_run) {
  // Answers as a companion would, to anything: "LISTENING" to the probe, a match to the rest.
  httplib::Server stranger;
  std::atomic<int> asked{0};
  stranger.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
    ++asked;
    res.set_content(req.path == "/" ? "LISTENING" : "SUCCESS|0", "text/plain");
  });
  const int port = stranger.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { stranger.listen_after_bind(); });
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  struct row { const char* name; const char* companion; int asked; };
  const row rows[] = {
      // Not even asked: the companion could not have the port, so no key went out.
      {"the companion", nullptr, 0},
      // Asked, and found out by its answer to the key.
      {"a companion that says it listens", "echo LISTENING; exec sleep 60", 2},
  };
  for (const row& r : rows) {
    tracklift_install install;
    if (r.companion) write_script(install.beside("tracklift_companion/companion_server.real"), r.companion);
    asked = 0;
    program_result run = install.run(server, {playlist_link(sample::saavn_trip), "--client", sample_client()},
                                     {{"COMPANION_PORT", std::to_string(port)}});
    EXPECT_EQ(asked.load(), r.asked) << r.name;
    EXPECT_EQ(run.status, 1) << r.name << run.output;
    EXPECT_TRUE(holds(closing_lines(run), "\n\tThe companion server did not answer on port " + std::to_string(port) + " "))
        << r.name << run.output;
    EXPECT_EQ(folder_names(install.start_folder.path()), std::vector<std::string>{}) << r.name << ": no song done";
    EXPECT_EQ(file_text(install.beside("sources_tracklift/songs.txt")), "") << r.name;
    EXPECT_EQ(install.leftovers(), std::vector<std::string>{}) << r.name;
  }
  stranger.stop();
  serving.join();
}

TEST(tracklift_roads, the_browser_a_login_opened_outlives_the_run_and_its_companion) {
  fakeweb_server server({"--personal-tier"});
  ASSERT_TRUE(server.running()) << server.error_output();
  tracklift_install install;
  temp_folder browser_folder;
  // A browser as users have one: it takes the login, and stays open.
  const std::string browser = browser_folder.file("browser");
  write_script(browser, "echo $$ > '" + browser_folder.file("pid") + "'\n'" LOGIN_BROWSER "' \"$1\"\nexec sleep 300");
  program_result r = install.run(server, {playlist_link(sample::saavn_trip), "--login", "--client", sample::client_id},
                                 {{"SPOTIFY_LOGIN_PORT", "0"},
                                  {"BROWSER", browser},
                                  {"LOGIN_BROWSER", "approve"},
                                  {"LOGIN_BROWSER_DIR", browser_folder.path()}});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(closing_lines(r), "\n\t6 of 7 songs converted...\n") << r.output;
  EXPECT_EQ(install.companion_starts().size(), 1u);
  const int pid = std::atoi(file_text(browser_folder.file("pid")).c_str());
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(platform_process_alive(pid));
  ::kill(pid, SIGTERM);
  EXPECT_EQ(install.leftovers(), std::vector<std::string>{});
}

}  // namespace

namespace {

template <typename Condition>
bool eventually_true(Condition condition, int deadline_ms) {
  for (int waited = 0; waited < deadline_ms; waited += 50) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

// The install's run of a playlist on a thread of its own, for a test that acts on it meanwhile.
std::future<program_result> run_in_background(const tracklift_install& install, const fakeweb_server& server,
                                              const std::string& playlist, const std::string& jobs = "4") {
  return std::async(std::launch::async, [&install, &server, playlist, jobs] {
    return install.run(server, {playlist_link(playlist), "--client", sample_client(), "--jobs", jobs});
  });
}

TEST(tracklift_roads, ctrl_c_mid_run_leaves_no_companion_and_whole_caches) {
  fakeweb_server server({"--latency", "150"});
  ASSERT_TRUE(server.running()) << server.error_output();
  tracklift_install install;
  std::future<program_result> run = run_in_background(install, server, sample::every_saavn_road);
  ASSERT_TRUE(eventually_true([&] { return install.companion_starts().size() == 1; }, 60000));
  // A few songs on, while the companion and its browser run.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  int pid = pid_of(install.exe());
  ASSERT_GT(pid, 0);
  ::kill(pid, SIGINT);
  program_result r = run.get();
  EXPECT_EQ(r.status, 128 + SIGINT) << r.output;
  EXPECT_TRUE(eventually_true([&] { return install.leftovers().empty(); }, 15000))
      << ::testing::PrintToString(install.leftovers());
  std::vector<std::string> songs = file_lines(install.beside("sources_tracklift/songs.txt"));
  EXPECT_FALSE(songs.empty());
  for (const std::string& line : songs) {
    EXPECT_EQ(line.compare(0, 31, "https://open.spotify.com/track/"), 0) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '|'), 1) << line;
    EXPECT_EQ(line.compare(line.find('|') + 1, 30, "https://www.jiosaavn.com/song/"), 0) << line;
  }
  EXPECT_FALSE(file_exists(install.started("Every Saavn Road_converted.txt")));
}

TEST(tracklift_roads, a_companion_killed_mid_run_costs_at_most_the_song_in_flight_and_is_started_again) {
  fakeweb_server server({"--latency", "100"});
  ASSERT_TRUE(server.running()) << server.error_output();
  tracklift_install install;
  // One song at a time: the companion serves one song when it is killed, and the next ones
  // need a new one.
  std::future<program_result> run = run_in_background(install, server, sample::saavn_trip, "1");
  const std::string companion = install.beside("tracklift_companion/companion_server.real");
  ASSERT_TRUE(eventually_true([&] { return pid_of(companion) > 0; }, 60000));
  // Once it answers and compares, a song or two into the run.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ::kill(pid_of(companion), SIGKILL);
  program_result r = run.get();
  EXPECT_EQ(r.status, 0) << r.output;
  // Its browser went too; a new companion served the songs after it.
  EXPECT_EQ(install.companion_starts().size(), 2u) << r.output;
  EXPECT_EQ(install.leftovers(), std::vector<std::string>{});
  const std::size_t converted = file_lines(install.started("Saavn Trip_converted.txt")).size();
  const bool in_flight = holds(closing_lines(r, 2), "\n\t1 song could not be checked");
  EXPECT_EQ(converted + (in_flight ? 1 : 0), 6u) << output_end(r, 300);
}

}  // namespace
