// A token that expires during the conversion: renewed from the client and the request that
// met the expiry made again, so no song is lost to the clock; without a client the run ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "report_checks.h"
#include "sample_catalogue.h"
#include "sample_results.h"
#include "songhop_install.h"
#include "tmux_session.h"

namespace {

struct renewal_case {
  const char* name;
  int requests_per_token;
  std::vector<std::string> expired;  // requests that must have met an expiry
};

class Renewal : public ::testing::TestWithParam<renewal_case> {};

TEST_P(Renewal, EverySongIsStillFound) {
  const renewal_case& c = GetParam();
  fakeweb_server server({"--token-expires-after", std::to_string(c.requests_per_token)});
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  // One song at a time: each expiry is followed by its renewal and the request again.
  program_result r =
      songhop.run(server, {playlist_link(sample::every_road), "--client", sample_client(), "--jobs", "1"});
  EXPECT_EQ(r.status, 0) << r.output;
  expected_results expected = every_road_results();
  EXPECT_EQ(file_lines(songhop.started("Every Road_converted.txt")), expected.converted);
  EXPECT_EQ(file_lines(songhop.started("Every Road_failed.txt")), expected.failed);

  std::vector<std::string> log = request_log(server);
  for (const std::string& target : c.expired)
    EXPECT_NE(std::find(log.begin(), log.end(), "spotify-api GET " + target + " 401"), log.end()) << target;
  // After each expiry: a new token, then the same request again (an album whose later page
  // met it is read again from its first).
  const std::string expired = " 401";
  auto is_expiry = [&](const std::string& line) {
    return line.size() > expired.size() && line.compare(line.size() - expired.size(), expired.size(), expired) == 0;
  };
  int expiries = 0;
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (!is_expiry(log[i])) continue;
    ++expiries;
    std::string request = log[i].substr(0, log[i].size() - expired.size()) + " ";
    auto made_again = [&](std::size_t at) {
      return at < log.size() && log[at].compare(0, request.size(), request) == 0 && !is_expiry(log[at]);
    };
    ASSERT_LT(i + 1, log.size()) << log[i];
    EXPECT_EQ(log[i + 1], "spotify-accounts POST /api/token 200") << log[i];
    EXPECT_TRUE(made_again(i + 2) || made_again(i + 3)) << log[i] << " was not made again";
  }
  EXPECT_GE(expiries, static_cast<int>(c.expired.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Sample, Renewal,
    ::testing::Values(
        // Every other request: album reads, an ISRC search and a soundtrack candidate's album.
        renewal_case{"EveryOtherRequest",
                     2,
                     {"/v1/albums/PWTzswCJAMvOMgWzXr7JQe",
                      "/v1/search?q=isrc%3AINARJ1800005&type=track&market=IN&limit=10",
                      "/v1/albums/jm7yWCgeBYQmQkVeQt0AjC"}},
        // The second page of an album of 51 tracks.
        renewal_case{"AtAnAlbumsSecondPage", 19, {"/v1/albums/DtdSIuz7KCXnC82Y2UEk89/tracks"}}),
    [](const ::testing::TestParamInfo<renewal_case>& info) { return std::string(info.param.name); });

// A given token that expires in the loop with no client that can renew it ends the run. What
// was found so far stays in the caches, and the songs done are written to the result files.
struct ending_case {
  const char* name;
  std::vector<std::string> client;  // flags added to the given token
  std::string message;
};

class RenewalFails : public ::testing::TestWithParam<ending_case> {};

TEST_P(RenewalFails, EndsTheRunKeepingTheCaches) {
  const ending_case& c = GetParam();
  fakeweb_server server({"--token-expires-after", "4"});
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  // One song at a time: the songs done before the expiry are the first two.
  std::vector<std::string> args = {playlist_link(sample::road_trip), "--token", user_token(server), "--jobs", "1"};
  args.insert(args.end(), c.client.begin(), c.client.end());
  program_result r = songhop.run(server, args);
  EXPECT_EQ(r.status, 1);
  std::string message =
      "\n" + c.message + "\n\tThe result files hold the 2 songs done before the run stopped (2 converted)...\n";
  EXPECT_EQ(closing_lines(r, message), message) << r.output;
  // Two requests were left for the first two songs' albums: their results are written, and
  // the songs not reached are in neither file; the report holds the same two and says so.
  std::vector<std::string> converted = road_trip_results().converted;
  const std::vector<std::string> done(converted.begin(), converted.begin() + 2);
  EXPECT_EQ(folder_names(songhop.start_folder.path()),
            (std::vector<std::string>{"Road Trip_converted.txt", "Road Trip_report.csv", "Road Trip_report.html"}));
  EXPECT_EQ(file_lines(songhop.started("Road Trip_converted.txt")), done);
  EXPECT_EQ(sheet_rows(read_file(songhop.started("Road Trip_report.csv"))).size(), 3u) << "a header and two songs";
  EXPECT_NE(read_file(songhop.started("Road Trip_report.html"))
                .find("The run stopped after 2 of 9 entries: the others were not looked at."),
            std::string::npos);
  EXPECT_EQ(file_lines(songhop.beside("sources_songhop/songs.txt")), done);
}

INSTANTIATE_TEST_SUITE_P(
    Sample, RenewalFails,
    ::testing::Values(ending_case{"NoClientKnown", {}, "\tAccess token got expired while processing..."},
                      ending_case{"ClientRefused",
                                  {"--client", std::string(sample::client_id) + ":wrongsecret"},
                                  "\tUnable to retrieve access token, ERROR with Client ID/Secret..."}),
    [](const ::testing::TestParamInfo<ending_case>& info) { return std::string(info.param.name); });

}  // namespace
