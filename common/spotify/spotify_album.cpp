/*
 * Reads an album with its complete track list, and searches tracks by ISRC. The album's own answer
 * brings the first tracks; the loop then asks for the later pages and appends their items to that
 * same JSON value, which is returned. Both functions get their answers through spy_api_get, but
 * only the album reader passes them through read_answer, where an expired token turns into an
 * exception.
 */
#include "spotify_album.h"

#include "codes.h"
#include "json_read.h"
#include "spotify_link.h"
#include "spotify_request.h"
#include "text.h"

namespace {

// The answer parsed; throws on expiry. False when nothing could be asked.
bool read_answer(const spotify_answer__& answer, json_value& value) {
  value = answer.json;
  if (spy_token_expired(value)) throw std::string("AccessTokenExpired");
  return answer.status == 0;
}

}  // namespace

json_value spy_get_album_json(std::string link, std::string token, std::string market) {
  std::string id = spy_link_id(link, "album");
  if (id.empty()) return json_value();
  // The leading "&" lets the same part follow the "?" of the album request and the offset of each
  // page request.
  std::string market_part = market.empty() ? std::string() : "&market=" + market;

  json_value album;
  if (!read_answer(spy_api_get("/v1/albums/" + id + "?" + market_part, token), album)) return json_value();
  const json_value& first = json_member(album, "tracks");
  if (!first.is_object()) return json_value();
  const json_value& first_items = json_member(first, "items");
  if (!first_items.is_array() && !first_items.is_null()) return json_value();

  json_value& items = album["tracks"]["items"];
  int total = json_int(json_member(first, "total"));
  // A total of 120 asks for offsets 50 and 100; a total of 50 or less asks for no further page.
  for (int offset = 50; offset < total; offset += 50) {
    json_value page;
    std::string path = "/v1/albums/" + id + "/tracks?limit=50&offset=" + std::to_string(offset) + market_part;
    // One failed page gives up the whole album, so a caller never takes a shortened track list for
    // a full one.
    if (!read_answer(spy_api_get(path, token), page)) return json_value();
    const json_value& page_items = json_member(page, "items");
    if (!page_items.is_array()) return json_value();
    for (const json_value& item : page_items) items.push_back(item);
  }
  return album;
}

json_value spy_search_isrc(const std::string& isrc, const std::string& token,
                           const std::string& release_date) {
  // Only a real ISRC goes into the query: an empty one would ask for every track, and any
  // other text could change what is asked.
  if (!valid_isrc(isrc)) return json_value();
  std::string query = "isrc%3A" + isrc;
  std::string year = erase_find_found_to_end(release_date, "-");
  int year_value = 0;
  // Without a date, or with a year that is no number, the search runs on the ISRC alone;
  // 2020-05-01 adds the range 2019-2020.
  if (!release_date.empty() && s2i(year, &year_value))
    query += "%20year%3A" + std::to_string(year_value - 1) + "-" + year;
  return spy_api_get("/v1/search?q=" + query + "&type=track&market=IN&limit=10", token).json;
}
