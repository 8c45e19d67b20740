// Deezer's quota answer ("Quota limit exceeded", code 4, with HTTP 200) means "later", not
// "not found": a run that meets it in its middle finds the same songs as one that does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sample_catalogue.h"
#include "sample_results.h"
#include "songhop_install.h"

namespace {

TEST(DeezerQuota, MetInTheMiddleOfARunChangesNoResult) {
  // At most 3 Deezer requests in any second: the run's 18 cannot all pass.
  fakeweb_server server({"--deezer-quota", "3/1"});
  ASSERT_TRUE(server.running()) << server.error_output();
  songhop_install songhop;
  program_result r = songhop.run(server, {playlist_link(sample::road_trip), "--client", sample_client()});
  EXPECT_EQ(r.status, 0) << r.output;
  expected_results expected = road_trip_results();
  EXPECT_EQ(file_lines(songhop.started("Road Trip_converted.txt")), expected.converted);
  EXPECT_EQ(file_lines(songhop.started("Road Trip_failed.txt")), expected.failed);

  // The quota did strike: a refused request is made again after its wait (Road Trip asks
  // Deezer nothing twice).
  std::vector<std::string> log = request_log(server);
  std::sort(log.begin(), log.end());
  int repeated = 0;
  for (std::size_t i = 1; i < log.size(); ++i)
    repeated += log[i] == log[i - 1] && log[i].compare(0, 11, "deezer-api ") == 0 ? 1 : 0;
  EXPECT_GT(repeated, 0);
}

}  // namespace
