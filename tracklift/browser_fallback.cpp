/*
 * Searches the JioSaavn site through the companion's browser for a track that is still without a
 * song, and settles it with one album at most. Hits pass from cheap tests to costly ones: name,
 * album read, song and year, then cover. Albums whose song is of another year gather in
 * search.other_years, which may already hold some from the JSON API, and are tried only after the
 * last hit.
 */
#include "browser_fallback.h"

#include <algorithm>
#include <cstdlib>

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
#include "text.h"

namespace {

// Whether the album's cover looks like one of the track's; ok is cleared when the cover cannot
// be had, which concludes nothing.
bool album_cover_fits(json_value& album, const site_search__& search, bool& ok) {
  // Asks for the larger picture and writes its address back into the album, so the album later
  // given to record_song carries it.
  std::string image = replace_string_all(json_text(json_member(album, "image")), "150x150.jpg", "500x500.jpg", 0);
  album["image"] = image;
  std::string cover_path = jiosaavn_cover_path(image);
  ok = download_cover(proxied_cover_address(image, settings().image_proxy_url), cover_path) != 0;
  return ok && compare_covers(search.cover_paths, cover_path) >= 0;
}

}  // namespace

// For "2015" against "2013" and "2016" the distances are 2 and 1, so the result is 1. Entries that
// do not read as numbers are skipped.
long long years_off(const std::string& year, const std::vector<std::string>& years) {
  long long nearest = 1000;
  int value = 0, other = 0;
  if (year.empty() || !s2i(year, &value)) return nearest;
  for (const std::string& y : years)
    if (!y.empty() && s2i(y, &other)) nearest = std::min<long long>(nearest, std::llabs(value - other));
  return nearest;
}

std::string song_of_the_years(const spy_tag__& track, const json_value& album, site_search__& search,
                              bool cover_matched) {
  song_found__ song = song_in_album(track, album);
  if (song.link.empty()) return "";
  // A song without a readable year comes out at 1000, so it is set aside and sorted behind nearer
  // years, not dropped.
  const long long off = years_off(song.year, search.years);
  if (off == 0) return song.link;
  search.other_years.push_back({album, song.link, off, cover_matched});
  return "";
}

void browser_fallback(const spy_tag__& track, site_search__& search) {
  debug_print("   >>>>   Chrome Driver");
  const bool chrome_search = chrome_search_on();
  if (chrome_search) debug_print(" - " + erase_rfind(search.address, "/"));
  if (search.api_candidates == 0) debug_print("\n");

  // Must come before rendered_page, which counts an answer only while the companion runs.
  start_server();
  std::vector<js_tag__> hits;
  js_ate(rendered_page(search.address), hits);
  // The binary search relies on tried_paths being sorted.
  if (!chrome_search)
    hits.erase(std::remove_if(hits.begin(), hits.end(),
                              [&](const js_tag__& hit) {
                                return std::binary_search(search.tried_paths.begin(), search.tried_paths.end(),
                                                          album_path(hit.url));
                              }),
               hits.end());
  // The first hit that passes every test wins, so this order decides between several that would.
  same_names_first(hits, search.album, search.from);

  for (std::size_t j = 0; j < hits.size(); ++j) {
    const js_tag__& hit = hits[j];
    // Numbering goes on from the API's candidates: after 3 of them the first hit here is number 4.
    debug_print(candidate_line(search.api_candidates + j + 1, hit.title));
    if (!album_name_fits(hit.title, search.album, search.from)) continue;

    std::string album_id = get_album_id(hit.url);
    json_value album;
    if (album_id.empty() || !read_album(hit.url, album_id, album)) return note_miss(reason__::unusable_answer);
    // An album of another year: its cover is compared only if none of the track's years turns up.
    const std::string link = song_of_the_years(track, album, search, false);
    // Either the album lacks the song or it was just set aside for the second loop.
    if (link.empty()) continue;
    debug_print(" ---- ");
    bool ok = false;
    if (album_cover_fits(album, search, ok)) {
      // The search ends here even if record_song returns false; then no success is noted.
      if (record_song(track, album, link, album_line__::store)) note_found(reason__::site_search);
      debug_print(" ++++ ");
      return;
    }
    if (!ok) return note_miss(reason__::unusable_answer);
    note_miss(reason__::cover_differs);
  }

  // No album of the track's years: the nearest other year, the JSON API's first among equals.
  std::stable_sort(search.other_years.begin(), search.other_years.end(),
                   [](const other_year__& a, const other_year__& b) { return a.years_off < b.years_off; });
  for (other_year__& other : search.other_years) {
    bool ok = true;
    // A cover matched earlier is not downloaded again. One that differs moves on to the next
    // nearest year, while one that cannot be had ends the search.
    if (!other.cover_matched && !album_cover_fits(other.album, search, ok)) {
      if (!ok) return note_miss(reason__::unusable_answer);
      note_miss(reason__::cover_differs);
      continue;
    }
    // The API road compared its albums' covers before; the site's are compared here.
    if (record_song(track, other.album, other.link, album_line__::none))
      note_found(other.cover_matched ? reason__::album_search : reason__::site_search);
    debug_print("\n\t      another year: " + shown(song_text(other.album, "title")) + " ++++ ");
    return;
  }
}
