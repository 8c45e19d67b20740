// The answer faults: chosen requests of a service get a broken answer instead of their own,
// and playlists can be edited between the pages of a reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "curl_call.h"
#include "fakeweb_server.h"
#include "run_program.h"
#include "sample_catalogue.h"

namespace {

// Starts servers with fault options and checks which request gets which broken answer. Requests
// are numbered within one server, so each test that needs a server starts its own, and an added or
// reordered request would move the later faults. album_address gives a request that succeeds when
// no fault hits it, and logged_statuses reads back what the server noted for each request. Rules
// that cannot be read are tested by running the program directly and looking at its exit status.
std::string album_address(const fakeweb_server& server) {
  return server.base() + "/deezer-api/album/upc:" + sample::paper_satellites_deezer_upc;
}

// Takes the number after the last space of each line, in log order; std::stoi throws if a line
// ends in something else.
std::vector<int> logged_statuses(const fakeweb_server& server) {
  std::vector<int> statuses;
  for (const std::string& line : server.log_lines()) statuses.push_back(std::stoi(line.substr(line.rfind(' ') + 1)));
  return statuses;
}

TEST(Faults, EachKindBreaksTheAnswerAtItsRequestNumber) {
  fakeweb_server server({"--fault-at", "deezer-api:503:1", "--fault-at", "deezer-api:html:2", "--fault-at",
                         "deezer-api:html502:3", "--fault-at", "deezer-api:empty:4", "--fault-at", "deezer-api:cut:5",
                         "--fault-at", "deezer-api:drop:6", "--fault-at", "deezer-api:busy:7"});
  ASSERT_TRUE(server.running()) << server.error_output();
  std::vector<http_reply> replies;
  // replies[i] answers request i + 1. Seven requests have a fault; the eighth has none and serves
  // as the whole answer to compare with.
  for (int i = 0; i < 8; ++i) replies.push_back(curl_call(album_address(server)));
  const http_reply& whole = replies[7];
  ASSERT_EQ(whole.status, 200);
  ASSERT_TRUE(whole.json.contains("id"));

  EXPECT_EQ(replies[0].status, 503);
  EXPECT_EQ(replies[0].json, parse_json(R"({"error":{"status":503,"message":"Server error"}})"));
  // The two HTML kinds differ in status, so for the first one the status alone does not show that
  // the answer is broken.
  for (int i : {1, 2}) {
    EXPECT_EQ(replies[i].status, i == 1 ? 200 : 502);
    EXPECT_EQ(replies[i].headers["content-type"].compare(0, 9, "text/html"), 0) << i;
    EXPECT_NE(replies[i].body.find("<html>"), std::string::npos) << i;
  }
  EXPECT_EQ(replies[3].status, 200);
  EXPECT_EQ(replies[3].body, "");
  EXPECT_EQ(replies[4].status, 200);
  // Half the length, rounded down: a body of 101 bytes would be cut to 50. The status stays 200,
  // and the rest no longer parses, which leaves json null.
  EXPECT_EQ(replies[4].body, whole.body.substr(0, whole.body.size() / 2));
  EXPECT_TRUE(replies[4].json.is_null());
  EXPECT_EQ(replies[5].status, 0) << "curl got an answer: " << replies[5].body;
  EXPECT_EQ(replies[6].status, 200);
  EXPECT_EQ(replies[6].json, parse_json(R"({"error":{"type":"Exception","message":"Service busy","code":700}})"));
  // A dropped connection is logged with status 0.
  EXPECT_EQ(logged_statuses(server), (std::vector<int>{503, 200, 502, 200, 200, 0, 200, 200}));
}

// The kinds that stand for a busy service, an answer no parser takes and a redirect, on a
// JioSaavn JSON API request and on covers.
TEST(Faults, BusyTooDeepAndRedirectingAnswers) {
  fakeweb_server server({"--retry-after", "7", "--fault-at", "jiosaavn-api:429:1", "--fault-at", "jiosaavn-api:deep:2",
                         "--fault-at", "scdn:redirect:1", "--fault-at", "scdn:redirect-file:2"});
  ASSERT_TRUE(server.running()) << server.error_output();
  const std::string search = server.base() + "/jiosaavn-api/albumsearch?query=Drive";
  http_reply busy = curl_call(search);
  EXPECT_EQ(busy.status, 429);
  EXPECT_EQ(busy.headers["retry-after"], "7");
  http_reply deep = curl_call(search);
  EXPECT_EQ(deep.status, 200);
  // The brackets balance, so it is the nesting, 100,000 levels deep, that makes this answer hard
  // to parse.
  EXPECT_EQ(deep.body, std::string(100000, '[') + std::string(100000, ']'));
  EXPECT_EQ(curl_call(search).status, 200);

  const std::string cover = server.base() + "/scdn/image/" + std::string(40, 'a');
  // The redirect names its own address, so a client that follows it without a limit would go round
  // for ever. curl_call reports it instead of following.
  http_reply back = curl_call(cover);
  EXPECT_EQ(back.status, 301);
  EXPECT_EQ(back.headers["location"], cover);
  http_reply file = curl_call(cover);
  EXPECT_EQ(file.status, 302);
  EXPECT_EQ(file.headers["location"], "file:///etc/passwd");
}

// Each service numbers its own requests, all of them, as the 429 knobs do.
TEST(Faults, EveryNthRequestOfEachServiceOnItsOwnNumbers) {
  fakeweb_server server({"--fault-every", "spotify-api:500:2", "--fault-at", "spotify-accounts:502:1"});
  ASSERT_TRUE(server.running()) << server.error_output();
  // Uses up request 1 of spotify-accounts, the one with the fault, so that fetch_token below gets
  // its token.
  EXPECT_EQ(curl_call(server.base() + "/spotify-accounts/api/token", {"-X", "POST"}).status, 502);
  std::string token = fetch_token(server.base());
  ASSERT_FALSE(token.empty());
  std::string name = server.base() + "/spotify-api/v1/playlists/" + sample::road_trip + "?fields=name";
  std::vector<int> statuses;
  for (int i = 0; i < 4; ++i) {
    statuses.push_back(curl_get(name, token).status);
    // These requests show that the counts are separate. With one shared count the playlist
    // requests would be numbers 3, 5, 7 and 9, and none would get the 500.
    EXPECT_EQ(curl_call(album_address(server)).status, 200);
  }
  EXPECT_EQ(statuses, (std::vector<int>{200, 500, 200, 500}));
}

TEST(Faults, TextsThatAreNoRuleAreRefused) {
  // The first element spells out its type because the list's type cannot be deduced from bare
  // braces. The cases cover unknown kinds, missing numbers, an empty service, a zero interval and
  // a list where one interval is expected.
  for (const std::vector<std::string>& option :
       {std::vector<std::string>{"--fault-at", "deezer-api:404:1"}, {"--fault-at", "deezer-api:busy:"},
        {"--fault-at", "deezer-api:busy"}, {"--fault-at", ":busy:1"}, {"--fault-at", "deezer-api:slow:1"},
        {"--fault-every", "deezer-api:cut:0"}, {"--fault-every", "deezer-api:cut:2,3"},
        {"--playlist-edit-at", "x"}}) {
    // The catalogue is given as usual, so that the option under test is what the program refuses.
    std::vector<std::string> argv = {FAKEWEB_EXE, "--catalogue", FAKEWEB_SAMPLE_CATALOGUE};
    argv.insert(argv.end(), option.begin(), option.end());
    EXPECT_EQ(run_program(argv).status, 2) << option[1];
  }
}

// An edit takes the playlist's first entry away from the chosen Web API request on, so the
// pages of one reading disagree about the total.
TEST(Faults, PlaylistsAreEditedAtChosenRequests) {
  fakeweb_server server({"--playlist-edit-at", "2,3"});
  ASSERT_TRUE(server.running()) << server.error_output();
  std::string token = fetch_token(server.base());
  std::string page = server.base() + "/spotify-api/v1/playlists/" + sample::road_trip + "/items?limit=2";
  std::vector<http_reply> replies;
  // All four ask for the same first page, so a changed total can only come from an edit.
  for (int i = 0; i < 4; ++i) replies.push_back(curl_get(page, token));
  std::vector<int> totals;
  for (const http_reply& r : replies) totals.push_back(json_int(json_member(r.json, "total")));
  // Requests 2 and 3 each remove one entry, 9 to 8 to 7; request 4 has no edit and still sees 7,
  // so removals last.
  EXPECT_EQ(totals, (std::vector<int>{9, 8, 7, 7}));
  // The former second entry has moved up to first place. A reader going on at offset 2 after one
  // edit would therefore miss the entry that used to be third.
  EXPECT_EQ(replies[1].json["items"][0]["item"]["id"], replies[0].json["items"][1]["item"]["id"]);
}

}  // namespace
