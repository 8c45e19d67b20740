// The image servers and the image proxy. Spotify covers (BASE/scdn/..., as i.scdn.co)
// answer anyone. JioSaavn covers (BASE/saavncdn/..., as c.saavncdn.com) answer only the
// site's own pages (by Referer), as a hot-link guard does; programs fetch them through the
// proxy (BASE/image-proxy/?url=ORIGIN, as wsrv.nl), which serves any cover of the catalogue.
#pragma once
#include <httplib.h>

#include <string>

#include "server_state.h"

// path is the request path after the service's prefix.
void spotify_cover_answer(server_state__& s, const httplib::Request& req, const std::string& path,
                          httplib::Response& res);
void jiosaavn_cover_answer(server_state__& s, const httplib::Request& req, const std::string& path,
                           httplib::Response& res);
void image_proxy_answer(server_state__& s, const httplib::Request& req, const std::string& path,
                        httplib::Response& res);
