// The Deezer API: albums by id or "upc:", an album's track list, tracks by id or "isrc:".
// Every error but an unknown path comes with HTTP 200, as the service sends it.
#pragma once
#include <httplib.h>

#include <string>

#include "server_state.h"

// path is the request path after the service's prefix, e.g. "/album/upc:724384960650".
void deezer_api_answer(server_state__& s, const httplib::Request& req, const std::string& path,
                       httplib::Response& res);
