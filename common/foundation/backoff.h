// Trying a request again when it got no usable answer: a few tries over some seconds, each
// wait longer than the one before, then the request is given up. A service whose request
// was given up counts as down: its next requests get one try each, without waiting, until
// one is answered, so a run against a service that is gone still ends in reasonable time.
#pragma once
#include <functional>

// The waits, in milliseconds, before the second, third, ... try.
extern const int backoff_waits_ms[4];

// One per service, for the life of the process.
struct backoff__ {
  bool down = false;  // the last request's tries all went without an answer
};

// Runs try_once until it returns true (a usable answer), waiting between the tries. False
// when the tries ran out.
bool with_retries(backoff__& service, const std::function<bool()>& try_once);
