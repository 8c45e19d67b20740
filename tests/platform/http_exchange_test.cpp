// Requests made by the process itself, over loopback: answers as the server gave them, kept
// connections, what every request is kept from (other schemes, redirects it did not ask
// for, a configuration file, values that would break the request), and servers that never
// answer, crawl, send without end or reset a kept connection mid-answer.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "curl_call.h"
#include "fakeweb_server.h"
#include "file_checks.h"
#include "os_http.h"
#include "rough_server.h"
#include "sample_catalogue.h"
#include "temp_folder.h"

namespace {

http_request__ get(const std::string& address) {
  http_request__ request;
  request.address = address;
  return request;
}

std::vector<std::string> targets(const fakeweb_server& server) {
  std::vector<std::string> out;
  for (const json_value& request : server.wire_log())
    out.push_back(json_text(json_member(request, "target")));
  return out;
}

TEST(http_exchange, answers_come_as_the_server_gave_them) {
  fakeweb_server server({"--spotify-429-at", "1", "--retry-after", "7"});
  ASSERT_TRUE(server.running()) << server.error_output();

  http_answer__ track = http_exchange(get(server.base() + "/deezer-api/track/isrc:" + sample::midnight_harbour_first_isrc));
  EXPECT_TRUE(track.arrived);
  EXPECT_EQ(track.status, 200);
  EXPECT_NE(track.body.find("\"isrc\":\"GBLNT1900001\""), std::string::npos) << track.body;
  EXPECT_EQ(track.retry_after, "");

  http_answer__ busy = http_exchange(get(server.base() + "/spotify-api/v1/albums/" + sample::midnight_harbour));
  EXPECT_TRUE(busy.arrived);
  EXPECT_EQ(busy.status, 429);
  EXPECT_EQ(busy.retry_after, "7");

  http_answer__ missing = http_exchange(get(server.base() + "/deezer-api/no/such/path"));
  EXPECT_TRUE(missing.arrived);
  EXPECT_EQ(missing.status, 404);

  http_request__ token = get(server.base() + "/spotify-accounts/api/token");
  token.method = "POST";
  token.headers = {"Authorization: Basic " + basic_credentials(sample::client_id, sample::client_secret)};
  token.body = "grant_type=client_credentials";
  http_answer__ granted = http_exchange(token);
  EXPECT_EQ(granted.status, 200);
  EXPECT_NE(granted.body.find("\"access_token\""), std::string::npos) << granted.body;
  json_value sent = server.wire_log().back();
  EXPECT_EQ(json_text(json_member(sent, "method")), "POST");
  EXPECT_EQ(json_text(json_member(sent, "body")), "grant_type=client_credentials");

  // A body to a file: the answer carries none.
  temp_folder folder;
  http_request__ cover = get(server.base() + "/deezer-api/album/302460");
  cover.body_file = folder.file("album.json");
  http_answer__ saved = http_exchange(cover);
  EXPECT_TRUE(saved.arrived);
  EXPECT_EQ(saved.body, "");
  EXPECT_NE(file_text(folder.file("album.json")).find("\"id\":302460"), std::string::npos);
}

// One service's requests, one after another, share one connection.
TEST(http_exchange, requests_to_a_service_keep_their_connection) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(http_exchange(get(server.base() + "/deezer-api/album/302460")).status, 200);
  std::set<int> ports;
  for (const json_value& request : server.wire_log())
    ports.insert(json_int(json_member(request, "client_port")));
  EXPECT_EQ(ports.size(), 1u);
}

// A few redirects, one to a local file; only asked-for redirects are followed, at most 5,
// and only to HTTP or HTTPS.
class redirecting_server {
 public:
  redirecting_server() {
    server_.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      int left = std::atoi(req.matches[1].str().c_str());
      if (left == 0) return res.set_content("arrived", "text/plain");
      res.set_redirect("/hop/" + std::to_string(left - 1));
    });
    server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/hostname");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~redirecting_server() {
    server_.stop();
    thread_.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

TEST(http_exchange, redirects_only_when_asked_at_most_five_and_only_to_the_web) {
  redirecting_server server;
  struct redirect_case {
    const char* path;
    bool follow;
    bool arrived;
    int status;
  };
  const redirect_case cases[] = {
      {"/hop/1", false, true, 302},  // not asked: the redirect is the answer
      {"/hop/5", true, true, 200},
      {"/hop/6", true, false, 0},  // a sixth is too many
      {"/to-file", true, false, 0},
  };
  for (const redirect_case& c : cases) {
    SCOPED_TRACE(c.path);
    http_request__ request = get(server.base() + c.path);
    request.follow_redirects = c.follow;
    http_answer__ answer = http_exchange(request);
    EXPECT_EQ(answer.arrived, c.arrived);
    EXPECT_EQ(answer.status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(answer.body, "arrived");
    }
  }
}

