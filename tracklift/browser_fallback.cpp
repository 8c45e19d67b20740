#include "browser_fallback.h"

#include <algorithm>

#include "companion_client.h"
#include "covers.h"
#include "debug_lines.h"
#include "jiosaavn_album.h"
#include "jiosaavn_search.h"
#include "json_read.h"
#include "outcomes.h"
#include "settings.h"
#include "site_search_page.h"
#include "song_matching.h"
#include "spotify_names.h"
#include "text.h"

bool album_has_song_of_year(const Json::Value& album, const site_search__& search) {
  for (const Json::Value& song : json_member(album, "songs")) {
    int length = parse_duration(json_text(json_member(song, "duration")));
    if (length < 0 || std::llabs(length - search.seconds) > 4) continue;
    std::string name = remove_spchar(song_text(song, "song"));
    if (search.title.find(name) == std::string::npos && name.find(search.title) == std::string::npos) continue;
    std::string year = erase_find_found_to_end(json_text(json_member(song, "release_date")), "-");
    if (std::find(search.years.begin(), search.years.end(), year) != search.years.end()) return true;
  }
  return false;
}

void browser_fallback(const spy_tag__& track, std::uint64_t index, const site_search__& search) {
  debug_print("   >>>>   Chrome Driver");
  const bool chrome_search = chrome_search_on();
  if (chrome_search) debug_print(" - " + erase_rfind(search.address, "/"));
  if (search.api_candidates == 0) debug_print("\n");

  start_server();
  std::vector<js_tag__> hits;
  js_ate(rendered_page(search.address), hits);
  if (!chrome_search)
    hits.erase(std::remove_if(hits.begin(), hits.end(),
                              [&](const js_tag__& hit) {
                                return std::binary_search(search.tried_paths.begin(), search.tried_paths.end(),
                                                          album_path(hit.url));
                              }),
               hits.end());

  for (std::size_t j = 0; j < hits.size(); ++j) {
    const js_tag__& hit = hits[j];
    debug_print(candidate_line(search.api_candidates + j + 1, hit.title));
    if (!album_name_fits(hit.title, search.album, search.from)) continue;

    std::string album_id = get_album_id(hit.url);
    Json::Value album;
    if (album_id.empty() || !read_album(hit.url, album_id, album)) return note_miss(reason__::unusable_answer);
    if (!album_has_song_of_year(album, search)) {
      note_miss(reason__::song_not_in_album);
      continue;
    }
    debug_print(" ---- ");

    std::string image = replace_string_all(json_text(json_member(album, "image")), "150x150.jpg", "500x500.jpg", 0);
    album["image"] = image;
    std::string cover_path = jiosaavn_cover_path(image);
    if (!download_cover(proxied_cover_address(image, settings().image_proxy_url), cover_path))
      return note_miss(reason__::unusable_answer);
    if (compare_covers(search.cover_paths, cover_path) >= 0) {
      if (match_song_in_album(track, album, index, true)) note_found(reason__::site_search);
      debug_print(" ++++ ");
      return;
    }
    note_miss(reason__::cover_differs);
  }
}
