// The JioSaavn JSON API (the open-source wrapper over JioSaavn's own site API): the album
// search and the album read, its 404 and 500 answers, and the failure knobs.
#pragma once
#include <httplib.h>

#include <string>

#include "server_state.h"

// path is the request path after the service's prefix, e.g. "/albumsearch".
void jiosaavn_api_answer(server_state__& s, const httplib::Request& req, const std::string& path,
                         httplib::Response& res);
