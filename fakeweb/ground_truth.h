// The answer sheet of a generated catalogue for one service: for every Spotify track, the
// link that is right (or none), the other links a listener would accept in its place, and the
// causes that make the track hard to match. The benchmarks read it; fakeweb never serves it.
#pragma once
#include <string>

#include "fake_json.h"

struct ground_truth__ {
  json_value truth = json_value::object();       // track id: the right link, or null
  json_value alternates = json_value::object();  // track id: [links a listener would accept]
  json_value causes = json_value::object();      // track id: [what makes it hard]

  void set(const std::string& track, const std::string& link) { truth[track] = link; }
  void none(const std::string& track) { truth[track] = json_value(); }
  void accept(const std::string& track, const std::string& link);
  void cause(const std::string& track, const std::string& what);
  // Writes "truth", "alternates" and "causes" into the service's part of the catalogue.
  void write(json_value& part) const;
};
