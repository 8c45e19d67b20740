// What every request's curl run is kept from, through the real curl against fakeweb: a
// user's .curlrc, "[]{}" expansion of an address, and protocols other than HTTPS and HTTP.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fakeweb_server.h"
#include "temp_folder.h"
#include "web_request.h"

namespace {

std::vector<std::string> targets_logged(const fakeweb_server& server) {
  std::vector<std::string> targets;
  for (const std::string& line : server.log_lines()) targets.push_back(line.substr(0, line.rfind(' ')));
  return targets;
}

TEST(curl_safety, a_users_curlrc_is_not_read) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  temp_folder home;
  // A .curlrc that adds a request of its own and changes what the answer looks like.
  std::ofstream(home.file(".curlrc")) << "url = \"" << server.base() << "/deezer-api/track/curlrc\"\n"
                                      << "write-out = \"curlrc was read\"\n";
  ::setenv("CURL_HOME", home.path().c_str(), 1);
  int status = -1;
  std::string address = server.base() + "/deezer-api/track/1";
  std::string answer = curl_request("\"" + address + "\"", {address}, &status);
  ::unsetenv("CURL_HOME");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(answer.find("curlrc was read"), std::string::npos) << answer;
  EXPECT_EQ(targets_logged(server), std::vector<std::string>{"deezer-api GET /track/1"});
}

TEST(curl_safety, brackets_and_braces_in_an_address_are_not_expanded) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  for (const char* tail : {"/deezer-api/track/[1-3]", "/deezer-api/track/{1,2}"}) {
    int status = -1;
    std::string address = server.base() + tail;
    curl_request("\"" + address + "\"", {address}, &status);
  }
  for (const std::string& target : targets_logged(server)) {
    EXPECT_NE(target, "deezer-api GET /track/1");
    EXPECT_NE(target, "deezer-api GET /track/2");
  }
  EXPECT_LE(server.log_lines().size(), 2u);
}

TEST(curl_safety, only_https_and_http_are_spoken) {
  temp_folder folder;
  std::ofstream(folder.file("local")) << "a local file";
  for (const std::string& address :
       std::vector<std::string>{"file://" + folder.file("local"), "dict://127.0.0.1:1/x", "ftp://127.0.0.1:1/x"}) {
    SCOPED_TRACE(address);
    int status = 0;
    EXPECT_EQ(curl_request("\"" + address + "\"", {address}, &status), "");
    EXPECT_NE(status, 0);
  }
}

}  // namespace
