// A service's own limit on how often it may be asked: at most a number of requests in any
// window of time, counted over a rolling window (Deezer's: 50 in any 5 seconds). Every thread
// that asks the service takes its turn here first; a request over the limit waits until the
// oldest of the window's requests has left it, so the limit is never met.
#pragma once
#include <chrono>
#include <deque>
#include <mutex>

class request_quota__ {
 public:
  request_quota__(int requests, int window_ms) : requests_(requests), window_(window_ms) {}
  request_quota__(const request_quota__&) = delete;
  request_quota__& operator=(const request_quota__&) = delete;

  // Returns when a request may go out now, and counts it.
  void take_turn();

 private:
  const std::size_t requests_;
  const std::chrono::milliseconds window_;
  std::mutex mutex_;
  std::deque<std::chrono::steady_clock::time_point> sent_;  // the window's requests, oldest first
};
