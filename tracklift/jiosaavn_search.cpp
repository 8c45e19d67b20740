/*
 * Collects the JioSaavn albums that may hold a track and orders them by name. js_album_search
 * fetches raw hits, merge_results joins the hits of two searches, and candidates_of turns them
 * into js_tag__ records. For a track with siblings on Spotify, isrc_sibling_search widens the
 * covers and years to compare and adds a second search's hits to the same results. Both name tests
 * go through candidate_name, so they see a title in the same form.
 */
#include "jiosaavn_search.h"

#include <algorithm>

#include "encoders.h"
#include "jiosaavn_links.h"
#include "jiosaavn_requests.h"
#include "json_read.h"
#include "settings.h"
#include "spotify_album.h"
#include "song_titles.h"
#include "spotify_names.h"
#include "text.h"

namespace {

// "2019-05-17" gives "2019".
std::string year_of(const std::string& date) { return erase_find_found_to_end(date, "-"); }

bool begins_with(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

}  // namespace

json_value js_album_search(const std::string& query) {
  std::string answer = jiosaavn_api_get(settings().jiosaavn_api_url + "/albumsearch?query=" + url_encoder(query));
  json_value value;
  // A reference left in a title must not end the JSON string it stands in.
  str2json(decode_html_chars(answer, 1), value, nullptr);
  const json_value& results = json_member(value, "results");
  // Both merge_results and candidates_of take the null value as a search without hits.
  return results.is_array() ? results : json_value();
}

void merge_results(json_value& first, const json_value& second) {
  // An empty or null first is replaced whatever second is, so it can still be null afterwards.
  if (!first.is_array() || first.empty()) {
    first = second;
    return;
  }
  if (!second.is_array()) return;
  for (const json_value& hit : second) first.push_back(hit);
}

std::vector<js_tag__> candidates_of(json_value& results) {
  std::vector<js_tag__> candidates;
  if (!results.is_array()) return candidates;
  for (json_value& hit : results) {
    // A hit whose page is not a JioSaavn album's names no album to read or store.
    if (!hit.is_object() || !jiosaavn_album_link(json_text(json_member(hit, "url")))) continue;
    std::string image = replace_string_all(json_text(json_member(hit, "image")), "150x150.jpg", "500x500.jpg", 0);
    hit["image"] = image;
    // An id that is no integer is left empty and the hit kept, since get_album_id can still look
    // for one in the album's page.
    std::string id = json_text(json_member(hit, "id"));
    candidates.push_back({image, json_text(json_member(hit, "title")), json_text(json_member(hit, "url")),
                          is_int(id) ? id : std::string()});
  }
  return candidates;
}

std::string first_name(const std::string& names) { return erase_find_found_to_end(names, ","); }

void isrc_sibling_search(const spy_tag__& track, const std::string& year, sibling_search__& search,
                         json_value& results, spotify_session__& session) {
  // The token comes in as an argument, not from session, so that the search made again after a
  // renewal uses the new one.
  json_value answer = spy_with_renewal(session, [&](const std::string& token) {
    return spy_search_isrc(track.isrc, token, track.release_date);
  });
  search.album = extract_album(track.album);
  search.title = extract_title(track.title);

  const json_value& tracks = json_member(answer, "tracks");
  // A total of exactly 1 leaves no other release to compare, so the items are not looked at.
  if (tracks.is_object() && json_int(json_member(tracks, "total")) != 1) {
    for (const json_value& item : json_elements(json_member(tracks, "items"))) {
      const json_value& album = json_member(item, "album");
      std::string album_name = json_text(json_member(album, "name"));
      std::string name = json_text(json_member(item, "name"));
      if (valid_album_title(album_name) || valid_album_title(name)) continue;
      // The album must begin with the film's name, while the song's may stand anywhere in the
      // track's name; both comparisons are case-sensitive.
      if (!begins_with(album_name, search.album) || name.find(search.title) == std::string::npos) continue;
      // A release without a cover has nothing to compare.
      std::string cover = json_text(json_member(json_element(json_member(album, "images"), 0), "url"));
      if (cover.empty()) continue;
      // Cover and year are added together, so equal positions in the two lists belong to one
      // release, provided the caller put in one of each beforehand.
      search.covers.push_back(cover);
      search.years.push_back(year_of(json_text(json_member(album, "release_date"))));
    }
  }

  // Song "S" from film "F" in 2019 is searched as "S+F++2019". When both are "F", the first of the
  // artists "A, B" takes the film's place: "F+A++2019". With no artist either, "F++2019" is left.
  std::string secondary = search.album == search.title ? first_name(track.artists) : search.album;
  if (!secondary.empty()) secondary += "+";
  merge_results(results, js_album_search(search.title + "+" + secondary + "+" + year));
}

std::string without_album_suffixes(std::string name) {
  for (const char* suffix : {" (Original Motion Picture Soundtrack)", " - Single", " (OST)"})
    name = replace_string_all(name, suffix, "", 0);
  return name;
}

namespace {

// Folding comes last, because the suffixes are matched in their exact spelling and capitals.
std::string candidate_name(const std::string& candidate_title, bool from) {
  std::string name = without_album_suffixes(candidate_title);
  if (from) name = extract_album(name);
  return folded_text(name);
}

}  // namespace

// Only the candidate's title is folded here, so album must come in folded already. An empty string
// on either side fits any name, as finding "" succeeds.
bool album_name_fits(const std::string& candidate_title, const std::string& album, bool from) {
  const std::string name = candidate_name(candidate_title, from);
  return name.find(album) != std::string::npos || album.find(name) != std::string::npos;
}

// Nothing is dropped, only moved. As in album_name_fits, album is compared as it stands and must
// be folded beforehand.
void same_names_first(std::vector<js_tag__>& candidates, const std::string& album, bool from) {
  std::stable_partition(candidates.begin(), candidates.end(),
                        [&](const js_tag__& c) { return candidate_name(c.title, from) == album; });
}
