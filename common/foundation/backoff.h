// Trying a request again when it got no usable answer: a few tries over some seconds, each
// wait longer than the one before, then the request is given up. A service whose request
// was given up counts as down: its next requests get one try each, without waiting, until
// one is answered, so a run against a service that is gone still ends in reasonable time.
// Songs converted at the same time share a service's state: a wait the service asked for
// holds every request to it, not only the one that was told.
#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>

// The waits, in milliseconds, before the second, third, ... try.
extern const int backoff_waits_ms[4];
// The longest wait a busy service may ask for (its Retry-After) that a try waits out; a
// service that asks for more is given up at once, as one that does not answer.
constexpr int backoff_longest_asked_wait_ms = 30000;

// One per service, for the life of the process, shared by every thread.
struct backoff__ {
  std::atomic<bool> down{false};  // the last request's tries all went without an answer
  std::mutex mutex;
  std::chrono::steady_clock::time_point held_until{};  // guarded by mutex
};

// Runs try_once until it returns true (a usable answer), waiting between the tries. False
// when the tries ran out.
bool with_retries(backoff__& service, const std::function<bool()>& try_once);
// The same for a service that may say how long to wait: a try that gets no usable answer may
// set asked_wait_ms (from a Retry-After); the next wait is then the longer of the two, and
// the service's other requests wait as long before they go out.
bool with_retries_after(backoff__& service, const std::function<bool(int& asked_wait_ms)>& try_once);

// Holds every request to the service (wait_for_service) for the next ms milliseconds, or
// longer when it is held longer already.
void hold_service(backoff__& service, long long ms);
// Returns once the service is no longer held.
void wait_for_service(backoff__& service);

// The seconds of a Retry-After header (whole seconds); 1 when it is absent or not a number.
long long retry_after_seconds(const std::string& text);
