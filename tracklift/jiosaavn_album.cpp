/*
 * Takes an album's id from its web page and the album's JSON from a file in the work folder,
 * asking the API when that file does not serve. An API answer is parsed and tested for the wanted
 * member before it reaches the file, so a later call for the same link can read it back without a
 * request.
 */
#include "jiosaavn_album.h"

#include "files.h"
#include "jiosaavn_requests.h"
#include "json_read.h"
#include "run_state.h"
#include "settings.h"
#include "text.h"
#include "tracklift_folders.h"

namespace {

bool usable(const json_value& value, const std::string& member) {
  return member.empty() || (value.is_object() && value.contains(member));
}

}  // namespace

std::string album_file(const std::string& album_link) {
  return album_jsons_f + file_name_of(erase_rfind(album_link, "/"), ".json");
}

int download_or_read_json(const std::string& address, const std::string& file, json_value& value,
                          const std::string& member) {
  value = json_value();
  if (str2json(text_to_string(file), value, nullptr) && usable(value, member)) return 1;
  std::string answer = jiosaavn_api_get(address);
  // Cleared once more: the file may have parsed and yet lacked member, and its content must not
  // mix with the answer's.
  value = json_value();
  if (!str2json(answer, value, nullptr) || !usable(value, member)) return 0;
  // The answer already stands in value, so a failed write still returns 1 and only raises
  // cache_unwritten.
  if (!write_to_text(file, answer, 0, 0)) cache_unwritten = true;
  return 1;
}

bool read_album(const std::string& album_link, const std::string& album_id, json_value& album) {
  // The id goes into the request address unencoded, so anything but an integer is turned down
  // before the file is even read.
  if (!is_int(album_id)) return false;
  return download_or_read_json(settings().jiosaavn_api_url + "/album?id=" + album_id, album_file(album_link), album,
                               "albumid") == 1;
}

std::string album_id_in_page(const std::string& page) {
  // The first marker found decides: when its value is no integer the result is empty, and the
  // second marker is not tried.
  for (const char* marker : {"\"params\":{\"albumid\":\"", "\"album_id\":\""}) {
    std::size_t at = page.find(marker);
    if (at == std::string::npos) continue;
    at += std::string(marker).size();
    std::size_t end = page.find('"', at);
    if (end == std::string::npos) return std::string();
    std::string id = page.substr(at, end - at);
    return is_int(id) ? id : std::string();
  }
  return std::string();
}

std::string get_album_id(const std::string& page_address) {
  return album_id_in_page(jiosaavn_page_get(page_address));
}
