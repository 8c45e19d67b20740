/*
 * Picks the requests to refuse, either by their running number or by how many were admitted within
 * a rolling time window. Both kinds of state are shared by the server's threads, one through an
 * atomic counter and the other under a mutex.
 */
#include "request_limits.h"

#include <thread>

chosen_requests__::chosen_requests__(int every, const std::set<long>& numbers)
    : every_(every), numbers_(numbers) {}

long chosen_requests__::count_request() { return ++count_; }

// With every 3 and the list {7}, requests 3, 6, 7 and 9 are chosen. Testing every_ first avoids a
// division by zero.
bool chosen_requests__::chosen(long number) const {
  return (every_ > 0 && number % every_ == 0) || numbers_.count(number) > 0;
}

bool wait_then_choose(int latency_ms, chosen_requests__& failures) {
  if (latency_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(latency_ms));
  return failures.next_is_chosen();
}

deezer_quota__::deezer_quota__(int requests, int seconds)
    : requests_(requests), window_(std::chrono::seconds(seconds)) {}

bool deezer_quota__::admit() {
  if (requests_ <= 0) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  // Read under the lock, so the queue stays in time order and its front is the oldest.
  clock::time_point now = clock::now();
  while (!admitted_.empty() && now - admitted_.front() >= window_) admitted_.pop_front();
  if (static_cast<int>(admitted_.size()) >= requests_) return false;
  admitted_.push_back(now);
  return true;
}
