// How every Spotify request is made. Secrets (the Basic client, the Bearer token, a login's
// code or refresh token) travel in the request's headers and body only. A 429 answer is waited
// out as its Retry-After says, by every request to Spotify at the time, and the request made
// again; a wait longer than
// spy_longest_wait seconds, or a 429 that outlasts spy_rate_limit_retries waits, throws
// spotify_stop__ (rate_limited, spotify_stop.h), since no answer can be had in this run.
// An answer nothing can be concluded from (no response, a time-out, a 5xx, a body that is
// not whole JSON) is asked for again after a growing wait (backoff.h); when the tries run
// out, no_answer__ is thrown (no_answer.h), so it never reads as an empty result.
#pragma once
#include <string>

#include "json_read.h"
#include "os_http.h"

struct spotify_answer__ {
  std::string text;   // the answer's body
  int status = -1;    // 0: an answer came; 1: a request that cannot be sent, nothing was asked
  int http_code = 0;  // 0 when nothing was asked
  json_value json;    // the body, parsed whole; null when nothing was asked
};

constexpr long long spy_longest_wait = 60;
constexpr int spy_rate_limit_retries = 5;

// A request that is not sendable as it stands (http_sendable: an outside value that would
// break its address or a header) asks nothing: status 1, empty text, null json. Throws
// no_answer__ when the tries run out.
spotify_answer__ spy_request(const http_request__& request);

// GET of the Web API path (it begins "/v1/") with the token as bearer.
spotify_answer__ spy_api_get(const std::string& path, const std::string& token);

// True when the answer's error says the access token expired, in the older wording or in
// the one that since 2026 stands for missing, invalid and expired tokens alike.
bool spy_token_expired(const json_value& answer);
