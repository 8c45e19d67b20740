/*
 * Starts one fakeweb server and one temporary folder for the test program and points the
 * environment variables at them, then reads the server's logs for the tests. The log functions use
 * the shared server pointer unchecked, so they may run only between SetUp and TearDown. Clients
 * and tokens are derived from the catalogue's id and secret.
 */
#include "spotify_environment.h"

#include <algorithm>
#include <cstdlib>

#include "encoders.h"
#include "spotify_token.h"
#include "test_catalogue.h"

namespace {

// Deleted in TearDown only (see the header).
fakeweb_server* server = nullptr;
temp_folder* folder = nullptr;

}  // namespace

spotify_environment::spotify_environment(std::vector<std::string> fakeweb_options,
                                         std::vector<std::pair<std::string, std::string>> extra)
    : options_(std::move(fakeweb_options)), extra_(std::move(extra)) {}

void spotify_environment::SetUp() {
  folder = new temp_folder;
  ASSERT_FALSE(folder->path().empty());
  // The final 1 lets setenv replace a value inherited from the shell, here and below.
  setenv("XDG_CONFIG_HOME", folder->file("config").c_str(), 1);
  server = new fakeweb_server(options_, SPOTIFY_TEST_CATALOGUE);
  ASSERT_TRUE(server->running()) << server->error_output();
  for (const auto& [name, value] : server->settings()) setenv(name.c_str(), value.c_str(), 1);
  // Set after the server's own settings, so an extra variable of the same name wins.
  for (const auto& [name, value] : extra_) setenv(name.c_str(), value.c_str(), 1);
}

void spotify_environment::TearDown() {
  delete server;
  server = nullptr;
  delete folder;
  folder = nullptr;
}

std::vector<std::string> spotify_requests() {
  std::vector<std::string> lines;
  for (const std::string& line : server->log_lines())
    if (line.compare(0, 8, "spotify-") == 0) lines.push_back(line);
  return lines;
}

std::vector<std::string> spotify_requests_since(std::size_t before) {
  std::vector<std::string> lines = spotify_requests();
  // The min keeps the end of the range inside the list: with 5 lines, 3 before leaves the last 2,
  // and 9 before leaves none.
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(before, lines.size())));
  return lines;
}

std::vector<json_value> spotify_wire_log() {
  std::vector<json_value> requests;
  for (const json_value& request : server->wire_log())
    if (json_text(json_member(request, "service")).compare(0, 8, "spotify-") == 0)
      requests.push_back(request);
  return requests;
}

std::string plain_client() {
  return std::string(test_catalogue::client_id) + ":" + test_catalogue::client_secret;
}

std::string encoded_client() { return base64_encode(plain_client()); }

std::string client_token() { return get_spy_token(encoded_client()); }
