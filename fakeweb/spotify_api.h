// The Spotify Web API: playlists and their entries, albums and their tracks, tracks and
// the search, behind the token check and the rate limit.
#pragma once
#include <httplib.h>

#include <string>

#include "server_state.h"

// path is the request path after the service's prefix, e.g. "/v1/albums/ID".
void spotify_api_answer(server_state__& s, const httplib::Request& req, const std::string& path,
                        httplib::Response& res);
