// Logging in with a Spotify account, end to end: the real songhop against fakeweb in the
// personal tier (an app's own token may not list a playlist's entries), with a stand-in
// browser (BROWSER) that follows the authorize address and presses a button; fakeweb's wire
// log tells what each request carried, and a watch what the processes the run started saw.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "closed_port.h"
#include "curl_call.h"
#include "json_read.h"
#include "other_user.h"
#include "process_watch.h"
#include "sample_catalogue.h"
#include "sample_results.h"
#include "songhop_install.h"
#include "songhop_pane.h"
#include "tmux_session.h"

namespace {

const std::string road_trip = playlist_link(sample::road_trip);
const std::string seven_of_nine = "\n\t7 of 9 Songs Converted...\n";
const std::string token_granted = "spotify-accounts POST /api/token 200";

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// One songhop install with its stand-in browser and the browser's folder.
struct login_setup {
  songhop_install songhop;
  temp_folder browser_folder;

  environment_list environment(const std::string& browser_mode, const environment_list& more = {}) const {
    environment_list list = {{"SPOTIFY_LOGIN_PORT", "0"},
                             {"BROWSER", LOGIN_BROWSER},
                             {"LOGIN_BROWSER", browser_mode},
                             {"LOGIN_BROWSER_DIR", browser_folder.path()}};
    list.insert(list.end(), more.begin(), more.end());
    return list;
  }
  program_result run(const fakeweb_server& server, const std::vector<std::string>& args,
                     const std::string& browser_mode, const environment_list& more = {},
                     const std::string& input = "") const {
    return songhop.run(server, args, environment(browser_mode, more), input);
  }
  // A fresh start for the next run: no caches, no result files, no browser visit recorded.
  void forget_run() const {
    std::filesystem::remove_all(songhop.beside("sources_songhop"));
    for (const char* name : {"Road Trip_converted.txt", "Road Trip_failed.txt"})
      std::filesystem::remove(songhop.started(name));
    for (const char* name : {"address", "statuses"}) std::filesystem::remove(browser_folder.file(name));
  }
};

std::vector<std::string> login_args() { return {road_trip, "--login", "--client", sample::client_id}; }

// The secrets the runs sent, as fakeweb received them: the code, the verifier, every refresh
// token (in the token requests' bodies) and every access token (in the Web API's headers).
struct secrets__ {
  std::vector<std::string> codes, verifiers, refresh_tokens, access_tokens;
  std::vector<std::string> all() const {
    std::vector<std::string> every;
    for (const auto* list : {&codes, &verifiers, &refresh_tokens, &access_tokens})
      every.insert(every.end(), list->begin(), list->end());
    return every;
  }
};

void collect(const std::string& text, const std::string& marker, std::vector<std::string>& out) {
  for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
    std::size_t start = at + marker.size();
    out.push_back(text.substr(start, text.find('&', start) - start));
  }
}

secrets__ sent_secrets(const fakeweb_server& server) {
  secrets__ s;
  for (const json_value& request : server.wire_log()) {
    std::string body = json_text(json_member(request, "body"));
    collect(body, "&code=", s.codes);
    collect(body, "code_verifier=", s.verifiers);
    collect(body, "refresh_token=", s.refresh_tokens);
    for (const json_value& header : json_member(request, "headers"))
      collect(json_text(header), "Authorization: Bearer ", s.access_tokens);
  }
  return s;
}

// Every file below the folder, as text.
std::vector<std::pair<std::string, std::string>> files_below(const std::string& folder) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.emplace_back(entry.path().string(), file_text(entry.path().string()));
  return files;
}

