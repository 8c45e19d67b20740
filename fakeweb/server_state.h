// What the services share while the server runs: the catalogue, the options, this server's
// base address, the tokens and logins handed out, the limits and failures, the answer faults, the
// covers made so far and the request logs.
#pragma once
#include <string>

#include "catalogue.h"
#include "cover_store.h"
#include "faults.h"
#include "login_store.h"
#include "options.h"
#include "request_limits.h"
#include "request_log.h"
#include "tokens.h"

struct server_state__ {
  server_state__(const catalogue__& c, const options__& o)
      : catalogue(c),
        options(o),
        tokens(o.token_requests, o.user_tokens),
        rate_limit(o.spotify_429_every, o.spotify_429_at),
        deezer_quota(o.deezer_quota, o.deezer_quota_seconds),
        jiosaavn_api_failures(o.jiosaavn_api_fail_every, o.jiosaavn_api_fail_at),
        proxy_failures(o.proxy_fail_every, o.proxy_fail_at),
        faults(o.faults, o.retry_after < 0 ? 1 : o.retry_after) {}

  const catalogue__& catalogue;
  const options__& options;
  std::string base;  // http://127.0.0.1:PORT
  token_store__ tokens;
  login_store__ logins;
  chosen_requests__ rate_limit;  // Spotify's 429 answers
  deezer_quota__ deezer_quota;
  chosen_requests__ jiosaavn_api_failures;
  chosen_requests__ proxy_failures;
  answer_faults__ faults;
  cover_store__ covers;
  request_log__ log;
  wire_log__ wire_log;
};
