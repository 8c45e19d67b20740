// The behaviour knobs: token expiry, Spotify's 429 answers, Deezer's quota, latency and
// delays per service, the personal tier, the entries' track alias and the request logs. The JioSaavn services' knobs
// are tested with their services.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "curl_call.h"
#include "fakeweb_server.h"
#include "sample_catalogue.h"

namespace {

// Each test starts its own fakeweb_server with the command-line options it examines, sends
// requests with curl and checks the statuses, headers, JSON bodies, timings or logs. Since no
// server is shared, request counts, tokens and log lines begin anew in every test, so the tests
// can run in any order. A test that calls the Spotify API takes its token from fetch_token first,
// and that request goes to the accounts service, so it does not use up the API's request numbers.
// The helper here builds a small playlist request that many of the tests repeat.
std::string playlist_name_path(const char* id) {
  return std::string("/spotify-api/v1/playlists/") + id + "?fields=name";
}

TEST(Knobs, TokenExpiresAfterItsRequestsAndAFreshOneWorks) {
  // The allowance of 2 belongs to the token: its first two requests pass and the third gets 401.
  fakeweb_server server({"--token-expires-after", "2"});
  ASSERT_TRUE(server.running()) << server.error_output();
  std::string token = fetch_token(server.base());
  std::string address = server.base() + playlist_name_path(sample::road_trip);
  EXPECT_EQ(curl_get(address, token).status, 200);
  EXPECT_EQ(curl_get(address, token).status, 200);
  http_reply expired = curl_get(address, token);
  EXPECT_EQ(expired.status, 401);
  EXPECT_EQ(
      expired.json,
      parse_json(R"({"error":{"status":401,"message":"Missing/invalid/expired access token"}})"));
  // The server has already answered three API requests here, so a 200 shows that the count is kept
  // per token and not for the whole server.
  EXPECT_EQ(curl_get(address, fetch_token(server.base())).status, 200);
}

TEST(Knobs, LegacyTokenErrorsUseTheOlderTexts) {
  // With an allowance of 1, the second request is enough to reach the expiry answer.
  fakeweb_server server({"--token-expires-after", "1", "--legacy-token-errors"});
  ASSERT_TRUE(server.running()) << server.error_output();
  std::string token = fetch_token(server.base());
  std::string address = server.base() + playlist_name_path(sample::road_trip);
  EXPECT_EQ(curl_get(address, token).status, 200);
  EXPECT_EQ(curl_get(address, token).json,
            parse_json(R"({"error":{"status":401,"message":"The access token expired"}})"));
  // The three failures have different texts: a token that was used up, one the server never
  // issued, and a request without a token.
  EXPECT_EQ(json_text(curl_get(address, "BQunknown").json["error"]["message"]), "Invalid access token");
  EXPECT_EQ(json_text(curl_call(address).json["error"]["message"]), "No token provided");
}

TEST(Knobs, RateLimitAnswers429AtChosenRequestNumbers) {
  // Numbers count API requests from 1, and refused requests count too. Request 2 is refused, the
  // next one is number 3 and passes, then number 4 is refused. If refusals were not counted, the
  // retry would be number 2 again and would fail again.
  fakeweb_server server({"--spotify-429-at", "2,4", "--retry-after", "3"});
  ASSERT_TRUE(server.running()) << server.error_output();
  std::string token = fetch_token(server.base());
  std::string address = server.base() + playlist_name_path(sample::road_trip);
  std::vector<int> statuses;
  for (int i = 0; i < 5; ++i) {
    http_reply r = curl_get(address, token);
    statuses.push_back(r.status);
    if (r.status == 429) {
      EXPECT_EQ(r.headers["retry-after"], "3");
      EXPECT_EQ(r.json,
                parse_json(R"({"error":{"status":429,"message":"API rate limit exceeded"}})"));
    }
  }
  EXPECT_EQ(statuses, (std::vector<int>{200, 429, 200, 429, 200}));
}

TEST(Knobs, RateLimitAnswers429EveryNthRequest) {
  // Every third request is refused, so six requests cover two full rounds, with refusals at 3 and
  // 6.
  fakeweb_server server({"--spotify-429-every", "3"});
  ASSERT_TRUE(server.running()) << server.error_output();
  std::string token = fetch_token(server.base());
  std::string address = server.base() + playlist_name_path(sample::road_trip);
  std::vector<int> statuses;
  std::vector<std::string> retry_after;
  for (int i = 0; i < 6; ++i) {
    http_reply r = curl_get(address, token);
    statuses.push_back(r.status);
    // The header is recorded for every reply, passed or refused; where it is absent the lookup
    // gives an empty string, which the expected list below relies on.
    retry_after.push_back(r.headers["retry-after"]);
  }
  EXPECT_EQ(statuses, (std::vector<int>{200, 200, 429, 200, 200, 429}));
  // Without --retry-after the refusal asks for a wait of 1 second, and the answers that pass carry
  // no such header.
  EXPECT_EQ(retry_after, (std::vector<std::string>{"", "", "1", "", "", "1"}));
}

TEST(Knobs, QuotaAnswerCarriesItsReasonAndALongRetryAfter) {
  // The first API request is already the refused one; --quota-exceeded changes the text, the
  // reason and the wait of that refusal.
  fakeweb_server server({"--spotify-429-at", "1", "--quota-exceeded"});
  ASSERT_TRUE(server.running()) << server.error_output();
  http_reply r =
      curl_get(server.base() + playlist_name_path(sample::road_trip), fetch_token(server.base()));
  EXPECT_EQ(r.status, 429);
  // The wait is in seconds: 86400 is 24 hours of 3600 seconds.
  EXPECT_EQ(r.headers["retry-after"], "86400");
  EXPECT_EQ(r.json, parse_json(R"({"error":{"status":429,"message":"Too many requests",)"
                               R"("reason":"QUOTA_EXCEEDED"}})"));
}

TEST(Knobs, DeezerQuotaRefusesThenRecoversWhenTheWindowMoves) {
  fakeweb_server server({"--deezer-quota", "5/5"});
  ASSERT_TRUE(server.running()) << server.error_output();
  std::string address =
      server.base() + "/deezer-api/album/upc:" + sample::paper_satellites_deezer_upc;
  const json_value quota =
      parse_json(R"({"error":{"type":"Exception","message":"Quota limit exceeded","code":4}})");
  // Requests sent back to back: the first five always pass; on a slow machine the window
  // may move on before one is refused, so a few more may pass too.
  int admitted = 0;
  http_reply refused;
  // The status of `refused` stays 0 until a refusal is stored in it, which ends the loop. The
  // bound of 100 makes a server that never refuses fail the check below instead of looping for
  // ever.
  for (int i = 0; i < 100 && refused.status == 0; ++i) {
    http_reply r = curl_call(address);
    ASSERT_EQ(r.status, 200);
    // A refusal also comes with status 200, so only the body tells it from an album.
    if (r.json == quota)
      refused = r;
    else
      ++admitted;
  }
  EXPECT_GE(admitted, 5);
  ASSERT_EQ(refused.status, 200) << "no request was refused";
  // A steady clock is used so that a change of the system time can neither shorten nor lengthen
  // the wait.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool recovered = false;
  // An album has an "id" member and the quota answer has only "error". The loop does not pause
  // between requests, so the recovery has to come while requests keep arriving.
  while (!recovered && std::chrono::steady_clock::now() < deadline)
    recovered = curl_call(address).json.contains("id");
  EXPECT_TRUE(recovered);
}

TEST(Knobs, LatencyDelaysEveryAnswer) {
  fakeweb_server server({"--latency", "400"});
  ASSERT_TRUE(server.running()) << server.error_output();
  // The clock starts once the server is up, so its start-up time cannot make up for a missing
  // delay.
  auto start = std::chrono::steady_clock::now();
  http_reply r =
      curl_call(server.base() + "/deezer-api/album/upc:" + sample::paper_satellites_deezer_upc);
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.status, 200);
  // Only the lower bound is checked: a busy machine makes requests slower, never faster.
  EXPECT_GE(elapsed, std::chrono::milliseconds(400));
}

