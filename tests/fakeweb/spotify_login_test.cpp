// The accounts service's side of a user's login: /authorize and the redirect URIs it lets a
// login come back to, the approval page and its decision, the code exchange with its PKCE
// check, rotating single-use refresh tokens, and what a login's token may read.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "curl_call.h"
#include "fakeweb_server.h"
#include "sample_catalogue.h"

namespace {

// The worked example of RFC 7636: a verifier and its S256 challenge.
const std::string verifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
// Has to stay the unpadded base64url form of the verifier's SHA-256; changing one without the
// other makes every exchange fail.
const std::string challenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";
// The default for both the authorize step and the exchange, which have to name the same URI.
const std::string redirect = "http://127.0.0.1:8888/callback";

// Percent-encodes every byte but letters, digits and - _ . ~, so a colon becomes %3A and a slash
// %2F. The loop takes unsigned char because isalnum is undefined for negative values and a
// sign-extended byte would print more than two digits.
std::string encoded(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // Room for the percent sign, two digits and the closing null.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

// Asks for a code with the fixed challenge and the state S1, which the tests look for in the
// redirect. The redirect URI is encoded so that a query of its own, as in the WithQuery case,
// stays part of its value.
std::string authorize_address(const fakeweb_server& server, const std::string& redirect_uri,
                              const std::string& client_id = sample::client_id) {
  return server.base() + "/spotify-accounts/authorize?response_type=code&client_id=" + client_id +
         "&redirect_uri=" + encoded(redirect_uri) + "&code_challenge_method=S256&code_challenge=" + challenge +
         "&state=S1&scope=playlist-read-private";
}

// The member of a redirect's query, or empty.
std::string query_member(const std::string& location, const std::string& name) {
  // Looks for the name with its separator before it and the equals sign after it, so code doesn't
  // match code_challenge or the tail of a longer name. In x?code=AB&state=S1, ?code= is found at
  // 1, the value starts at 1 + 4 + 2 = 7 and ends before the ampersand at 9, giving AB. The value
  // is not percent-decoded.
  std::size_t at = location.find("?" + name + "=");
  if (at == std::string::npos) at = location.find("&" + name + "=");
  if (at == std::string::npos) return std::string();
  at += name.size() + 2;
  // For the last member find gives npos, and substr cuts the oversized length at the end of the
  // string.
  return location.substr(at, location.find('&', at) - at);
}

// A code, as the login with the approve-at-once knob hands it back.
std::string approved_code(const fakeweb_server& server, const std::string& redirect_uri = redirect) {
  // Works only on a server started with --approve-at-once; otherwise the answer is the approval
  // page with status 200. The check is an EXPECT because ASSERT can't be used in a function that
  // returns a value, so after a failure the caller goes on with whatever code was found, perhaps
  // an empty one.
  http_reply r = curl_call(authorize_address(server, redirect_uri));
  EXPECT_EQ(r.status, 302) << r.body;
  return query_member(r.headers["location"], "code");
}

http_reply token_form(const fakeweb_server& server, const std::string& form) {
  return curl_call(server.base() + "/spotify-accounts/api/token", {"-X", "POST", "-d", form});
}

// The defaults match authorize_address, so a test overrides just the part it wants to be wrong.
// Only the redirect URI is encoded; the code and the verifier must consist of characters that a
// form takes as they are.
http_reply exchange_code(const fakeweb_server& server, const std::string& code, const std::string& code_verifier = verifier,
                    const std::string& redirect_uri = redirect) {
  return token_form(server, "grant_type=authorization_code&code=" + code + "&redirect_uri=" + encoded(redirect_uri) +
                                "&client_id=" + sample::client_id + "&code_verifier=" + code_verifier);
}

// The client names itself by client_id in the form and sends no secret, as in the code exchange.
http_reply refresh(const fakeweb_server& server, const std::string& refresh_token) {
  return token_form(server, "grant_type=refresh_token&refresh_token=" + refresh_token +
                                "&client_id=" + sample::client_id);
}

struct redirect_case {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and must
  // differ from case to case.
  const char* name;
  const char* uri;
  bool allowed;
};

class RedirectUri : public ::testing::TestWithParam<redirect_case> {};

// The sample client registered http://127.0.0.1:8888/callback only.
TEST_P(RedirectUri, IsAcceptedAsTheServiceAcceptsIt) {
  const redirect_case& c = GetParam();
  fakeweb_server server({"--approve-at-once"});
  ASSERT_TRUE(server.running()) << server.error_output();
  http_reply r = curl_call(authorize_address(server, c.uri));
  if (c.allowed) {
    EXPECT_EQ(r.status, 302) << r.body;
    // The 6 is the length of ?code=, so this checks that the redirect starts with the exact URI
    // asked for, followed at once by the code.
    EXPECT_EQ(r.headers["location"].compare(0, std::string(c.uri).size() + 6, std::string(c.uri) + "?code="), 0)
        << r.headers["location"];
    EXPECT_EQ(query_member(r.headers["location"], "state"), "S1");
  } else {
    EXPECT_EQ(r.status, 400);
    EXPECT_NE(r.body.find("INVALID_CLIENT: Invalid redirect URI"), std::string::npos) << r.body;
    // With a redirect URI that isn't accepted, the error is shown in place; the browser must not
    // be sent to that address.
    EXPECT_EQ(r.headers.count("location"), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sample, RedirectUri,
    ::testing::Values(redirect_case{"Registered", "http://127.0.0.1:8888/callback", true},
                      redirect_case{"AnyLoopbackPort", "http://127.0.0.1:40123/callback", true},
                      redirect_case{"Localhost", "http://localhost:8888/callback", false},
                      redirect_case{"OtherPath", "http://127.0.0.1:8888/elsewhere", false},
                      redirect_case{"LongerPath", "http://127.0.0.1:8888/callback/x", false},
                      redirect_case{"OtherHost", "http://127.0.0.2:8888/callback", false},
                      redirect_case{"Https", "https://127.0.0.1:8888/callback", false},
                      redirect_case{"WithQuery", "http://127.0.0.1:8888/callback?next=x", false}),
    [](const ::testing::TestParamInfo<redirect_case>& info) { return std::string(info.param.name); });

TEST(Authorize, RefusesAnUnknownClientAndAChallengeThatIsNotS256) {
  fakeweb_server server({"--approve-at-once"});
  ASSERT_TRUE(server.running()) << server.error_output();
  http_reply unknown = curl_call(authorize_address(server, redirect, "00000000000000000000000000000000"));
  EXPECT_EQ(unknown.status, 400);
  EXPECT_NE(unknown.body.find("INVALID_CLIENT: Invalid client"), std::string::npos);
  std::string plain = authorize_address(server, redirect);
  // Swaps the method's value in the finished address and leaves the rest as it was, so the method
  // is the only thing wrong with the request.
  plain.replace(plain.find("S256"), 4, "plain");
  http_reply r = curl_call(plain);
  // Client and redirect URI are good here, so the error travels back to the client in the
  // redirect, unlike the unknown client's error above.
  EXPECT_EQ(r.status, 302);
  EXPECT_EQ(query_member(r.headers["location"], "error"), "invalid_request");
  EXPECT_EQ(query_member(r.headers["location"], "code"), "");
}

// Without the knob the user decides on a page of real forms; each decision counts once.
TEST(Authorize, ThePagesFormsApproveOrDeclineOnce) {
  fakeweb_server server;
  ASSERT_TRUE(server.running()) << server.error_output();
  // The loop variable is a std::string, so the comparison with approve below compares text and not
  // pointers.
  for (const std::string decision : {"approve", "decline"}) {
    // A new page for each round, because the request it carries is spent by the decision.
    http_reply page = curl_call(authorize_address(server, redirect));
    ASSERT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<button type=\"submit\" id=\"approve\""), std::string::npos);
    EXPECT_NE(page.body.find("<button type=\"submit\" id=\"decline\""), std::string::npos);
    // The form's request value is cut out of the page, from the end of this marker to the next
    // quote, as a browser would send it back.
    std::string marker = "name=\"request\" value=\"";
    std::size_t at = page.body.find(marker);
    ASSERT_NE(at, std::string::npos);
    at += marker.size();
    std::string request = page.body.substr(at, page.body.find('"', at) - at);
    std::string decide = server.base() + "/spotify-accounts/authorize/decide";
    http_reply r = curl_call(decide, {"-d", "request=" + request + "&decision=" + decision});
    ASSERT_EQ(r.status, 302);
    std::string location = r.headers["location"];
    EXPECT_EQ(query_member(location, "state"), "S1");
    if (decision == "approve") {
      // The code is exchanged to show that it is a working one and not merely present.
      EXPECT_EQ(exchange_code(server, query_member(location, "code")).status, 200);
    } else {
      EXPECT_EQ(query_member(location, "error"), "access_denied");
      EXPECT_EQ(query_member(location, "code"), "");
    }
    // Sends approve in both rounds: a request that was declined can't be approved afterwards, and
    // an approved one gives no second code.
    EXPECT_EQ(curl_call(decide, {"-d", "request=" + request + "&decision=approve"}).status, 400);
  }
}

struct exchange_case {
  const char* name;
  std::string code_verifier;
  std::string redirect_uri;
  const char* description;  // empty: granted
};

class CodeExchange : public ::testing::TestWithParam<exchange_case> {};

// A code works once, with the verifier of its challenge and the redirect URI it was given for;
// every try uses it up.
TEST_P(CodeExchange, GrantsOnlyWithTheRightVerifierAndRedirect) {
  const exchange_case& c = GetParam();
  fakeweb_server server({"--approve-at-once"});
  ASSERT_TRUE(server.running()) << server.error_output();
  // Always obtained with the default challenge and redirect URI, so whatever the case changes is
  // wrong at the exchange alone.
  std::string code = approved_code(server);
  http_reply r = exchange_code(server, code, c.code_verifier, c.redirect_uri);
  if (std::string(c.description).empty()) {
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(member_names(r.json), (std::vector<std::string>{"access_token", "expires_in", "refresh_token", "scope",
                                                              "token_type"}));
  } else {
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(json_text(json_member(r.json, "error")), "invalid_grant");
    EXPECT_EQ(json_text(json_member(r.json, "error_description")), c.description);
  }
  // This try has the right verifier and redirect URI, so only the spent code can make it fail.
  // After a refused first try it shows that the failure used the code up as well.
  http_reply again = exchange_code(server, code);
  EXPECT_EQ(again.status, 400);
  EXPECT_EQ(json_text(json_member(again.json, "error_description")), "Invalid authorization code");
}

// An empty verifier gets the same answer as a wrong one. The other redirect differs only in its
// port, which /authorize would let pass, but the exchange wants the very URI the code was given
// for.
INSTANTIATE_TEST_SUITE_P(
    Sample, CodeExchange,
    ::testing::Values(exchange_case{"Right", verifier, redirect, ""},
                      exchange_case{"WrongVerifier", verifier + "x", redirect, "code_verifier was incorrect"},
                      exchange_case{"NoVerifier", "", redirect, "code_verifier was incorrect"},
                      exchange_case{"OtherRedirect", verifier, "http://127.0.0.1:9999/callback",
                                    "Invalid redirect URI"}),
    [](const ::testing::TestParamInfo<exchange_case>& info) { return std::string(info.param.name); });

// Every refresh token works once and brings the next; the login's token reads the entries of
// the user's own playlists under the personal tier.
TEST(RefreshToken, RotatesAndEachWorksOnce) {
  fakeweb_server server({"--approve-at-once", "--personal-tier"});
  ASSERT_TRUE(server.running()) << server.error_output();
  http_reply login = exchange_code(server, approved_code(server));
  ASSERT_EQ(login.status, 200) << login.body;
  std::string first = json_text(json_member(login.json, "refresh_token"));
  http_reply renewed = refresh(server, first);
  ASSERT_EQ(renewed.status, 200) << renewed.body;
  std::string second = json_text(json_member(renewed.json, "refresh_token"));
  EXPECT_FALSE(second.empty());
  EXPECT_NE(second, first);
  // A token that was already used is reported as revoked, while one that never existed is reported
  // as invalid; the error_description tells the two apart.
  http_reply used = refresh(server, first);
  EXPECT_EQ(used.status, 400);
  EXPECT_EQ(json_text(json_member(used.json, "error")), "invalid_grant");
  EXPECT_EQ(json_text(json_member(used.json, "error_description")), "Refresh token revoked");
  http_reply unknown = refresh(server, "AQnosuchtoken");
  EXPECT_EQ(json_text(json_member(unknown.json, "error_description")), "Invalid refresh token");
  // Trying the spent token again does not take its successor down with it.
  EXPECT_EQ(refresh(server, second).status, 200);

  std::string items = server.base() + "/spotify-api/v1/playlists/" + sample::road_trip + "/items";
  // The access token from the login still works after the refresh, so renewing doesn't cut off
  // requests that hold the older one.
  EXPECT_EQ(curl_get(items, json_text(json_member(login.json, "access_token"))).status, 200);
  EXPECT_EQ(curl_get(items, json_text(json_member(renewed.json, "access_token"))).status, 200);
  // A token from fetch_token has no user's login behind it, and --personal-tier makes the server
  // refuse it the entries.
  EXPECT_EQ(curl_get(items, fetch_token(server.base())).status, 403);
}

TEST(RefreshToken, TheRevokeKnobRefusesRefreshGrantsFromItsNumberOn) {
  // With the knob at 2 the first refresh is granted and the second refused. The second one uses a
  // fresh token, so the refusal comes from the count and not from reuse.
  fakeweb_server server({"--approve-at-once", "--revoke-refresh-from", "2"});
  ASSERT_TRUE(server.running()) << server.error_output();
  http_reply login = exchange_code(server, approved_code(server));
  http_reply renewed = refresh(server, json_text(json_member(login.json, "refresh_token")));
  ASSERT_EQ(renewed.status, 200);
  http_reply revoked = refresh(server, json_text(json_member(renewed.json, "refresh_token")));
  EXPECT_EQ(revoked.status, 400);
  EXPECT_EQ(json_text(json_member(revoked.json, "error_description")), "Refresh token revoked");
}

}  // namespace
