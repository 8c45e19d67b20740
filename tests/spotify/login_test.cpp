// Logging in with a Spotify account: how a given client is read, the PKCE pieces, and the
// loopback listener waiting for the one redirect, with the test as the user's browser
// against fakeweb's accounts service (which approves at once).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "curl_call.h"
#include "encoders.h"
#include "settings.h"
#include "spotify_environment.h"
#include "spotify_login.h"
#include "spotify_login_listener.h"
#include "spotify_track.h"
#include "test_catalogue.h"

namespace {

const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new spotify_environment({"--approve-at-once", "--personal-tier"}));

struct client_case {
  const char* name;
  std::string given;
  const char* id;
  const char* secret;
};

class ClientParts : public ::testing::TestWithParam<client_case> {};

TEST_P(ClientParts, AreReadAsTheUserMeantThem) {
  const client_case& c = GetParam();
  spy_client_parts__ parts = spy_client_parts(c.given);
  EXPECT_EQ(parts.id, c.id);
  EXPECT_EQ(parts.secret, c.secret);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ClientParts,
    ::testing::Values(
        client_case{"IdAndSecret", "abc123:s3cret", "abc123", "s3cret"},
        client_case{"Base64OfIdAndSecret", base64_encode("abc123:s3cret"), "abc123", "s3cret"},
        client_case{"BareId", "5a1c0e9b7d3f4a2e8c6b0d1f3e5a7c9b", "5a1c0e9b7d3f4a2e8c6b0d1f3e5a7c9b", ""},
        // Valid Base64 whose bytes hold a ":", but not printable text: still an ID.
        client_case{"HexIdThatIsAlsoBase64", "78d1fa0141312f12fa5a2bcc9b86ad34", "78d1fa0141312f12fa5a2bcc9b86ad34", ""},
        client_case{"Base64WithEmptySecret", base64_encode("abc123:"), "YWJjMTIzOg==", ""},
        client_case{"Base64WithTwoColons", base64_encode("a:b:c"), "YTpiOmM=", ""}),
    [](const ::testing::TestParamInfo<client_case>& info) { return std::string(info.param.name); });

TEST(Pkce, VerifierChallengeAndStateAreFreshAndWellFormed) {
  // The worked example of RFC 7636.
  EXPECT_EQ(spy_pkce_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    spy_pkce__ p = spy_make_pkce();
    EXPECT_EQ(p.verifier.size(), 64u);
    EXPECT_EQ(p.verifier.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~"),
              std::string::npos);
    EXPECT_EQ(p.challenge, spy_pkce_challenge(p.verifier));
    EXPECT_GE(p.state.size(), 16u);
    seen.insert(p.verifier);
    seen.insert(p.state);
  }
  EXPECT_EQ(seen.size(), 40u);
}

// The value of a query member in an address.
std::string member(const std::string& address, const std::string& name) {
  std::size_t at = address.find("&" + name + "=");
  if (at == std::string::npos) return std::string();
  at += name.size() + 2;
  return address.substr(at, address.find('&', at) - at);
}

// What the test's "browser" did, and the listener's answers to it.
struct visit__ {
  std::string address;
  int port = 0;
  bool fell_back = false;
  std::vector<int> statuses;
  std::string last_page;
};

// A login where browse(visit, callback address, state) plays the browser.
spy_login_result__ login_with(visit__& visit, int port, int wait_seconds,
                              const std::function<void(visit__&, const std::string&, const std::string&)>& browse) {
  std::thread browser;
  spy_login_result__ result =
      spy_login(test_catalogue::client_id, port, wait_seconds, [&](const std::string& address, int used, bool fell_back) {
        visit.address = address;
        visit.port = used;
        visit.fell_back = fell_back;
        browser = std::thread([&visit, &browse, used] {
          browse(visit, "http://127.0.0.1:" + std::to_string(used), member(visit.address, "state"));
        });
      });
  if (browser.joinable()) browser.join();
  return result;
}

void get(visit__& visit, const std::string& address) {
  http_reply r = curl_call(address);
  visit.statuses.push_back(r.status);
  visit.last_page = r.body;
}

// The authorize address, approved at once: the browser follows the redirect back.
void approve(visit__& visit) {
  http_reply r = curl_call(visit.address);
  visit.statuses.push_back(r.status);
  get(visit, r.headers["location"]);
}

