#include "request_quota.h"

#include <thread>

void request_quota__::take_turn() {
  std::unique_lock<std::mutex> hold(mutex_);
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    while (!sent_.empty() && now - sent_.front() >= window_) sent_.pop_front();
    if (sent_.size() < requests_) {
      sent_.push_back(now);
      return;
    }
    // The turn is kept while waiting: requests go out in the order they came.
    std::this_thread::sleep_until(sent_.front() + window_);
  }
}
