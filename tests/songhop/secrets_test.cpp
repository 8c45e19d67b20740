// Secrets and what is saved of them: --token and --client gone from the process's arguments
// while it runs, also given as --flag=value, no process started for a request, the secrets in
// their headers only, the same values taken from the environment (and never saved), a
// sealing key open to other users replaced (and said), saved lines that do not unseal taken
// as nothing saved; and an unknown flag, or one without its value, named before anything
// happens.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <string>
#include <vector>

#include "encoders.h"
#include "os_process.h"
#include "process_watch.h"
#include "sample_catalogue.h"
#include "songhop_install.h"
#include "tmux_session.h"

namespace {

const std::string road_trip = playlist_link(sample::road_trip);
const std::string seven_of_nine = "\n\t7 of 9 Songs Converted...\n";
const std::string no_token = "\n\tUnable to retrieve access token, ERROR with Client ID/Secret...\n";

// The process list shows every user a process's arguments: once read, the token and the
// client are no longer among them, for the whole run, also when given as --flag=value.
TEST(Secrets, ArgumentsHoldNoSecretWhileTheRunGoesOn) {
  fakeweb_server server({"--latency", "100"});
  ASSERT_TRUE(server.running()) << server.error_output();
  for (bool joined_values : {false, true}) {
    SCOPED_TRACE(joined_values ? "--flag=value" : "--flag value");
    songhop_install songhop;
    std::string token = user_token(server);
    std::size_t before = server.log_lines().size();
    for (const auto& [name, value] : songhop.environment(server)) setenv(name.c_str(), value.c_str(), 1);
    std::vector<std::string> argv = {songhop.exe(), road_trip, "--token", token, "--client", sample_client(),
                                     "--no-saving-token-client"};
    if (joined_values)
      argv = {songhop.exe(), road_trip, "--token=" + token, "--client=" + sample_client(), "--no-saving-token-client"};
    int pid = platform_start_detached(argv, songhop.start_folder.path(), false);
    ASSERT_GT(pid, 0);
    // The first request comes after the arguments were read.
    ASSERT_TRUE(eventually([&] { return server.log_lines().size() > before; }));
    std::string arguments = read_file("/proc/" + std::to_string(pid) + "/cmdline");
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(arguments.find(token), std::string::npos);
    EXPECT_EQ(arguments.find(sample::client_secret), std::string::npos);
    EXPECT_EQ(arguments.find(sample::client_id), std::string::npos);
    EXPECT_NE(arguments.find(road_trip), std::string::npos) << arguments;
    EXPECT_NE(arguments.find("--token"), std::string::npos);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(file_lines(songhop.started("Road Trip_converted.txt")).size(), 7u);
  }
}

// The run makes its requests itself: no process is started for them, so no other program
// ever holds the client or the token. The server sees the client in the token request's
// Basic header and the token in the Web API's Bearer headers, and neither anywhere else.
TEST(Secrets, RequestsStartNoProcessAndCarrySecretsInTheirHeadersOnly) {
  fakeweb_server server({"--latency", "20"});
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  process_watch watch;
  program_result r = songhop.run(server, {road_trip, "--no-saving-token-client"}, {{"SPOTIFY_CLIENT", sample_client()}});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(closing_lines(r, seven_of_nine), seven_of_nine) << r.output;
  std::vector<watched_process__> started = watch.seen();
  EXPECT_TRUE(started.empty()) << started.size() << " processes, the first: " << started.front().arguments;

  const std::string basic = "Authorization: Basic " + base64_encode(sample_client());
  std::string token;
  std::vector<std::string> elsewhere;  // every other header, address and body
  int basics = 0;
  for (const json_value& request : server.wire_log()) {
    elsewhere.push_back(json_text(json_member(request, "target")));
    elsewhere.push_back(json_text(json_member(request, "body")));
    for (const json_value& value : json_member(request, "headers")) {
      const std::string header = json_text(value);
      if (header == basic) {
        ++basics;
      } else if (header.compare(0, 22, "Authorization: Bearer ") == 0) {
        if (token.empty()) token = header.substr(22);
        EXPECT_EQ(header.substr(22), token);
      } else {
        elsewhere.push_back(header);
      }
    }
  }
  EXPECT_EQ(basics, 1);
  ASSERT_FALSE(token.empty());
  for (const std::string& secret : {token, std::string(sample::client_secret), base64_encode(sample_client())})
    for (const std::string& place : elsewhere) EXPECT_EQ(place.find(secret), std::string::npos) << place;
}

struct environment_case {
  const char* name;
  bool token_in_environment;
  const char* client_in_environment;  // "sample", "wrong" or ""
  bool client_flag;
  std::vector<std::string> saved;  // the credential files the run leaves
};

class SecretsFromTheEnvironment : public ::testing::TestWithParam<environment_case> {};

// SPOTIFY_TOKEN and SPOTIFY_CLIENT stand in for the flags; a flag wins. What the user keeps
// in the environment stays out of files: neither it nor a token made from it is saved.
TEST_P(SecretsFromTheEnvironment, AreTakenWhereNoFlagGivesThemAndNeverSaved) {
  const environment_case& c = GetParam();
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  std::string client = c.client_in_environment == std::string("sample") ? sample_client()
                       : c.client_in_environment == std::string("wrong") ? std::string("wrong:client")
                                                                          : std::string();
  environment_list environment = {{"SPOTIFY_TOKEN", c.token_in_environment ? user_token(server) : ""},
                                  {"SPOTIFY_CLIENT", client}};
  std::vector<std::string> args = {road_trip};
  if (c.client_flag) args.insert(args.end(), {"--client", sample_client()});
  program_result r = songhop.run(server, args, environment);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(closing_lines(r, seven_of_nine), seven_of_nine) << r.output;
  std::vector<std::string> saved;
  for (const char* file : {"spotify_client", "spotify_token"})
    if (file_exists(songhop.beside(file))) saved.push_back(file);
  EXPECT_EQ(saved, c.saved);
}

INSTANTIATE_TEST_SUITE_P(
    Sample, SecretsFromTheEnvironment,
    ::testing::Values(environment_case{"TokenOnly", true, "", false, {}},
                      environment_case{"ClientOnly", false, "sample", false, {}},
                      environment_case{"TokenAndClientFlag", true, "", true, {"spotify_client"}},
                      environment_case{"FlagWinsOverTheEnvironment", false, "wrong", true,
                                       {"spotify_client", "spotify_token"}}),
                         [](const ::testing::TestParamInfo<environment_case>& info) {
                           return std::string(info.param.name);
                         });

// The key that seals the saved token and client was left readable by others: it is not
// used; a new one takes its place and the run says so, and what was sealed under the old
// key is nothing saved.
TEST(Secrets, AKeyOpenToOtherUsersIsReplacedAndTheRunSaysSo) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  ASSERT_EQ(songhop.run(server, {road_trip, "--client", sample_client()}).status, 0);
  const std::string key = songhop.key_folder.file("tunebridge/protect.key");
  std::string old_key = read_file(key);
  ASSERT_EQ(::chmod(key.c_str(), 0644), 0);