TEST(http_exchange, asks_for_what_it_is_given_and_nothing_else) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  temp_folder home;
  std::ofstream(home.file(".curlrc")) << "url = \"" << server.base() << "/deezer-api/track/curlrc\"\n";
  ::setenv("CURL_HOME", home.path().c_str(), 1);
  ::setenv("HOME", home.path().c_str(), 1);
  // No configuration file read; brackets and braces sent as they stand, never expanded.
  for (const char* tail : {"/deezer-api/track/1", "/deezer-api/track/[1-3]", "/deezer-api/track/{1,2}"})
    EXPECT_TRUE(http_exchange(get(server.base() + tail)).arrived) << tail;
  EXPECT_EQ(targets(server), (std::vector<std::string>{"/deezer-api/track/1", "/deezer-api/track/[1-3]",
                                                       "/deezer-api/track/{1,2}"}));

  // Nothing goes out for another scheme or a request that a value would break.
  temp_folder folder;
  std::ofstream(folder.file("local")) << "a local file";
  std::vector<http_request__> refused;
  for (const std::string& address :
       {"file://" + folder.file("local"), std::string("dict://127.0.0.1:1/x"), std::string("ftp://127.0.0.1:1/x"),
        std::string("-o/tmp/tunebridge-owned"), std::string("http://"), std::string("http:///x"),
        server.base() + "/deezer-api/a b", server.base() + "/deezer-api/a\r\nX-Injected: 1",
        server.base() + std::string("/deezer-api/a\0b", 15), server.base() + "/deezer-api/\x1b[2J"})
    refused.push_back(get(address));
  http_request__ header = get(server.base() + "/deezer-api/track/1");
  header.headers = {"Authorization: Bearer tok\r\nX-Injected: 1"};
  refused.push_back(header);
  http_request__ method = get(server.base() + "/deezer-api/track/1");
  method.method = "DELETE";
  refused.push_back(method);
  for (const http_request__& request : refused) {
    SCOPED_TRACE(request.address);
    EXPECT_FALSE(http_sendable(request));
    http_answer__ answer = http_exchange(request);
    EXPECT_FALSE(answer.arrived);
    EXPECT_EQ(answer.body, "");
  }
  EXPECT_EQ(targets(server).size(), 3u);
}

struct bound_case {
  const char* name;
  rough_mode mode;
  int time_limit_ms;
  int slow_limit_s;
  std::size_t size_limit;
};

class http_exchange_bounds : public ::testing::TestWithParam<bound_case> {};

// Each server would go on for hours; the request ends within its bounds, as one without an
// answer, and nothing of the body is kept.
TEST_P(http_exchange_bounds, end_a_request_to_a_server_that_will_not_answer_properly) {
  const bound_case& c = GetParam();
  rough_server server(c.mode);
  ASSERT_FALSE(server.base().empty());
  http_request__ request = get(server.base() + "/x");
  request.time_limit_ms = c.time_limit_ms;
  request.slow_limit_s = c.slow_limit_s;
  request.size_limit = c.size_limit;
  auto start = std::chrono::steady_clock::now();
  http_answer__ answer = http_exchange(request);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(answer.arrived);
  EXPECT_EQ(answer.status, 0);
  EXPECT_EQ(answer.body, "");
  EXPECT_LT(took, std::chrono::seconds(20));
  EXPECT_EQ(server.requests(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    rough, http_exchange_bounds,
    ::testing::Values(bound_case{"silent_past_the_slow_bound", rough_mode::silent, 60000, 1, 1 << 20},
                      bound_case{"silent_past_the_time_limit", rough_mode::silent, 1500, 0, 1 << 20},
                      bound_case{"trickling", rough_mode::trickle, 60000, 2, 1 << 20},
                      bound_case{"endless", rough_mode::endless, 60000, 15, 1 << 20}),
    [](const ::testing::TestParamInfo<bound_case>& info) { return std::string(info.param.name); });

// The kept connection is reset halfway through the second answer: that request got no
// answer, and the next one goes out on a fresh connection and gets its answer whole.
TEST(http_exchange, a_kept_connection_reset_mid_answer_is_not_used_again) {
  const std::string body = "{\"id\":302460,\"title\":\"Midnight Harbour\",\"tracklist\":\"somewhere\"}";
  rough_server server(rough_mode::reset_kept, body);
  ASSERT_FALSE(server.base().empty());
  http_answer__ first = http_exchange(get(server.base() + "/album/1"));
  http_answer__ second = http_exchange(get(server.base() + "/album/2"));
  http_answer__ third = http_exchange(get(server.base() + "/album/3"));
  EXPECT_EQ(first.body, body);
  EXPECT_FALSE(second.arrived);
  EXPECT_EQ(second.body, "");
  EXPECT_TRUE(third.arrived);
  EXPECT_EQ(third.body, body);
  EXPECT_EQ(server.requests(), 3);
  EXPECT_EQ(server.connections(), 2);
}

}  // namespace
