// What the services share while the server runs: the catalogue, the options, this server's
// base address, the tokens handed out, the limits and the request log.
#pragma once
#include <string>

#include "catalogue.h"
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
        deezer_quota(o.deezer_quota, o.deezer_quota_seconds) {}

  const catalogue__& catalogue;
  const options__& options;
  std::string base;  // http://127.0.0.1:PORT
  token_store__ tokens;
  spotify_rate_limit__ rate_limit;
  deezer_quota__ deezer_quota;
  request_log__ log;
};
