// Random numbers for the catalogue generators. std::mt19937_64's sequence is fixed by the
// standard, unlike the library's distributions, so a seed gives the same catalogue on every
// system.
#pragma once
#include <cstdint>
#include <random>

struct random_source__ {
  std::mt19937_64 engine;
  int below(int n) { return static_cast<int>(engine() % static_cast<std::uint64_t>(n)); }
  int between(int low, int high) { return low + below(high - low + 1); }
  bool per_mille(int n) { return below(1000) < n; }
  template <std::size_t N>
  const char* pick(const char* const (&list)[N]) {
    return list[below(static_cast<int>(N))];
  }
};