TEST(Listener, OnlyTheRedirectWithThisLoginsStateCompletesIt) {
  visit__ visit;
  spy_login_result__ login = login_with(visit, 0, 60, [](visit__& v, const std::string& base, const std::string& state) {
    get(v, base + "/favicon.ico");
    get(v, base + "/callback?state=" + state);  // neither code nor error
    // Stray answers (an old tab, a web page) with another state or none: turned away, and the
    // login waits on.
    get(v, base + "/callback?code=AQxyz&state=forged");
    get(v, base + "/callback?code=AQxyz");
    get(v, base + "/callback?error=access_denied&state=forged");
    approve(v);
    // Once the login has its outcome, nothing more is taken: turned away or not listened to.
    get(v, base + "/callback?code=again&state=" + state);
  });
  ASSERT_EQ(login.outcome, spy_login_result__::granted) << login.error;
  ASSERT_EQ(visit.statuses.size(), 8u);
  EXPECT_EQ(std::vector<int>(visit.statuses.begin(), visit.statuses.begin() + 7),
            (std::vector<int>{404, 400, 400, 400, 400, 302, 200}));
  EXPECT_TRUE(visit.statuses[7] == 409 || visit.statuses[7] == 0) << visit.statuses[7];
  EXPECT_FALSE(visit.fell_back);
  EXPECT_EQ(member(visit.address, "redirect_uri"),
            url_encoder("http://127.0.0.1:" + std::to_string(visit.port) + "/callback"));
  EXPECT_EQ(member(visit.address, "code_challenge_method"), "S256");
  EXPECT_EQ(member(visit.address, "scope"), "playlist-read-private%20playlist-read-collaborative");
  EXPECT_EQ(visit.address.find("verifier"), std::string::npos);

  // The user's token reads the entries an app's token may not.
  std::vector<spy_tag__> tracks;
  std::string name;
  const std::string mixed_bag = std::string("spotify:playlist:") + test_catalogue::mixed_bag;
  EXPECT_EQ(spy_pl2tags(mixed_bag, tracks, login.access_token, name, ""), spy_playlist_read);
  EXPECT_EQ(tracks.size(), 3u);
  // And the refresh token renews it once, bringing the next one.
  spy_login_grant__ renewed = spy_refresh_login(test_catalogue::client_id, login.refresh_token);
  ASSERT_TRUE(renewed.granted);
  EXPECT_NE(renewed.refresh_token, login.refresh_token);
  spy_login_grant__ spent = spy_refresh_login(test_catalogue::client_id, login.refresh_token);
  EXPECT_FALSE(spent.granted);
  EXPECT_EQ(spent.error, "Refresh token revoked");
}

struct ending_case {
  const char* name;
  const char* query;  // after "/callback?"; STATE stands for this login's state
  spy_login_result__::outcome__ outcome;
  int status;         // the browser's page
  const char* error;
};

class ListenerEnding : public ::testing::TestWithParam<ending_case> {};

TEST_P(ListenerEnding, EndsWithItsOutcomeAndNoToken) {
  const ending_case& c = GetParam();
  visit__ visit;
  spy_login_result__ login = login_with(visit, 0, 60, [&](visit__& v, const std::string& base, const std::string& state) {
    std::string query = c.query;
    std::size_t at = query.find("STATE");
    if (at != std::string::npos) query.replace(at, 5, state);
    get(v, base + "/callback?" + query);
  });
  EXPECT_EQ(login.outcome, c.outcome);
  EXPECT_EQ(login.error, c.error);
  EXPECT_TRUE(login.access_token.empty());
  EXPECT_TRUE(login.refresh_token.empty());
  EXPECT_EQ(visit.statuses, std::vector<int>{c.status});
  EXPECT_NE(visit.last_page.find("return to the terminal"), std::string::npos) << visit.last_page;
  // The service's text reaches the page only as text.
  EXPECT_EQ(visit.last_page.find("<script>"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Redirects, ListenerEnding,
    ::testing::Values(
        ending_case{"Declined", "error=access_denied&state=STATE", spy_login_result__::declined, 200, "access_denied"},
        ending_case{"ErrorWithMarkup", "error=%3Cscript%3Ex&state=STATE", spy_login_result__::declined, 200,
                    "<script>x"},
        ending_case{"UnknownCode", "code=AQxyz&state=STATE", spy_login_result__::refused, 400,
                    "Invalid authorization code"}),
    [](const ::testing::TestParamInfo<ending_case>& info) { return std::string(info.param.name); });

TEST(Listener, GivesUpAfterItsWait) {
  visit__ visit;
  spy_login_result__ login = login_with(visit, 0, 1, [](visit__&, const std::string&, const std::string&) {});
  EXPECT_EQ(login.outcome, spy_login_result__::timed_out);
}

// The accounts service accepts any port in this flow: a taken one gives way to a free one.
TEST(Listener, ATakenPortFallsBackToAFreeOne) {
  std::string host = url_host(settings().spotify_accounts_url);  // fakeweb listens there
  int taken = std::stoi(host.substr(host.find(':') + 1));
  visit__ visit;
  spy_login_result__ login =
      login_with(visit, taken, 60, [](visit__& v, const std::string&, const std::string&) { approve(v); });
  EXPECT_EQ(login.outcome, spy_login_result__::granted) << login.error;
  EXPECT_TRUE(visit.fell_back);
  EXPECT_NE(visit.port, taken);
  EXPECT_GT(visit.port, 0);
}

}  // namespace
