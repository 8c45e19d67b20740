#include "deezer_api.h"

#include <chrono>
#include <iterator>
#include <thread>

#include "backoff.h"
#include "codes.h"
#include "json_read.h"
#include "json_write.h"
#include "no_answer.h"
#include "request_quota.h"
#include "settings.h"
#include "web_request.h"

namespace {

// Deezer counts 50 requests in any 5 seconds; these waits add up to more than one window.
const int quota_waits_ms[] = {1000, 2000, 3000, 5000, 5000};
// The songs in flight keep below that together, with room for the clocks of the two sides.
request_quota__ deezer_quota(45, 5000);

// Deezer's error codes (every error comes with HTTP 200).
constexpr int quota_code = 4;      // "Quota limit exceeded"
constexpr int no_data_code = 800;  // "no data": what was asked for does not exist

// Addresses taken from answers are followed only when they lead back to the Deezer API: any
// other text (another scheme, another host, a word that is no address) is never asked for.
bool deezer_address(const std::string& address) {
  const std::string base = settings().deezer_api_url + "/";
  return address.compare(0, base.size(), base) == 0;
}

}  // namespace

std::string deezer_get(const std::string& address, json_value& value) {
  static backoff__ deezer;
  value = json_value();
  if (!http_address_ok(address)) return std::string();
  std::string text;
  std::size_t quota_waits = 0;  // for the whole request, over all its tries
  bool answered = with_retries(deezer, [&] {
    for (;;) {
      deezer_quota.take_turn();
      web_answer__ answer = web_get(address);
      json_value parsed;
      if (!usable_json_answer(answer, parsed)) return false;
      const json_value& error = json_member(parsed, "error");
      int code = json_int(json_member(error, "code"));
      if (error.is_null() || code == no_data_code) {
        value = parsed;
        text = answer.text;
        return true;
      }
      // Any other error ("Service busy", an unknown path, ...) says nothing about the album
      // or the track: it is asked again like a server error.
      if (code != quota_code || quota_waits == std::size(quota_waits_ms)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(quota_waits_ms[quota_waits++]));
    }
  });
  if (!answered) throw no_answer__{"Deezer"};
  return text;
}

std::string deezer_album_by_upc(const std::string& upc, json_value& value) {
  std::size_t first = upc.find_first_not_of('0');
  std::string bare = first == std::string::npos ? std::string() : upc.substr(first);
  // No UPC (an album known by its EAN only), or not one: no Deezer album can match, no request.
  if (!valid_upc(bare)) {
    value = json_value();
    return std::string();
  }
  return deezer_get(settings().deezer_api_url + "/album/upc:" + bare, value);
}

std::string deezer_album_tracks(const std::string& tracklist_address) {
  if (!deezer_address(tracklist_address)) return std::string();
  json_value list;
  std::string text = deezer_get(tracklist_address, list);
  const json_value& first_data = json_member(list, "data");
  if (!first_data.is_array()) return text;
  std::string next = json_text(json_member(list, "next"));
  if (next.empty()) return text;

  // More pages: gather every track into the first page's answer.
  json_value all = list;
  all.erase("next");
  for (int pages = 1; !next.empty() && pages < 1000; ++pages) {
    if (!deezer_address(next)) return std::string();
    json_value page;
    deezer_get(next, page);
    const json_value& data = json_member(page, "data");
    if (!data.is_array()) return std::string();  // a list known to be incomplete is no list
    for (const json_value& track : data) all["data"].push_back(track);
    next = json_text(json_member(page, "next"));
  }
  if (!all.contains("total")) all["total"] = all["data"].size();
  return json_written(all);
}

std::string deezer_track_by_isrc(const std::string& isrc, json_value& value) {
  // Only a real ISRC is asked for: an empty one can match nothing, another text could
  // change the address.
  if (!valid_isrc(isrc)) {
    value = json_value();
    return std::string();
  }
  return deezer_get(settings().deezer_api_url + "/track/isrc:" + isrc, value);
}
