#include "spotify_album.h"

#include "codes.h"
#include "json_read.h"
#include "spotify_link.h"
#include "spotify_request.h"
#include "text.h"

namespace {

// The answer parsed; throws on expiry. False when nothing could be asked.
bool read_answer(const spotify_answer__& answer, Json::Value& value) {
  value = answer.json;
  if (spy_token_expired(value)) throw std::string("AccessTokenExpired");
  return answer.status == 0;
}

}  // namespace

Json::Value spy_get_album_json(std::string link, std::string token, std::string market) {
  std::string id = spy_link_id(link, "album");
  if (id.empty()) return Json::Value();
  std::string market_part = market.empty() ? std::string() : "&market=" + market;

  Json::Value album;
  if (!read_answer(spy_api_get("/v1/albums/" + id + "?" + market_part, token), album))
    return Json::Value();
  const Json::Value& first = json_member(album, "tracks");
  if (!first.isObject()) return Json::Value();
  const Json::Value& first_items = json_member(first, "items");
  if (!first_items.isArray() && !first_items.isNull()) return Json::Value();

  Json::Value& items = album["tracks"]["items"];
  int total = json_int(json_member(first, "total"));
  for (int offset = 50; offset < total; offset += 50) {
    Json::Value page;
    std::string path = "/v1/albums/" + id + "/tracks?limit=50&offset=" + std::to_string(offset) + market_part;
    if (!read_answer(spy_api_get(path, token), page)) return Json::Value();
    const Json::Value& page_items = json_member(page, "items");
    if (!page_items.isArray()) return Json::Value();
    for (const Json::Value& item : page_items) items.append(item);
  }
  return album;
}

Json::Value spy_search_isrc(const std::string& isrc, const std::string& token,
                            const std::string& release_date) {
  // Only a real ISRC goes into the query: an empty one would ask for every track, and any
  // other text could change what is asked.
  if (!valid_isrc(isrc)) return Json::Value();
  std::string query = "isrc%3A" + isrc;
  std::string year = erase_find_found_to_end(release_date, "-");
  int year_value = 0;
  if (!release_date.empty() && s2i(year, &year_value))
    query += "%20year%3A" + std::to_string(year_value - 1) + "-" + year;
  return spy_api_get("/v1/search?q=" + query + "&type=track&market=IN&limit=10", token).json;
}
