// The services' request limits, as behaviour knobs: Spotify's 429 answers on chosen request
// numbers, and Deezer's quota of a number of requests in any rolling window.
#pragma once
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <set>

class spotify_rate_limit__ {
 public:
  // every 0 and no numbers: nothing is refused.
  spotify_rate_limit__(int every, const std::set<long>& numbers);
  // Counts one Web API request; true when it is to be answered with 429.
  bool refuse();

 private:
  int every_;
  std::set<long> numbers_;
  std::atomic<long> count_{0};
};

class deezer_quota__ {
 public:
  // requests 0: no quota.
  deezer_quota__(int requests, int seconds);
  // True when the request fits the quota; only admitted requests fill the window.
  bool admit();

 private:
  using clock = std::chrono::steady_clock;
  int requests_;
  clock::duration window_;
  std::mutex mutex_;
  std::deque<clock::time_point> admitted_;
};
