// Why the Spotify client cannot go on in this run: Spotify will not answer before a wait
// longer than a run can make, or no valid token can be had. The client throws it from
// where it finds out, so that no caller can take it for "no result"; the run frame catches
// it and ends the run with spotify_stop_message().
#pragma once
#include <string>
#include <utility>

struct spotify_stop__ {
  enum reason__ {
    rate_limited,          // a 429 whose wait is too long, or one 429 too many
    expired_in_run,        // the token expired and no client is known, or again right after a renewal
    no_token_from_client,  // the client got no token (wrong or empty client)
    login_refused,         // the accounts service refused the login's refresh token
  };
  spotify_stop__(reason__ why, long long wait = 0, std::string why_text = std::string())
      : reason(why), wait_seconds(wait), detail(std::move(why_text)) {}
  reason__ reason;
  long long wait_seconds;  // rate_limited: the wait Spotify asked for
  std::string detail;      // login_refused: the service's reason (outside text)
};

extern const char spy_unable_to_get_token_message[];  // no token can be made from the client
extern const char spy_expired_in_run_message[];       // expired, and no client to renew with

// "\tSpotify refused the saved login (REASON): log in again with --login..."; the reason is
// shown without control characters.
std::string spy_login_refused_message(const std::string& reason);

// "\tSpotify asks to wait ..." with the time in seconds and, when long, in minutes or hours.
std::string spy_wait_message(long long seconds);

// The message the run ends with.
std::string spotify_stop_message(const spotify_stop__& stop);
