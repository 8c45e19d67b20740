// The login's one redirect: a listener on http://127.0.0.1:PORT/callback (the loopback
// address only) waits a bounded time for the browser to come back from the accounts
// service, checks the state, exchanges the code and tells the browser how it went.
#pragma once
#include <functional>
#include <string>

#include "spotify_login.h"

struct spy_login_result__ {
  enum outcome__ {
    granted,         // access_token and refresh_token hold the login
    declined,        // the redirect carried an error (access_denied: the user declined)
    refused,         // the accounts service refused the code (error says why)
    timed_out,       // no redirect within the wait
    no_listener,     // nothing could listen on the loopback address
  };
  outcome__ outcome = no_listener;
  std::string access_token;
  std::string refresh_token;
  std::string error;  // declined, refused: the service's reason (outside text)
};

constexpr int spy_login_wait_seconds = 300;

// Listens on the port (0: any free one; a taken port falls back to a free one, which the
// accounts service accepts in this flow), then calls listening with the authorize address
// to open, the port and whether it fell back, and waits up to wait_seconds. Requests for
// other paths are answered 404 and the wait goes on; a redirect whose state is not this
// login's (never used) or without code or error, 400, and the wait goes on too. Throws
// no_answer__ (no_answer.h) when the code exchange gets no usable answer, spotify_stop__
// (spotify_stop.h) when Spotify asks for a longer wait than a run makes; the browser is
// told at once either way.
spy_login_result__ spy_login(const std::string& client_id, int port, int wait_seconds,
                             const std::function<void(const std::string& address, int port, bool fell_back)>& listening);
