// The accounts service's token endpoint: the client-credentials grant and its refusals.
#include <gtest/gtest.h>

#include <memory>

#include "curl_call.h"
#include "fakeweb_server.h"
#include "sample_catalogue.h"

namespace {

// Asks the token endpoint for client-credentials tokens, with good and bad requests, and compares
// its answers. One server serves the whole suite: it is created before the first test and
// destroyed after the last, and SetUp stops a test at once if it is not running. The tests share
// that server, so they must not count on how many tokens were issued before them.
class SpotifyAccounts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<fakeweb_server>(); }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override { ASSERT_TRUE(server_->running()) << server_->error_output(); }
  static std::string token_address() { return server_->base() + "/spotify-accounts/api/token"; }
  static std::unique_ptr<fakeweb_server> server_;
};

// A static member needs this definition outside the class; it is null until SetUpTestSuite fills
// it.
std::unique_ptr<fakeweb_server> SpotifyAccounts::server_;

TEST_F(SpotifyAccounts, GivesABearerTokenForTheClientInTheBasicHeader) {
  http_reply r = curl_call(
      token_address(),
      {"-X", "POST", "-H",
       "Authorization: Basic " + basic_credentials(sample::client_id, sample::client_secret), "-d",
       "grant_type=client_credentials"});
  ASSERT_EQ(r.status, 200) << r.body;
  // The whole list of names is compared, so an extra member fails as well as a missing one.
  EXPECT_EQ(member_names(r.json),
            (std::vector<std::string>{"access_token", "expires_in", "token_type"}));
  EXPECT_EQ(json_text(json_member(r.json, "token_type")), "Bearer");
  EXPECT_EQ(json_int(json_member(r.json, "expires_in")), 3600);
  std::string token = json_text(json_member(r.json, "access_token"));
  ASSERT_FALSE(token.empty());
  // The token is used at the API service, which shows that the two services agree on it and not
  // merely that it looks right.
  http_reply name = curl_get(
      server_->base() + "/spotify-api/v1/playlists/" + sample::road_trip + "?fields=name", token);
  EXPECT_EQ(name.status, 200);
  EXPECT_EQ(json_text(json_member(name.json, "name")), "Road Trip");
}

TEST_F(SpotifyAccounts, TakesTheClientFromTheFormBodyToo) {
  // No Authorization header is sent here, so the id and secret can only come from the form.
  http_reply r = curl_call(token_address(), {"-X", "POST", "-d",
                                             std::string("grant_type=client_credentials") +
                                                 "&client_id=" + sample::client_id +
                                                 "&client_secret=" + sample::client_secret});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_FALSE(json_text(json_member(r.json, "access_token")).empty());
}

TEST_F(SpotifyAccounts, EveryTokenIsDifferent) {
  // Both calls are for the same client, so a token kept per client and handed out again would
  // fail.
  EXPECT_NE(fetch_token(server_->base()), fetch_token(server_->base()));
}

// One refused request: the curl arguments that make it, and the status and JSON text it must get.
struct refusal_case {
  const char* name;
  std::vector<std::string> curl_arguments;
  int status;
  const char* body;
};

TEST_F(SpotifyAccounts, RefusesWithTheServicesErrorAnswer) {
  const std::string good = basic_credentials(sample::client_id, sample::client_secret);
  const std::string grant = "grant_type=client_credentials";
  // The rows without a known client fail on the client even though the grant is good, and the last
  // two have a good client but fail on the grant. A Basic value that cannot be decoded gets the
  // error code alone, with no description.
  const refusal_case cases[] = {
      {"unknown client",
       {"-H", "Authorization: Basic " + basic_credentials("nobody", "x"), "-d", grant},
       400,
       R"({"error":"invalid_client","error_description":"Invalid client"})"},
      {"wrong secret",
       {"-H", "Authorization: Basic " + basic_credentials(sample::client_id, "wrong"), "-d", grant},
       400,
       R"({"error":"invalid_client","error_description":"Invalid client secret"})"},
      {"empty Basic credentials",
       {"-H", "Authorization: Basic " + basic_credentials("", ""), "-d", grant},
       400,
       R"({"error":"invalid_client","error_description":"Invalid client"})"},
      {"Basic value that is not Base64",
       {"-H", "Authorization: Basic not*base64!", "-d", grant},
       400,
       R"({"error":"invalid_client"})"},
      {"no client at all",
       {"-d", grant},
       400,
       R"({"error":"invalid_client","error_description":"Invalid client"})"},
      {"no grant type and no body",
       {"-H", "Authorization: Basic " + good},
       400,
       R"({"error":"unsupported_grant_type",)"
       R"("error_description":"grant_type parameter is missing"})"},
      {"another grant type",
       {"-H", "Authorization: Basic " + good, "-d", "grant_type=password"},
       400,
       R"({"error":"unsupported_grant_type","error_description":"grant_type must be )"
       R"(client_credentials, authorization_code or refresh_token"})"},
  };
  for (const refusal_case& c : cases) {
    // The method is set here because curl chooses POST by itself only when there is a body, and
    // one row has none.
    std::vector<std::string> arguments = {"-X", "POST"};
    arguments.insert(arguments.end(), c.curl_arguments.begin(), c.curl_arguments.end());
    http_reply r = curl_call(token_address(), arguments);
    EXPECT_EQ(r.status, c.status) << c.name;
    // Both sides are compared as parsed JSON, so the order of members and the spacing do not
    // matter.
    EXPECT_EQ(r.json, parse_json(c.body)) << c.name << ": " << r.body;
  }
}

TEST_F(SpotifyAccounts, AnswersOtherPathsAndMethodsInItsOwnErrorShape) {
  // Without further arguments curl sends a GET, which the token address answers with 405.
  http_reply get = curl_call(token_address());
  EXPECT_EQ(get.status, 405);
  EXPECT_EQ(json_text(json_member(get.json, "error")), "invalid_request");
  http_reply other =
      curl_call(server_->base() + "/spotify-accounts/authorize", {"-X", "POST", "-d", "x=1"});
  EXPECT_EQ(other.status, 404);
  // Errors here are two flat members, unlike the API service, which nests status and message
  // inside "error".
  EXPECT_EQ(member_names(other.json), (std::vector<std::string>{"error", "error_description"}));
}

}  // namespace
