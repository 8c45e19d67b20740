// The services' request limits and failures, as behaviour knobs: answers refused on chosen
// request numbers (Spotify's 429, the JioSaavn JSON API's 500, the image proxy's refusals),
// and Deezer's quota of a number of requests in any rolling window.
#pragma once
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <set>

// Requests of one service are numbered from 1 as they arrive; every Nth one and the listed
// numbers are chosen.
class chosen_requests__ {
 public:
  // every 0 and no numbers: nothing is chosen.
  chosen_requests__(int every, const std::set<long>& numbers);
  // Counts one request: its number, from 1 in the order they arrive.
  long count_request();
  // True when the request with this number is chosen.
  bool chosen(long number) const;
  // Counts one request; true when it is chosen.
  bool next_is_chosen() { return chosen(count_request()); }

 private:
  int every_;
  std::set<long> numbers_;
  std::atomic<long> count_{0};
};

// Waits a service's own latency (none for 0 ms), then counts the request: true when it is
// one chosen to fail.
bool wait_then_choose(int latency_ms, chosen_requests__& failures);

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
