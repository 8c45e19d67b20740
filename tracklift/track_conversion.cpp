#include "track_conversion.h"

#include <algorithm>

#include "browser_fallback.h"
#include "caches.h"
#include "companion_client.h"
#include "covers.h"
#include "debug_lines.h"
#include "encoders.h"
#include "files.h"
#include "jiosaavn_album.h"
#include "jiosaavn_links.h"
#include "jiosaavn_search.h"
#include "json_read.h"
#include "outcomes.h"
#include "song_work.h"
#include "settings.h"
#include "site_search_page.h"
#include "song_matching.h"
#include "song_titles.h"
#include "spotify_names.h"
#include "text.h"

namespace {

// The album cache finds the track when its value is an album link, the album's file is there
// and whole, and it holds the song. An album that lacks the song leaves the track to the
// searches: a release of another year with the same artwork may hold it.
bool found_by_album_cache(const spy_tag__& track) {
  std::string album_link = album_cache_value(track.album_link);
  if (!jiosaavn_album_link(album_link)) return false;
  json_value album;
  if (!str2json(text_to_string(album_file(album_link)), album, nullptr) || !album.is_object() ||
      !album.contains("albumid"))
    return false;
  if (!match_song_in_album(track, album, album_line__::remember)) return false;
  note_found(reason__::cache);
  return true;
}

}  // namespace

query_parts__ query_parts(const spy_tag__& track) {
  query_parts__ q;
  q.album = without_album_suffixes(track.album);
  q.primary = track.title;
  if (folded_text(q.album) == folded_text(track.title)) {
    q.secondary = first_name(track.artists);
  } else if (str_find(track.title, " - ", 0) && q.album.compare(0, track.title.size(), track.title) == 0) {
    q.primary = q.album;
    q.secondary = first_name(track.artists);
  } else {
    q.secondary = q.album;
  }
  return q;
}

void convert_track(spy_tag__& track, std::uint64_t index, spotify_session__& session) {
  const long long seconds = track_seconds(track);
  // A track no longer available has no link (and no length): nothing to look for.
  if (seconds <= 0 || track.link.empty()) return;

  // A cached value that is no JioSaavn song link (a damaged line) is no hit: searched again.
  std::string cached = song_cache_value(track.link);
  if (jiosaavn_song_link(cached)) {
    song_found(cached);
    note_found(reason__::cache);
    return;
  }
  if (found_by_album_cache(track)) return;

  query_parts__ q = query_parts(track);
  std::string album = q.album;
  std::string title = track.title;
  const std::string year = erase_find_found_to_end(track.release_date, "-");
  site_search__ site;
  site.address = settings().jiosaavn_web_url + "/search/album/" +
                 url_encoder("\"" + q.primary + "\" \"" + q.secondary + "\" " + year);
  const std::string api_query = q.primary + "+" + q.secondary + "+" + year;
  debug_print("\n\n " + std::to_string(index + 1) + ".\t      " + shown(title) + "|" + std::to_string(seconds) + "|" +
              shown(album) + "|" + shown(track.release_date) + "\n");
  debug_print("\n\t      " + shown(api_query));

  json_value results = js_album_search(api_query);
  sibling_search__ siblings;
  siblings.covers = {track.cover};
  siblings.years = {year};
  if (valid_album_title(album) && valid_album_title(title)) {
    isrc_sibling_search(track, year, siblings, results, session);
    album = siblings.album;
    title = siblings.title;
  }
  std::vector<js_tag__> candidates = candidates_of(results);

  site.years = siblings.years;
  std::sort(site.years.begin(), site.years.end());
  for (const std::string& cover : siblings.covers) {
    std::string path = spotify_cover_path(cover);
    if (!download_cover(cover, path)) return note_miss(reason__::unusable_answer);
    site.cover_paths.push_back(path);
  }
  site.album = folded_text(album);
  site.from = valid_album_title(track.title) && valid_album_title(track.album);
  same_names_first(candidates, site.album, site.from);
  if (!candidates.empty()) debug_print("\n");

  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const js_tag__& candidate = candidates[i];
    debug_print(candidate_line(i + 1, candidate.title));
    if (!album_name_fits(candidate.title, site.album, site.from)) continue;
    debug_print(" ---- ");
    std::string cover_path = jiosaavn_cover_path(candidate.image);
    if (!download_cover(proxied_cover_address(candidate.image, settings().image_proxy_url), cover_path))
      return note_miss(reason__::unusable_answer);
    start_server();
    if (compare_covers(site.cover_paths, cover_path) < 0) {
      note_miss(reason__::cover_differs);
      continue;
    }
    // The search hit's id is the album's: no page needs to be read for it.
    json_value album_value;
    if (candidate.album_id.empty() || !read_album(candidate.url, candidate.album_id, album_value))
      return note_miss(reason__::unusable_answer);
    // Another candidate may hold the song: an edition, or the album of the track's year.
    const std::string link = song_of_the_years(track, album_value, site, true);
    if (link.empty()) continue;
    if (record_song(track, album_value, link, album_line__::store)) note_found(reason__::album_search);
    debug_print(" ++++ ");
    return;
  }

  for (const js_tag__& candidate : candidates) site.tried_paths.push_back(album_path(candidate.url));
  std::sort(site.tried_paths.begin(), site.tried_paths.end());
  site.api_candidates = candidates.size();
  browser_fallback(track, site);
}