  std::size_t before = server.log_lines().size();
  program_result r = songhop.run(server, {road_trip});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("\tThe key that seals saved tokens and clients (" + key +
                          ") could be read or changed by other users: a new key replaces it, so a token or "
                          "client saved before must be given again...\n"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(closing_lines(r, no_token), no_token) << r.output;
  EXPECT_EQ(request_log(server, before), std::vector<std::string>{"spotify-accounts POST /api/token 400"});
  EXPECT_EQ(file_mode(key), 0600u);
  EXPECT_NE(read_file(key), old_key);

  // Said once: the new key is the user's alone.
  r = songhop.run(server, {road_trip, "--client", sample_client()});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("other users"), std::string::npos) << r.output;
}

// Lines that do not unseal (here left in the clear, as a hand-edited or foreign file holds
// them) are never sent as a token or a client: nothing is saved.
TEST(Secrets, SavedLinesThatDoNotUnsealAreNothingSaved) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  std::ofstream(songhop.beside("spotify_token")) << user_token(server);
  std::ofstream(songhop.beside("spotify_client")) << sample_client();
  std::size_t before = server.log_lines().size();
  program_result r = songhop.run(server, {road_trip});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(closing_lines(r, no_token), no_token) << r.output;
  EXPECT_EQ(request_log(server, before), std::vector<std::string>{"spotify-accounts POST /api/token 400"});
}

// A flag the program does not know, or one without its value, is named, and nothing else
// happens: no request, no file.
TEST(Secrets, AnUnknownFlagOrOneWithoutItsValueIsNamedBeforeAnythingHappens) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  struct flag_case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string unknown = "\n\tUnknown flag ";
  const std::string no_value = "\n\tThe flag ";
  const flag_case cases[] = {
      {{road_trip, "--client", sample_client(), "--tokn", "T"}, unknown + "--tokn, see songhop --help...\n"},
      {{road_trip, "--out-file", "x.txt", "stray"}, unknown + "stray, see songhop --help...\n"},
      {{road_trip, "--client", sample_client(), "--no-saving-token"},
       unknown + "--no-saving-token, see songhop --help...\n"},
      {{road_trip, "--no-saving-token-client=yes"}, unknown + "--no-saving-token-client=yes, see songhop --help...\n"},
      {{road_trip, "--client", sample_client(), "--out-file"}, no_value + "--out-file needs a value, see songhop --help...\n"},
      {{road_trip, "--client="}, no_value + "--client needs a value, see songhop --help...\n"},
      {{road_trip, "--report-file", ""}, no_value + "--report-file needs a value, see songhop --help...\n"},
  };
  for (const flag_case& c : cases) {
    SCOPED_TRACE(c.message);
    songhop_install songhop;
    program_result r = songhop.run(server, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, c.message);
    EXPECT_EQ(folder_names(songhop.program_folder.path()), (std::vector<std::string>{"portable", "songhop"}));
    EXPECT_TRUE(folder_names(songhop.start_folder.path()).empty());
  }
  EXPECT_TRUE(server.log_lines().empty());
}

}  // namespace
