// The Spotify accounts service: the token endpoint, POST /api/token (the client-credentials
// grant here, a user's login in spotify_login.h), and the login's /authorize.
#pragma once
#include <httplib.h>

#include <string>

#include "server_state.h"

// path is the request path after the service's prefix.
void spotify_accounts_answer(server_state__& s, const httplib::Request& req,
                             const std::string& path, httplib::Response& res);
// {"error": error, "error_description": description} (no description when empty).
void accounts_error(httplib::Response& res, int status, const std::string& error,
                    const std::string& description);
