// The Web API search, GET /v1/search: tracks by "isrc:" with an optional "year:" range,
// and plain words matched against track, artist and album names.
#pragma once
#include <httplib.h>
#include <json/json.h>

#include <string>

#include "catalogue.h"

struct search_answer__ {
  int status = 200;
  Json::Value body;
};

search_answer__ spotify_search(const catalogue__& c, const httplib::Request& req,
                               const std::string& api);
