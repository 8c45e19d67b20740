/*
 * Answers GET requests for an album, an album's track list or a track with JSON built from the
 * catalogue. A request passes the quota first, then the check of its path, then the lookup, and
 * the object found goes to the builders in deezer_objects. The lookups return pointers into the
 * catalogue's own vectors, null when nothing matches, so the entry function turns null into the
 * "no data" error.
 */
#include "deezer_api.h"

#include <cctype>
#include <vector>

#include "answer.h"
#include "deezer_objects.h"

namespace {

void no_data(httplib::Response& res) {
  answer_json(res, 200, deezer_error("DataException", "no data", 800), json_style::escaped);
}

void not_found(httplib::Response& res) {
  json_value v;
  v["error"] = "Not Found";
  answer_json(res, 404, v, json_style::escaped);
}

bool parse_id(const std::string& text, long long& id) {
  // At most 18 digits keep the value below 10^18, which fits a long long, so the sum below cannot
  // overflow.
  if (text.empty() || text.size() > 18) return false;
  id = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    id = id * 10 + (c - '0');
  }
  return true;
}

bool starts_with(const std::string& text, const std::string& head) {
  return text.compare(0, head.size(), head) == 0;
}

const deezer_album__* find_album(const catalogue__& c, const std::string& key) {
  long long id = 0;
  if (starts_with(key, "upc:")) {
    auto hit = c.deezer_album_by_upc.find(key.substr(4));
    // The maps hold positions in deezer_albums, not the albums themselves.
    return hit == c.deezer_album_by_upc.end() ? nullptr : &c.deezer_albums[hit->second];
  }
  if (!parse_id(key, id)) return nullptr;
  auto hit = c.deezer_album_by_id.find(id);
  return hit == c.deezer_album_by_id.end() ? nullptr : &c.deezer_albums[hit->second];
}

const deezer_track__* find_track(const catalogue__& c, const std::string& key) {
  long long id = 0;
  if (starts_with(key, "isrc:")) {
    std::string isrc = key.substr(5);
    // Upper-casing lets "isrc:" keys in small letters match too. The cast to unsigned char is
    // needed because toupper is undefined for negative values.
    for (char& ch : isrc) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    auto hit = c.deezer_track_by_isrc.find(isrc);
    return hit == c.deezer_track_by_isrc.end() ? nullptr : &c.deezer_tracks[hit->second];
  }
  if (!parse_id(key, id)) return nullptr;
  auto hit = c.deezer_track_by_id.find(id);
  return hit == c.deezer_track_by_id.end() ? nullptr : &c.deezer_tracks[hit->second];
}

void tracks_answer(server_state__& s, const httplib::Request& req, const deezer_album__& album,
                   const std::string& api, httplib::Response& res) {
  int index = 0;
  int limit = 25;
  bool limit_given = req.has_param("limit");
  if ((req.has_param("index") && !parse_count(req.get_param_value("index"), index)) ||
      (limit_given && !parse_count(req.get_param_value("limit"), limit))) {
    answer_json(res, 200, deezer_error("ParameterException", "Wrong parameter", 500),
                json_style::escaped);
    return;
  }
  // A limit of 0 falls back to 25, but limit_given stays true, so the page's addresses then carry
  // "limit=25".
  if (limit == 0) limit = 25;
  answer_json(res, 200, deezer_tracks_page(s.catalogue, album, api, index, limit, limit_given),
              json_style::escaped);
}

}  // namespace

void deezer_api_answer(server_state__& s, const httplib::Request& req, const std::string& path,
                       httplib::Response& res) {
  // Asked before the path is looked at, so requests for unknown paths go through the quota as
  // well.
  if (!s.deezer_quota.admit()) {
    answer_json(res, 200, deezer_error("Exception", "Quota limit exceeded", 4),
                json_style::escaped);
    return;
  }
  std::vector<std::string> parts = split_path(path);
  const std::size_t n = parts.size();
  const bool album_path = n >= 2 && n <= 3 && parts[0] == "album" && !parts[1].empty() &&
                          (n == 2 || parts[2] == "tracks");
  const bool track_path = n == 2 && parts[0] == "track" && !parts[1].empty();
  if (req.method != "GET" || (!album_path && !track_path)) {
    not_found(res);
    return;
  }
  const std::string api = s.base + "/deezer-api";
  if (track_path) {
    const deezer_track__* t = find_track(s.catalogue, parts[1]);
    if (!t) return no_data(res);
    answer_json(res, 200, deezer_track_json(s.catalogue, *t, api), json_style::escaped);
    return;
  }
  const deezer_album__* a = find_album(s.catalogue, parts[1]);
  if (!a) return no_data(res);
  // Three parts can only be album, key and "tracks" here, since the path check let no other form
  // of that length through.
  if (n == 3) return tracks_answer(s, req, *a, api, res);
  answer_json(res, 200, deezer_album_json(s.catalogue, *a, api), json_style::escaped);
}
