// Requests through WinHTTP, over loopback: answers as the server gave them (also fakeweb's,
// which runs beside wine on the same loopback), kept connections, redirects only when asked
// and only to the web, nothing sent that a value would break, and servers that never answer,
// crawl, send without end or reset a kept connection mid-answer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "loopback_server.h"
#include "os_http.h"
#include "sample_catalogue.h"
#include "test_paths.h"

namespace {

http_request__ get(const std::string& address) {
  http_request__ request;
  request.address = address;
  return request;
}

planned_answer__ answer(int status, const std::string& body, std::vector<std::string> headers = {}) {
  planned_answer__ plan;
  plan.status = status;
  plan.body = body;
  plan.headers = std::move(headers);
  return plan;
}

planned_answer__ services(const served_request__& r) {
  if (r.target == "/album/302460") return answer(200, "{\"id\":302460,\"title\":\"Midnight Harbour\"}");
  if (r.target == "/busy") return answer(429, "{\"error\":\"busy\"}", {"Retry-After: 7"});
  if (r.target == "/api/token") return answer(200, "{\"access_token\":\"granted\"}");
  return answer(404, "{\"error\":\"no such path\"}");
}

TEST(http_win32, answers_come_as_the_server_gave_them) {
  loopback_server server(services);
  ASSERT_FALSE(server.base().empty());
  http_answer__ album = http_exchange(get(server.base() + "/album/302460"));
  EXPECT_TRUE(album.arrived);
  EXPECT_EQ(album.status, 200);
  EXPECT_EQ(album.body, "{\"id\":302460,\"title\":\"Midnight Harbour\"}");
  EXPECT_EQ(album.retry_after, "");

  http_answer__ busy = http_exchange(get(server.base() + "/busy"));
  EXPECT_TRUE(busy.arrived);
  EXPECT_EQ(busy.status, 429);
  EXPECT_EQ(busy.retry_after, "7");
  EXPECT_EQ(http_exchange(get(server.base() + "/no/such")).status, 404);

  http_request__ token = get(server.base() + "/api/token");
  token.method = "POST";
  token.headers = {"Authorization: Basic Y2xpZW50OnNlY3JldA=="};
  token.body = "grant_type=client_credentials";
  EXPECT_EQ(http_exchange(token).body, "{\"access_token\":\"granted\"}");
  served_request__ sent = server.requests().back();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.body, "grant_type=client_credentials");
  EXPECT_EQ(sent.header("Authorization"), "Basic Y2xpZW50OnNlY3JldA==");
  EXPECT_EQ(sent.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(sent.header("Accept"), "*/*");
  EXPECT_EQ(sent.header("User-Agent").compare(0, 5, "curl/"), 0);

  // A body to a file (its name in any script): the answer carries none.
  scratch_folder folder;
  http_request__ to_file = get(server.base() + "/album/302460");
  to_file.body_file = folder.file("album \xE6\x97\xA5.json");
  http_answer__ saved = http_exchange(to_file);
  EXPECT_TRUE(saved.arrived);
  EXPECT_EQ(saved.body, "");
  EXPECT_EQ(read_whole_file(to_file.body_file), album.body);
}

TEST(http_win32, requests_to_a_service_keep_their_connection) {
  loopback_server server(services);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(http_exchange(get(server.base() + "/album/302460")).status, 200);
  std::set<int> ports;
  for (const served_request__& r : server.requests()) ports.insert(r.client_port);
  EXPECT_EQ(ports.size(), 1u);
  EXPECT_EQ(server.connections(), 1);
}

planned_answer__ redirects(const served_request__& r) {
  if (r.target.compare(0, 5, "/hop/") == 0) {
    int left = std::atoi(r.target.c_str() + 5);
    if (left == 0) return answer(200, "arrived " + r.method + " " + r.body);
    return answer(302, "moved", {"Location: /hop/" + std::to_string(left - 1)});
  }
  if (r.target == "/relative/start") return answer(302, "", {"Location: ../hop/0"});
  if (r.target == "/see-other") return answer(303, "", {"Location: /hop/0"});
  if (r.target == "/keep-method") return answer(307, "", {"Location: /hop/0"});
  if (r.target == "/to-file") return answer(302, "", {"Location: file:///etc/hostname"});
  if (r.target == "/to-ftp") return answer(302, "", {"Location: ftp://127.0.0.1:21/x"});
  return answer(404, "");
}

TEST(http_win32, redirects_only_when_asked_at_most_five_and_only_to_the_web) {
  loopback_server server(redirects);
  struct redirect_case {
    const char* path;
    const char* method;
    bool follow;
    bool arrived;
    int status;
    const char* body;
  };
  const redirect_case cases[] = {
      {"/hop/1", "GET", false, true, 302, "moved"},  // not asked: the redirect is the answer
      {"/hop/5", "GET", true, true, 200, "arrived GET "},
      {"/hop/6", "GET", true, false, 0, ""},  // a sixth is too many
      {"/relative/start", "GET", true, true, 200, "arrived GET "},
      {"/see-other", "POST", true, true, 200, "arrived GET "},  // 303: the form is not sent again
      {"/keep-method", "POST", true, true, 200, "arrived POST a=1"},
      {"/to-file", "GET", true, false, 0, ""},
      {"/to-ftp", "GET", true, false, 0, ""},
  };
  for (const redirect_case& c : cases) {
    SCOPED_TRACE(c.path);
    http_request__ request = get(server.base() + c.path);
    request.method = c.method;
    if (request.method == "POST") request.body = "a=1";
    request.follow_redirects = c.follow;
    http_answer__ answer = http_exchange(request);
    EXPECT_EQ(answer.arrived, c.arrived);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.body, c.body);
  }
}

