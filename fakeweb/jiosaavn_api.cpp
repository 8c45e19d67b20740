/*
 * Answers two GET routes, album search and album read, from the loaded catalogue, with every reply
 * in compact JSON. The failure check runs before routing, so an unknown path can get the 500 too.
 */
#include "jiosaavn_api.h"

#include "answer.h"
#include "jiosaavn_objects.h"
#include "jiosaavn_search.h"

namespace {

const std::size_t search_hits = 10;

void error_answer(httplib::Response& res, int status, const std::string& message) {
  answer_json(res, status, jiosaavn_error(message), json_style::compact);
}

void search_answer(server_state__& s, const httplib::Request& req, httplib::Response& res) {
  const std::string query = raw_query_value(req, "query");
  json_value v;
  v["status"] = true;
  v["serverTime"] = server_time();
  v["searchQuery"] = query;
  v["results"] = json_value::array();
  // The search returns positions in jiosaavn_albums, not albums, in the order the results are
  // sent.
  for (std::size_t i :
       search_jiosaavn_albums(s.catalogue, query, search_face::json_api, search_hits))
    v["results"].push_back(jiosaavn_search_hit(s.catalogue, s.catalogue.jiosaavn_albums[i], s.base));
  answer_json(res, 200, v, json_style::compact);
}

void album_answer(server_state__& s, const httplib::Request& req, httplib::Response& res) {
  // The map gives the album's position in jiosaavn_albums. A request without an id looks up an
  // empty string, so it takes the same path as an unknown id.
  auto hit = s.catalogue.jiosaavn_album_by_id.find(req.get_param_value("id"));
  if (hit == s.catalogue.jiosaavn_album_by_id.end()) {
    error_answer(res, 404, "404 - Album not found");
    return;
  }
  answer_json(res, 200,
              jiosaavn_album_json(s.catalogue, s.catalogue.jiosaavn_albums[hit->second], s.base),
              json_style::compact);
}

}  // namespace

void jiosaavn_api_answer(server_state__& s, const httplib::Request& req, const std::string& path,
                         httplib::Response& res) {
  if (wait_then_choose(s.options.jiosaavn_api_latency_ms, s.jiosaavn_api_failures)) {
    error_answer(res, 500, "500 - Internal Server Error");
    return;
  }
  if (req.method == "GET" && path == "/albumsearch") return search_answer(s, req, res);
  if (req.method == "GET" && path == "/album") return album_answer(s, req, res);
  // A known path with another method also ends here: a POST to /album gets 404, not 405.
  error_answer(res, 404, "404 - Not Found");
}
