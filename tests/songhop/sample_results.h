// What songhop makes of the sample playlists (fakeweb/README.md gives each entry's road): the
// lines of the converted and of the failed file, in playlist order.
#pragma once
#include <string>
#include <vector>

struct expected_results {
  std::vector<std::string> converted;
  std::vector<std::string> failed;
};

// 12 found, 6 not: a road of the converter per entry.
expected_results every_road_results();
// 7 found, 2 not: the demo's playlist.
expected_results road_trip_results();
