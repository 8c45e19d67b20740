// The JioSaavn web site: album pages rendered by the server with the page state embedded
// (the album's numeric id after "album_id":" and, for some albums, "params":{"albumid":"),
// song pages, and the album search page, whose hit list a script builds in the browser after
// a delay from the site's own search call (api.php), so that a plain GET sees no hit.
#pragma once
#include <httplib.h>

#include <string>

#include "server_state.h"

// path is the request path after the service's prefix, e.g. "/album/drive/SG7tqyDYavU_".
void jiosaavn_web_answer(server_state__& s, const httplib::Request& req, const std::string& path,
                         httplib::Response& res);
