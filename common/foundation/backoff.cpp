#include "backoff.h"

#include <chrono>
#include <iterator>
#include <thread>

// 7.5 seconds in all: long enough for a service's brief hiccup, short enough that a song
// whose service is out of reach is soon given up.
const int backoff_waits_ms[4] = {500, 1000, 2000, 4000};

bool with_retries(backoff__& service, const std::function<bool()>& try_once) {
  const std::size_t waits = service.down ? 0 : std::size(backoff_waits_ms);
  for (std::size_t wait = 0;; ++wait) {
    if (try_once()) {
      service.down = false;
      return true;
    }
    if (wait == waits) {
      service.down = true;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(backoff_waits_ms[wait]));
  }
}