// A round trip to one service: its answers wait, and only a service of the server can be named.
TEST(Knobs, ADelayHoldsBackTheAnswersOfItsService) {
  // The option may be repeated, once per service. The second, much shorter delay makes a mix-up
  // visible: if the Deezer answer took the Spotify value, it could come after 5 ms and miss the
  // lower bound.
  fakeweb_server server({"--delay-ms", "deezer-api=400", "--delay-ms", "spotify-api=5"});
  ASSERT_TRUE(server.running()) << server.error_output();
  auto start = std::chrono::steady_clock::now();
  http_reply r = curl_call(server.base() + "/deezer-api/album/upc:" + sample::paper_satellites_deezer_upc);
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.status, 200);
  EXPECT_GE(elapsed, std::chrono::milliseconds(400));  // a lower bound only, as above

  // In turn: a name that is no service, no equals sign, no number, a negative number and no name.
  // Each must keep the server from starting, and its error output must name the option.
  for (const char* bad : {"deezer=400", "deezer-api", "deezer-api=", "deezer-api=-1", "=400"}) {
    fakeweb_server refused({"--delay-ms", bad});
    EXPECT_FALSE(refused.running()) << bad;
    EXPECT_NE(refused.error_output().find("bad value for --delay-ms"), std::string::npos) << refused.error_output();
  }
}