// The whole story: logged in once with the browser, then two runs that need no browser and
// renew the token from the saved login whenever it expires, each rotated refresh token saved
// at once (also in a run that saves nothing else). No secret ever in an address, on the
// terminal, in the clear in a file, or in the arguments or environment of a process the runs
// started.
TEST(Login, OneBrowserVisitThenRenewalsFromTheSavedLogin) {
  fakeweb_server server({"--personal-tier", "--token-expires-after", "5"});
  ASSERT_TRUE(server.running()) << server.error_output();
  login_setup s;
  process_watch watch;
  std::vector<std::string> outputs;
  std::vector<std::string> saved_logins;
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    std::size_t before = server.log_lines().size();
    // The third run saves nothing of its own, but the renewed login must still be saved: the
    // refresh token it replaces no longer works.
    std::vector<std::string> args = run == 1 ? login_args() : std::vector<std::string>{road_trip};
    if (run == 3) args.push_back("--no-saving-token-client");
    program_result r = s.run(server, args, "approve");
    outputs.push_back(r.output);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(closing_lines(r, seven_of_nine), seven_of_nine) << r.output;
    EXPECT_EQ(file_lines(s.songhop.started("Road Trip_converted.txt")), road_trip_results().converted);
    // Only the first run went to the browser.
    EXPECT_EQ(file_exists(s.browser_folder.file("address")), run == 1);
    EXPECT_EQ(holds(r.output, "Logged in."), run == 1);
    if (run == 1) {
      EXPECT_TRUE(eventually([&] { return file_text(s.browser_folder.file("statuses")) == "200\n"; }, 5000));
    }
    // The token expired during the run and was renewed (the first run's at its start).
    std::vector<std::string> accounts = requests_of(request_log(server, before), "spotify-accounts");
    EXPECT_GE(std::count(accounts.begin(), accounts.end(), token_granted), 2) << ::testing::PrintToString(accounts);
    ASSERT_TRUE(file_exists(s.songhop.beside("spotify_login")));
    EXPECT_EQ(file_mode(s.songhop.beside("spotify_login")), 0600u);
    saved_logins.push_back(file_text(s.songhop.beside("spotify_login")));
    // No client was given or saved beyond the login: the app's own token was never asked for.
    EXPECT_FALSE(file_exists(s.songhop.beside("spotify_client")));
    s.forget_run();
  }
  EXPECT_NE(saved_logins[0], saved_logins[1]);
  EXPECT_NE(saved_logins[1], saved_logins[2]);

  secrets__ secrets = sent_secrets(server);
  EXPECT_EQ(secrets.codes.size(), 1u);
  EXPECT_EQ(secrets.verifiers.size(), 1u);
  ASSERT_GE(secrets.refresh_tokens.size(), 3u);
  // Rotation: each refresh token was sent once.
  EXPECT_EQ(std::set<std::string>(secrets.refresh_tokens.begin(), secrets.refresh_tokens.end()).size(),
            secrets.refresh_tokens.size());
  EXPECT_GE(secrets.access_tokens.size(), 3u);
  std::vector<std::pair<std::string, std::string>> places = files_below(s.songhop.program_folder.path());
  for (const json_value& request : server.wire_log())
    places.emplace_back("an address", json_text(json_member(request, "target")));
  // The only programs the runs start: the browser, and those it starts in turn.
  std::vector<watched_process__> started = watch.seen();
  EXPECT_FALSE(started.empty());
  for (const watched_process__& p : started) {
    places.emplace_back("the browser's arguments (process " + std::to_string(p.pid) + ")", p.arguments);
    places.emplace_back("the browser's environment (process " + std::to_string(p.pid) + ")", p.environment);
  }
  places.emplace_back("the browser's address", file_text(s.browser_folder.file("back")));
  for (std::size_t i = 0; i < outputs.size(); ++i) places.emplace_back("output " + std::to_string(i + 1), outputs[i]);
  for (const std::string& secret : secrets.all()) {
    ASSERT_GE(secret.size(), 20u);
    for (const auto& [place, text] : places) {
      // The code travels in the address the browser is sent back to, as the flow has it.
      bool browser_visit = place == "the browser's address" || place.compare(0, 21, "the browser's argumen") == 0;
      if (browser_visit && secret == secrets.codes[0]) continue;
      EXPECT_FALSE(holds(text, secret)) << place;
    }
  }
}