// Credentials are for the server they were given for: a redirect to another one drops them.
TEST(http_win32, a_redirect_elsewhere_carries_no_credentials) {
  loopback_server target([](const served_request__& r) { return answer(200, "auth=" + r.header("Authorization")); });
  loopback_server first([&](const served_request__&) {
    return answer(302, "", {"Location: " + target.base() + "/landing"});
  });
  http_request__ request = get(first.base() + "/start");
  request.headers = {"Authorization: Bearer s3cret"};
  request.follow_redirects = true;
  http_answer__ landed = http_exchange(request);
  EXPECT_TRUE(landed.arrived);
  EXPECT_EQ(landed.body, "auth=");
}

TEST(http_win32, nothing_goes_out_that_a_value_would_break) {
  loopback_server server(services);
  // Brackets and braces go as they stand.
  for (const char* tail : {"/track/[1-3]", "/track/{1,2}"}) EXPECT_TRUE(http_exchange(get(server.base() + tail)).arrived);
  std::vector<http_request__> refused;
  for (const std::string& address :
       {std::string("file:///C:/windows/win.ini"), std::string("ftp://127.0.0.1:1/x"), std::string("-o c:\\owned"),
        std::string("http://"), std::string("http:///x"), server.base() + "/a b", server.base() + "/a\r\nX-Injected: 1",
        server.base() + std::string("/a\0b", 4), server.base() + "/\x1b[2J"})
    refused.push_back(get(address));
  http_request__ header = get(server.base() + "/track/1");
  header.headers = {"Authorization: Bearer tok\r\nX-Injected: 1"};
  refused.push_back(header);
  http_request__ method = get(server.base() + "/track/1");
  method.method = "DELETE";
  refused.push_back(method);
  for (const http_request__& request : refused) {
    SCOPED_TRACE(request.address);
    http_answer__ answer = http_exchange(request);
    EXPECT_FALSE(answer.arrived);
    EXPECT_EQ(answer.body, "");
  }
  std::vector<std::string> targets;
  for (const served_request__& r : server.requests()) targets.push_back(r.target);
  EXPECT_EQ(targets, (std::vector<std::string>{"/track/[1-3]", "/track/{1,2}"}));
}

