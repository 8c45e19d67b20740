/*
 * Repeats a failing request with growing waits and keeps per service what was learned.
 * with_retries_after does the work: before each try it lets wait_for_service pass any hold, and a
 * wait asked for by the service is put into held_until, where other threads' requests meet it too.
 */
#include "backoff.h"

#include <algorithm>
#include <iterator>
#include <thread>

// 7.5 seconds in all: long enough for a service's brief hiccup, short enough that a song
// whose service is out of reach is soon given up.
const int backoff_waits_ms[4] = {500, 1000, 2000, 4000};

bool with_retries(backoff__& service, const std::function<bool()>& try_once) {
  return with_retries_after(service, [&](int&) { return try_once(); });
}

bool with_retries_after(backoff__& service, const std::function<bool(int& asked_wait_ms)>& try_once) {
  // Read once per request: 4 waits make 5 tries, and a service that is down gets a single one.
  const std::size_t waits = service.down ? 0 : std::size(backoff_waits_ms);
  for (std::size_t wait = 0;; ++wait) {
    wait_for_service(service);
    int asked = 0;
    if (try_once(asked)) {
      service.down = false;
      return true;
    }
    // Also keeps the index below in range, as the last try returns here.
    if (wait == waits || asked > backoff_longest_asked_wait_ms) {
      service.down = true;
      return false;
    }
    if (asked > 0) hold_service(service, asked);
    // If 3000 ms are asked for after the first try, the wait is 3000 and not 500; after the fourth
    // try, 4000 outweighs it.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(backoff_waits_ms[wait], asked)));
  }
}

void hold_service(backoff__& service, long long ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  std::lock_guard<std::mutex> hold(service.mutex);
  service.held_until = std::max(service.held_until, until);
}

void wait_for_service(backoff__& service) {
  // Another thread may extend the hold during the sleep, so it is read again afterwards. The lock
  // is released before sleeping to let that happen.
  for (;;) {
    std::chrono::steady_clock::time_point until;
    {
      std::lock_guard<std::mutex> hold(service.mutex);
      until = service.held_until;
    }
    if (until <= std::chrono::steady_clock::now()) return;
    std::this_thread::sleep_until(until);
  }
}

long long retry_after_seconds(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return 1;
  long long seconds = 0;
  for (char c : text) {
    seconds = seconds * 10 + (c - '0');
    // Stopping here also keeps a long row of digits from overflowing.
    if (seconds > 10000000000LL) break;  // already far beyond any wait that is slept
  }
  return seconds < 1 ? 1 : seconds;
}