struct ending_case {
  const char* name;
  const char* browser;  // what the stand-in browser does
  int status;
  const char* ending;   // the run's last message
  const char* pages;    // the statuses of the pages the browser brought the answer to
  std::vector<std::string> server_options = {};  // beside --personal-tier
  const char* last_page = "";                    // a text of the last page the browser got
};

class LoginEnding : public ::testing::TestWithParam<ending_case> {};

// A login that does not complete ends with its message and saves nothing; a request to
// another path of the listener does not count, and the right one still completes it.
TEST_P(LoginEnding, EndsWithItsMessageOrConverts) {
  const ending_case& c = GetParam();
  std::vector<std::string> options = {"--personal-tier"};
  options.insert(options.end(), c.server_options.begin(), c.server_options.end());
  fakeweb_server server(options);
  ASSERT_TRUE(server.running()) << server.error_output();
  login_setup s;
  program_result r = s.run(server, login_args(), c.browser);
  EXPECT_EQ(r.status, c.status) << r.output;
  std::string ending = std::string("\n") + c.ending + "\n";
  EXPECT_EQ(closing_lines(r, ending), ending) << r.output;
  // The browser may note its last page after the run ended.
  EXPECT_TRUE(eventually([&] { return file_text(s.browser_folder.file("statuses")) == c.pages; }, 5000))
      << file_text(s.browser_folder.file("statuses"));
  EXPECT_TRUE(holds(file_text(s.browser_folder.file("page.callback")), c.last_page))
      << file_text(s.browser_folder.file("page.callback"));
  EXPECT_EQ(file_exists(s.songhop.beside("spotify_login")), c.status == 0);
  if (c.status != 0) {
    EXPECT_TRUE(requests_of(request_log(server), "spotify-api").empty());
    EXPECT_FALSE(file_exists(s.songhop.started("Road Trip_converted.txt")));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sample, LoginEnding,
    ::testing::Values(
        ending_case{"Declined", "decline", 1,
                    "\tThe login was not completed in the browser (access_denied): nothing was saved, log in again "
                    "with --login...",
                    "200\n"},
        // An answer with another state is turned away and the login waits on for its own.
        ending_case{"ForgedStateFirst", "forge", 0, "\t7 of 9 Songs Converted...", "400\n200\n"},
        // Spotify asks for a longer wait at the code exchange than a run makes: the browser
        // hears so at once, and the run ends with the wait.
        ending_case{"RateLimitedExchange", "approve", 1,
                    "\tSpotify asks to wait 3600 seconds (about 60 minutes) before its next answer (rate limit), "
                    "try again then...",
                    "503\n", {"--retry-after", "3600", "--fault-at", "spotify-accounts:429:3"},
                    "Spotify asks to wait 3600 seconds"},
        ending_case{"AnotherPathFirst", "wrong_path", 0, "\t7 of 9 Songs Converted...", "404\n200\n"}),
    [](const ::testing::TestParamInfo<ending_case>& info) { return std::string(info.param.name); });

// The user withdrew the app's access: the saved login is refused, the run says to log in
// again and leaves the saved login as it was.
TEST(Login, ARevokedRefreshTokenEndsTheRunAskingToLogInAgain) {
  fakeweb_server server({"--personal-tier", "--revoke-refresh-from", "1"});
  ASSERT_TRUE(server.running()) << server.error_output();
  login_setup s;
  ASSERT_EQ(s.run(server, login_args(), "approve").status, 0);
  s.forget_run();
  std::string saved = file_text(s.songhop.beside("spotify_login"));
  std::size_t before = server.log_lines().size();
  program_result r = s.run(server, {road_trip}, "approve");
  EXPECT_EQ(r.status, 1);
  const std::string ending =
      "\n\tSpotify refused the saved login (Refresh token revoked): the login is no longer valid, log in again with "
      "--login...\n";
  EXPECT_EQ(closing_lines(r, ending), ending) << r.output;
  EXPECT_EQ(file_text(s.songhop.beside("spotify_login")), saved);
  EXPECT_TRUE(requests_of(request_log(server, before), "spotify-api").empty());
  EXPECT_FALSE(file_exists(s.browser_folder.file("address")));
}

// A renewal that gets no answer is a network failure: the saved login stays as it was and
// works in the next run.
TEST(Login, ARenewalWithoutAnswerKeepsTheSavedLogin) {
  fakeweb_server server({"--personal-tier"});
  ASSERT_TRUE(server.running()) << server.error_output();
  login_setup s;
  ASSERT_EQ(s.run(server, login_args(), "approve").status, 0);
  s.forget_run();
  std::string saved = file_text(s.songhop.beside("spotify_login"));
  // The accounts service cannot be reached in the next run.
  closed_port closed;
  ASSERT_NE(closed.port(), 0);
  program_result r = s.run(server, {road_trip}, "approve",
                           {{"SPOTIFY_ACCOUNTS_URL", "http://127.0.0.1:" + std::to_string(closed.port())}});
  EXPECT_EQ(r.status, 1);
  const std::string ending = "\n\tSpotify did not answer the access token request, try again later...\n";
  EXPECT_EQ(closing_lines(r, ending), ending) << r.output;
  EXPECT_EQ(file_text(s.songhop.beside("spotify_login")), saved);
  program_result again = s.run(server, {road_trip}, "approve");
  EXPECT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(closing_lines(again, seven_of_nine), seven_of_nine);
}

// Runs of one install at the same time share the saved login: each renewal uses up the refresh
// token the others hold, and the one saved meanwhile carries them on.
TEST(Login, RunsAtTheSameTimeShareTheSavedLogin) {
  fakeweb_server server({"--personal-tier", "--token-expires-after", "4"});
  ASSERT_TRUE(server.running()) << server.error_output();
  login_setup s;
  ASSERT_EQ(s.run(server, login_args(), "approve").status, 0);
  s.forget_run();
  for (const program_result& r : s.songhop.run_at_once(server, {road_trip}, 3)) {
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(closing_lines(r, seven_of_nine), seven_of_nine) << r.output;
  }
  s.forget_run();
  program_result after = s.run(server, {road_trip}, "approve");
  EXPECT_EQ(after.status, 0) << after.output;
}

// A renewed login that cannot be saved (the saved login may be read but not replaced: the
// install folder lets others make files but not replace this one, root's) is said at once,
// before the songs, and once, though every renewal of the run meets it: the refresh token
// saved before is spent, so the next run will need --login.
TEST(Login, ARenewedLoginThatCannotBeSavedIsSaidAtOnce) {
  if (!running_as_root()) GTEST_SKIP() << "a file another user may read but not replace needs root to make";
  if (!other_user_available()) GTEST_SKIP() << "setpriv cannot change to user " << other_user_id << " here";
  fakeweb_server server({"--personal-tier", "--token-expires-after", "5"});
  ASSERT_TRUE(server.running()) << server.error_output();
  login_setup s;
  for (const temp_folder* folder :
       {&s.songhop.program_folder, &s.songhop.start_folder, &s.songhop.key_folder, &s.browser_folder})
    ASSERT_TRUE(hand_over(folder->path())) << folder->path();
  program_result first = run_unprivileged(s.songhop, server, login_args(), s.environment("approve"));
  ASSERT_EQ(first.status, 0) << first.output;
  s.forget_run();
  const std::string login = s.songhop.beside("spotify_login");
  const std::string saved = file_text(login);
  ASSERT_EQ(::chown(login.c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(login.c_str(), 0644), 0);
  ASSERT_EQ(::chown(s.songhop.program_folder.path().c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(s.songhop.program_folder.path().c_str(), 01777), 0);

  program_result r = run_unprivileged(s.songhop, server, {road_trip}, s.environment("approve"));
  ::chmod(s.songhop.program_folder.path().c_str(), 0700);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(closing_lines(r, seven_of_nine), seven_of_nine) << r.output;
  const std::string said = "\tThe renewed login could not be saved in " + login +
                           ": the one saved there no longer works, the next run will need --login...\n";
  const std::size_t at = r.output.find(said);
  ASSERT_NE(at, std::string::npos) << r.output;
  EXPECT_EQ(r.output.find(said, at + 1), std::string::npos) << "said once";
  EXPECT_LT(at, r.output.find("Processing :")) << r.output;
  std::vector<std::string> accounts = requests_of(request_log(server), "spotify-accounts");
  EXPECT_GE(std::count(accounts.begin(), accounts.end(), token_granted), 3) << "renewed at the start and in the loop";
  EXPECT_EQ(file_text(login), saved);
}

// With no client given or saved, the login asks for the app's Client ID.
TEST(Login, AsksForTheClientIdWhenNoneIsKnown) {
  fakeweb_server server({"--personal-tier"});
  ASSERT_TRUE(server.running()) << server.error_output();
  login_setup s;
  program_result none = s.run(server, {road_trip, "--login"}, "approve", {}, "\n");
  EXPECT_EQ(none.status, 1);
  const std::string needed = "\n\tA Client ID is needed to log in: give it with --client (the ID alone is enough)...\n";
  EXPECT_EQ(output_end(none, needed.size()), needed) << none.output;
  EXPECT_FALSE(file_exists(s.browser_folder.file("address")));

  program_result typed = s.run(server, {road_trip, "--login"}, "approve", {}, std::string(sample::client_id) + "\n");
  EXPECT_TRUE(holds(typed.output, "\tEnter the Client ID of your Spotify app : ")) << typed.output;
  EXPECT_EQ(typed.status, 0) << typed.output;
  EXPECT_EQ(closing_lines(typed, seven_of_nine), seven_of_nine);
}

// Ctrl+C while the run waits for the browser ends it cleanly: killed by the signal as usual,
// nothing saved, the listener gone.
TEST(Login, CtrlCEndsTheWaitCleanly) {
  fakeweb_server server({"--personal-tier"});
  ASSERT_TRUE(server.running()) << server.error_output();
  login_setup s;
  // The pane's shell takes its environment from this process, where tmux starts.
  for (const auto& [name, value] : s.environment("nothing")) setenv(name.c_str(), value.c_str(), 1);
  // An interactive shell, which outlives the Ctrl+C and tells the run's status.
  tmux_session pane(100, 30);
  pane.line(songhop_command(s.songhop, server, 0, shell_quote(road_trip) + " --login --client " + sample::client_id));
  ASSERT_TRUE(eventually([&] { return shows(pane, "Waiting for the login"); })) << joined(pane.screen());
  ASSERT_TRUE(eventually([&] { return !file_lines(s.browser_folder.file("address")).empty(); }));
  std::string address = file_lines(s.browser_folder.file("address"))[0];
  std::size_t port_at = address.find("127.0.0.1%3a") + 12;
  std::string callback = "http://127.0.0.1:" + address.substr(port_at, address.find("%2f", port_at) - port_at) +
                         "/favicon.ico";
  ASSERT_EQ(curl_call(callback).status, 404);  // listening
  pane.keys("C-c");
  ASSERT_TRUE(eventually([&] {
    std::vector<std::string> lines = written_lines(pane);
    return !lines.empty() && lines.back() == "$";
  })) << joined(pane.screen());
  pane.line("echo \"status $?\"");
  EXPECT_TRUE(eventually([&] { return shows(pane, "status 130"); })) << joined(pane.screen());
  EXPECT_EQ(curl_call(callback).status, 0);
  EXPECT_FALSE(file_exists(s.songhop.beside("spotify_login")));
  EXPECT_EQ(pane.format("#{cursor_flag}"), "1");
}

// A login made in a run that saves nothing is used for that run only.
TEST(Login, WithoutSavingTheLoginIsForThisRunOnly) {
  fakeweb_server server({"--personal-tier"});
  ASSERT_TRUE(server.running()) << server.error_output();
  login_setup s;
  std::vector<std::string> args = login_args();
  args.push_back("--no-saving-token-client");
  program_result r = s.run(server, args, "approve");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(closing_lines(r, seven_of_nine), seven_of_nine);
  EXPECT_EQ(folder_names(s.songhop.program_folder.path()), (std::vector<std::string>{"portable", "songhop", "sources_songhop"}));
}

// A client given in the environment is read, and then no longer there for the processes the
// run starts (the browser here): its secret stays in the run.
TEST(Login, AClientFromTheEnvironmentReachesNoProcessTheRunStarts) {
  fakeweb_server server({"--personal-tier"});
  ASSERT_TRUE(server.running()) << server.error_output();
  login_setup s;
  process_watch watch;
  program_result r = s.run(server, {road_trip, "--login"}, "approve", {{"SPOTIFY_CLIENT", sample_client()}});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(closing_lines(r, seven_of_nine), seven_of_nine) << r.output;
  std::vector<watched_process__> started = watch.seen();
  ASSERT_FALSE(started.empty());
  for (const watched_process__& p : started) {
    EXPECT_FALSE(holds(p.arguments, sample::client_secret)) << p.pid;
    EXPECT_FALSE(holds(p.environment, sample::client_secret)) << p.pid;
  }
}

// Spotify accepts any port of the registered loopback address: a taken port gives way to a
// free one, and the run says so.
TEST(Login, ATakenPortFallsBackToAFreeOneAndSaysSo) {
  fakeweb_server server({"--personal-tier"});
  ASSERT_TRUE(server.running()) << server.error_output();
  login_setup s;
  std::string taken = server.base().substr(server.base().rfind(':') + 1);  // fakeweb listens there
  program_result r = s.run(server, login_args(), "approve", {{"SPOTIFY_LOGIN_PORT", taken}});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(holds(r.output, "\tPort " + taken + " is taken: the login listens on port ")) << r.output;
  EXPECT_TRUE(holds(r.output, "(Spotify accepts any port of http://127.0.0.1:" + taken + "/callback)")) << r.output;
  EXPECT_EQ(closing_lines(r, seven_of_nine), seven_of_nine);
}

// The sample catalogue with Road Trip owned by another user.
std::string catalogue_with_road_trip_of_another_user(const temp_folder& folder) {
  json_value catalogue = parse_json(file_text(FAKEWEB_SAMPLE_CATALOGUE));
  for (json_value& playlist : catalogue["spotify"]["playlists"])
    if (json_text(json_member(playlist, "id")) == sample::road_trip) {
      playlist["owner"]["id"] = "another_user";
      playlist["owner"]["display_name"] = "another user";
    }
  std::string path = folder.file("catalogue.json");
  std::ofstream(path) << catalogue;
  return path;
}

// Logged in, the 403 means the playlist is someone else's: logging in again would not help.
TEST(Login, APlaylistOfAnotherUserIsSaidToBeOneTheAccountMayNotRead) {
  temp_folder catalogue_folder;
  fakeweb_server server({"--personal-tier"}, catalogue_with_road_trip_of_another_user(catalogue_folder));
  ASSERT_TRUE(server.running()) << server.error_output();
  login_setup s;
  program_result r = s.run(server, login_args(), "approve");
  EXPECT_EQ(r.status, 1);
  const std::string ending =
      "\n\tSpotify refused to list the songs of this playlist (403 Forbidden): the logged-in account neither owns "
      "nor collaborates on it...\n";
  EXPECT_EQ(closing_lines(r, ending), ending) << r.output;
  EXPECT_FALSE(holds(r.output, "run again with --login"));
}

}  // namespace
