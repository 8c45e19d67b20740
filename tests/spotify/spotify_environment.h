// One fakeweb for a whole test program, serving tests/spotify/catalogue.json. The settings
// are read once per process, so they must point at the server before anything calls
// settings(): each test program registers its environment at namespace scope, with the
// server options its tests are about. The program also gets a configuration folder of its
// own, so the sealing key of the credential files is made there and not in the user's.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fakeweb_server.h"

class spotify_environment : public ::testing::Environment {
 public:
  // extra: further environment variables, set before the first settings().
  explicit spotify_environment(std::vector<std::string> fakeweb_options,
                               std::vector<std::pair<std::string, std::string>> extra = {});
  void SetUp() override;
  // Stops the server. A death test's child exits without calling it, and the destructor
  // leaves the server alone, so a child never stops the parent's server.
  void TearDown() override;

 private:
  std::vector<std::string> options_;
  std::vector<std::pair<std::string, std::string>> extra_;
};

// The Spotify requests logged so far, "SERVICE METHOD TARGET STATUS", Deezer left out.
std::vector<std::string> spotify_requests();
// The lines logged after the first `before` ones.
std::vector<std::string> spotify_requests_since(std::size_t before);
// What travelled in those requests (fakeweb_server::wire_log).
std::vector<json_value> spotify_wire_log();
// A fresh token for the catalogue's client.
std::string client_token();
// The client as "ID:SECRET" and its Base64 form.
std::string plain_client();
std::string encoded_client();
