// The Web API search, GET /v1/search: tracks by "isrc:" with an optional "year:" range,
// and plain words matched against track, artist and album names.
#pragma once
#include <httplib.h>

#include <string>

#include "catalogue.h"
#include "fake_json.h"

struct search_answer__ {
  int status = 200;
  json_value body;
};

search_answer__ spotify_search(const catalogue__& c, const httplib::Request& req,
                               const std::string& api);
