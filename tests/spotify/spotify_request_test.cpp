// Recognising an expired token in both wordings, and the message of a long rate-limit wait.
#include <gtest/gtest.h>

#include <string>

#include "json_read.h"
#include "spotify_request.h"
#include "spotify_stop.h"

namespace {

TEST(SpyTokenExpired, BothTextsOfAnExpiredTokenAndNothingElse) {
  struct answer_case__ {
    const char* answer;
    bool expired;
  };
  // The status alone can't decide: the third answer is a 401 too, yet its token is invalid and not
  // expired. The later cases put the right words in the wrong place, in an array or outside JSON,
  // where they must not count.
  const answer_case__ cases[] = {
      {R"({"error":{"status":401,"message":"The access token expired"}})", true},
      {R"({"error":{"status":401,"message":"Missing/invalid/expired access token"}})", true},
      {R"({"error":{"status":401,"message":"Invalid access token"}})", false},
      {R"({"error":{"status":404,"message":"Resource not found"}})", false},
      {R"({"error":"invalid_client","error_description":"Invalid client"})", false},
      {R"({"error":{"message":["The access token expired"]}})", false},
      {R"(["The access token expired"])", false},
      {"The access token expired", false},
      {"", false},
  };
  for (const answer_case__& c : cases) {
    SCOPED_TRACE(c.answer);
    json_value answer;
    // The result isn't checked because the last two texts are no JSON; whatever value the parse
    // leaves must then count as not expired.
    str2json(c.answer, answer, nullptr);
    EXPECT_EQ(spy_token_expired(answer), c.expired);
  }
}

TEST(SpyWaitMessage, SaysHowLongSpotifyAsksToWait) {
  struct wait_case__ {
    long long seconds;
    const char* wait;
  };
  // The bracket is expected only for longer waits: 61 stays in seconds alone, 300 / 60 gives 5
  // minutes and 86400 / 3600 gives 24 hours. One second drops the plural.
  const wait_case__ cases[] = {
      {1, "1 second"},
      {61, "61 seconds"},
      {300, "300 seconds (about 5 minutes)"},
      {86400, "86400 seconds (about 24 hours)"},
  };
  for (const wait_case__& c : cases)
    EXPECT_EQ(spy_wait_message(c.seconds),
              std::string("\tSpotify asks to wait ") + c.wait + " before its next answer (rate limit), try again then...");
}

}  // namespace