struct bound_case {
  const char* name;
  answer_way way;
  int time_limit_ms;
  int slow_limit_s;
  std::size_t size_limit;
};

class http_win32_bounds : public ::testing::TestWithParam<bound_case> {};

// Each server would go on for hours; the request ends within its bounds, as one without an
// answer, and nothing of the body is kept.
TEST_P(http_win32_bounds, end_a_request_to_a_server_that_will_not_answer_properly) {
  const bound_case& c = GetParam();
  loopback_server server([&](const served_request__&) {
    planned_answer__ plan;
    plan.way = c.way;
    return plan;
  });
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
  EXPECT_EQ(server.requests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    rough, http_win32_bounds,
    ::testing::Values(bound_case{"silent_past_the_slow_bound", answer_way::silent, 60000, 1, 1 << 20},
                      bound_case{"silent_past_the_time_limit", answer_way::silent, 1500, 0, 1 << 20},
                      bound_case{"trickling", answer_way::trickle, 60000, 2, 1 << 20},
                      bound_case{"endless", answer_way::endless, 60000, 15, 1 << 20}),
    [](const ::testing::TestParamInfo<bound_case>& info) { return std::string(info.param.name); });

// The kept connection is reset halfway through the second answer: that request got no
// answer, and the next one goes out on a fresh connection and gets its answer whole.
TEST(http_win32, a_kept_connection_reset_mid_answer_is_not_used_again) {
  const std::string body = "{\"id\":302460,\"title\":\"Midnight Harbour\",\"tracklist\":\"somewhere\"}";
  loopback_server server([&](const served_request__& r) {
    planned_answer__ plan = answer(200, body);
    if (r.on_connection == 2) plan.way = answer_way::cut;
    return plan;
  });
  http_answer__ first = http_exchange(get(server.base() + "/album/1"));
  http_answer__ second = http_exchange(get(server.base() + "/album/2"));
  http_answer__ third = http_exchange(get(server.base() + "/album/3"));
  EXPECT_EQ(first.body, body);
  EXPECT_FALSE(second.arrived);
  EXPECT_EQ(second.body, "");
  EXPECT_TRUE(third.arrived);
  EXPECT_EQ(third.body, body);
  EXPECT_EQ(server.requests().size(), 3u);
  EXPECT_EQ(server.connections(), 2);
}

// fakeweb, the stand-in for the services, runs on Linux beside wine (scripts/test-windows
// starts it and names it in TUNEBRIDGE_FAKEWEB): the services' answers come whole, and a
// token request in the form the accounts service wants is granted.
TEST(http_win32, fakeweb_answers_across_the_loopback) {
  const char* base = std::getenv("TUNEBRIDGE_FAKEWEB");
  ASSERT_TRUE(base && *base) << "run through scripts/test-windows, which starts fakeweb";
  http_answer__ track =
      http_exchange(get(std::string(base) + "/deezer-api/track/isrc:" + sample::midnight_harbour_first_isrc));
  EXPECT_EQ(track.status, 200);
  EXPECT_NE(track.body.find("\"isrc\":\"GBLNT1900001\""), std::string::npos) << track.body;

  http_request__ token = get(std::string(base) + "/spotify-accounts/api/token");
  token.method = "POST";
  // Base64 of the sample client's "ID:SECRET".
  token.headers = {"Authorization: Basic MGY0ZTVhN2M5YjJkNGUxZmEzYzZiOGQwZTJmNDEzNTc6N2QxYzNiNWE5ZThmNGQyYzZiMGExZTNm"
                   "NWQ3YzliMmE="};
  token.body = "grant_type=client_credentials";
  http_answer__ granted = http_exchange(token);
  EXPECT_EQ(granted.status, 200);
  EXPECT_NE(granted.body.find("\"access_token\""), std::string::npos) << granted.body;
}

}  // namespace
