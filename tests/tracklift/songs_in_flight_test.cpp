// tracklift with songs in flight (--jobs) leaves what one song after another leaves: result
// files, report, sheet, caches, stored albums and covers, and the summary, with one companion
// for the run whose comparisons and pages go one at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sample_catalogue.h"
#include "tracklift_install.h"

namespace {

TEST(tracklift_in_flight, songs_in_flight_leave_what_one_after_another_leaves) {
  const std::vector<std::string> kept = {"sources_tracklift/songs.txt", "sources_tracklift/albums.txt",
                                         "sources_tracklift/json", "sources_tracklift/covers"};
  // A JSON API and an image proxy that fail now and then and answer the next time; one server
  // for both runs, as the names of stored covers hold its address.
  fakeweb_server server({"--jiosaavn-api-fail-every", "5", "--proxy-fail-every", "4"});
  ASSERT_TRUE(server.running()) << server.error_output();
  tracklift_install one_at_a_time;
  program_result first = one_at_a_time.run(
      server, {playlist_link(sample::every_saavn_road), "--client", sample_client(), "--jobs", "1"});
  ASSERT_EQ(first.status, 0) << first.output;
  tracklift_install in_flight;
  program_result second =
      in_flight.run(server, {playlist_link(sample::every_saavn_road), "--client", sample_client(), "--jobs", "4"});
  ASSERT_EQ(second.status, 0) << second.output;

  const run_files left = what_the_run_left(in_flight, second, server, kept);
  const run_files expected = what_the_run_left(one_at_a_time, first, server, kept);
  ASSERT_EQ(left.size(), expected.size());
  for (std::size_t i = 0; i < left.size(); ++i) {
    EXPECT_EQ(left[i].first, expected[i].first);
    EXPECT_EQ(left[i].second, expected[i].second) << left[i].first;
  }
  EXPECT_EQ(in_flight.companion_starts().size(), 1u);
  EXPECT_EQ(in_flight.leftovers(), std::vector<std::string>{});
  EXPECT_EQ(in_flight.leftover_downloads(), std::vector<std::string>{});
}

}  // namespace
