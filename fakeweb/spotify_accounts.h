// The Spotify accounts service: the client-credentials token endpoint, POST /api/token.
#pragma once
#include <httplib.h>

#include <string>

#include "server_state.h"

// path is the request path after the service's prefix.
void spotify_accounts_answer(server_state__& s, const httplib::Request& req,
                             const std::string& path, httplib::Response& res);