// The wire log shows what each request carried, and which requests shared a connection.
TEST(Knobs, TheWireLogShowsEachRequestsHeadersAndBody) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  std::string token = fetch_token(server.base());
  // One curl run, two requests over one connection.
  curl_call(server.base() + "/spotify-api/v1/albums/x", {server.base() + "/deezer-api/album/302460", "-H", "X-Probe: 1"});
  std::vector<json_value> requests = server.wire_log();
  ASSERT_EQ(requests.size(), 3u);
  // The token request comes first in the log, because fetch_token ran before the double request.
  EXPECT_EQ(json_text(requests[0]["service"]), "spotify-accounts");
  EXPECT_EQ(json_text(requests[0]["method"]), "POST");
  EXPECT_EQ(json_text(requests[0]["body"]), "grant_type=client_credentials");
  // The address among the extra arguments is fetched before the one given as the first parameter,
  // so the Deezer request is logged ahead of the Spotify one.
  EXPECT_EQ(json_text(requests[1]["target"]), "/deezer-api/album/302460");
  EXPECT_EQ(json_text(requests[2]["service"]), "spotify-api");
  EXPECT_EQ(json_text(requests[2]["target"]), "/spotify-api/v1/albums/x");
  // A header given once to curl goes with every address of that run, so both requests must show
  // it.
  for (const json_value& request : {requests[1], requests[2]}) {
    std::vector<std::string> headers;
    for (const json_value& header : json_member(request, "headers")) headers.push_back(json_text(header));
    EXPECT_NE(std::find(headers.begin(), headers.end(), "X-Probe: 1"), headers.end());
  }
  // Requests on one connection come from the same client port. The token was fetched by another
  // curl run, which had its own connection and so another port.
  EXPECT_EQ(requests[1]["client_port"], requests[2]["client_port"]);
  EXPECT_NE(requests[0]["client_port"], requests[1]["client_port"]);
}

TEST(Knobs, PersonalTierRefusesEntriesToClientTokens) {
  // The user token is set on the command line, so the test can send it without fetching it first.
  fakeweb_server server({"--personal-tier", "--user-token", "user-token-1"});
  ASSERT_TRUE(server.running()) << server.error_output();
  std::string client_token = fetch_token(server.base());
  std::string playlist = server.base() + "/spotify-api/v1/playlists/" + sample::road_trip;
  const json_value forbidden = parse_json(R"({"error":{"status":403,"message":"Forbidden"}})");
  struct tier_case {
    const char* name;
    std::string address;
    std::string token;
    int status;
  };
  // The client token may read the name but no entries. The user token gets entries from /items,
  // while /tracks is refused to both tokens. The editorial playlist is 404 and not 403, even when
  // only its name is asked for.
  const tier_case cases[] = {
      {"name, client token", playlist + "?fields=name", client_token, 200},
      {"/items, client token", playlist + "/items", client_token, 403},
      {"/tracks, client token", playlist + "/tracks", client_token, 403},
      {"/items, user token", playlist + "/items", "user-token-1", 200},
      {"/tracks, user token", playlist + "/tracks", "user-token-1", 403},
      {"editorial playlist", server.base() + playlist_name_path(sample::editorial_picks),
       client_token, 404},
  };
  for (const tier_case& c : cases) {
    http_reply r = curl_get(c.address, c.token);
    EXPECT_EQ(r.status, c.status) << c.name;
    if (c.status == 403) {
      EXPECT_EQ(r.json, forbidden) << c.name;
    }
  }
  // Asked for the whole playlist, the server still gives a client token the number of entries, 9,
  // but leaves the list itself out.
  http_reply whole = curl_get(playlist, client_token);
  EXPECT_EQ(json_int(json_member(json_member(whole.json, "tracks"), "total")), 9);
  EXPECT_FALSE(json_member(whole.json, "tracks").contains("items"));
}

TEST(Knobs, WithoutTheAliasEntriesCarryItemOnly) {
  fakeweb_server server({"--no-track-alias"});
  ASSERT_TRUE(server.running()) << server.error_output();
  http_reply r =
      curl_get(server.base() + "/spotify-api/v1/playlists/" + sample::road_trip + "/items?limit=1",
               fetch_token(server.base()));
  // The checks below index the first entry, so a failed request has to end the test here.
  ASSERT_EQ(r.status, 200);
  EXPECT_TRUE(r.json["items"][0].contains("item"));
  EXPECT_FALSE(r.json["items"][0].contains("track"));
}

TEST(Knobs, RequestLogHasOneLinePerRequest) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  std::string token = fetch_token(server.base());
  curl_get(server.base() + playlist_name_path(sample::road_trip), token);
  curl_call(server.base() + "/deezer-api/album/upc:" + sample::paper_satellites_deezer_upc);
  // The query has to appear in the log as it was sent, with %20 left undecoded.
  curl_call(server.base() + "/deezer-api/nowhere?x=%20y");
  curl_call(server.base() + "/elsewhere");
  // The list is compared whole, so the token request has its line too, and a stray request would
  // fail the test. Paths are logged without their service's prefix; one that belongs to no service
  // is logged in full under "fakeweb".
  EXPECT_EQ(
      server.log_lines(),
      (std::vector<std::string>{
          "spotify-accounts POST /api/token 200",
          std::string("spotify-api GET /v1/playlists/") + sample::road_trip + "?fields=name 200",
          std::string("deezer-api GET /album/upc:") + sample::paper_satellites_deezer_upc + " 200",
          "deezer-api GET /nowhere?x=%20y 404",
          "fakeweb GET /elsewhere 404",
      }));
}

TEST(Knobs, RequestLogTellsABrowserFromCurlForTheNewServices) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  const std::string browser =
      "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
      "HeadlessChrome/156.0.0.0 Safari/537.36";
  curl_call(server.base() + "/jiosaavn-api/album?id=" + sample::js_midnight_harbour);
  curl_call(server.base() + "/jiosaavn-web/search/album/Blue%20Room", {"-A", browser});
  curl_call(server.base() + "/image-proxy/?url=x", {"-A", "Wget/1.21"});
  // A header name with nothing after the colon makes curl leave that header out, so this request
  // has no user agent and counts as "other".
  curl_call(server.base() + "/scdn/image/none", {"-H", "User-Agent:"});
  curl_call(
      server.base() + "/deezer-api/album/upc:" + std::string(sample::paper_satellites_deezer_upc),
      {"-A", browser});
  // The Deezer line ends at its status although a browser's user agent was sent: the last word is
  // added for the other four services here, not for that one.
  EXPECT_EQ(
      server.log_lines(),
      (std::vector<std::string>{
          std::string("jiosaavn-api GET /album?id=") + sample::js_midnight_harbour + " 200 curl",
          "jiosaavn-web GET /search/album/Blue%20Room 200 browser",
          "image-proxy GET /?url=x 404 other",
          "scdn GET /image/none 404 other",
          std::string("deezer-api GET /album/upc:") + sample::paper_satellites_deezer_upc + " 200",
      }));
}

}  // namespace
