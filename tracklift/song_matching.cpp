/*
 * Picks the one song of an album answer that fits a track and records its link. Titles, singers
 * and lengths from both sides are first brought to comparable forms, then each song is filtered by
 * title, length, link and singers, and the survivors are ranked. A tie for the best rank counts as
 * a miss. The recording half checks the link before it touches the run state or the caches.
 */
#include "song_matching.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "caches.h"
#include "encoders.h"
#include "jiosaavn_links.h"
#include "json_read.h"
#include "outcomes.h"
#include "psv.h"
#include "run_state.h"
#include "song_titles.h"
#include "song_work.h"
#include "spotify_names.h"
#include "text.h"

namespace {

constexpr long long equal_title_tolerance = 8;
constexpr long long decorated_title_tolerance = 4;

// The folded names of a list split at sep; names that fold to nothing are no names.
std::vector<std::string> folded_names(const std::string& joined, char sep) {
  std::vector<std::string> parts, names;
  separate_columns(joined, parts, sep);
  for (const std::string& part : parts) {
    std::string name = folded_name(part);
    if (!name.empty()) names.push_back(name);
  }
  // The order serves both std::unique, which only drops neighbours, and the binary search in
  // song_in_album. Without duplicates, the count of artists found can equal artists.size() only
  // when each one is present.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::string year_of(const std::string& date) { return erase_find_found_to_end(date, "-"); }

}  // namespace

int parse_duration(const std::string& text) {
  std::vector<std::string> parts;
  separate_columns(text, parts, ':');
  if (parts.empty() || parts.size() > 3) return -1;
  long long seconds = 0;
  for (const std::string& part : parts) {
    int value = 0;
    if (part.empty() || !s2i(part, &value)) return -1;
    // Each further part shifts the sum by 60: "1:02:03" goes 1, 62, 3723. Checking the limit in
    // every round keeps the next multiplication and the final cast in range.
    seconds = seconds * 60 + value;
    if (seconds > 0x7FFFFFFF) return -1;
  }
  return static_cast<int>(seconds);
}

long long track_seconds(const spy_tag__& track) {
  // At most 15 characters keeps std::stoll from throwing for a number out of range.
  if (track.duration.empty() || track.duration.size() > 15 || !is_int(track.duration)) return -1;
  return std::stoll(track.duration) / 1000;
}

std::string song_text(const json_value& song, const char* member) {
  return decode_html_chars(json_text(json_member(song, member)), 0);
}

song_found__ song_in_album(const spy_tag__& track, const json_value& album) {
  const long long seconds = track_seconds(track);
  const std::vector<std::string> artists = folded_names(track.artists, ',');
  if (seconds <= 0 || artists.empty()) return {};
  // When the track's album name carries the title, that title is the one looked for, and song
  // names of the same form are reduced likewise below.
  const bool from = valid_album_title(track.album) != 0;
  const std::string wanted = from ? extract_title(track.album) : track.title;

  // Lower is better: title, unknown length, some artists missing, distance.
  using rank__ = std::tuple<int, int, int, long long>;
  // Holds no real rank until best_song is set, so the comparison below tests the pointer first.
  rank__ best{};
  const json_value* best_song = nullptr;
  reason__ nearest = reason__::song_not_in_album;  // what kept the nearest song from fitting
  int alike = 0;  // other songs that fit just as well: no way to tell which is the track
  for (const json_value& song : json_elements(json_member(album, "songs"))) {
    std::string name = song_text(song, "song");
    if (from && valid_album_title(name)) name = extract_title(name);
    const title_match match = compare_titles(wanted, name);
    if (match == title_match::different) continue;
    const int length = parse_duration(json_text(json_member(song, "duration")));
    const bool known = length > 0;
    long long distance = known ? std::llabs(length - seconds) : 0;
    // With 200 seconds against 206, an equal title passes and a decorated one does not.
    if ((known && distance > (match == title_match::decorated ? decorated_title_tolerance : equal_title_tolerance)) ||
        (!known && match != title_match::equal)) {
      // Replaces only the initial reason, so a song that got as far as the singers check keeps its
      // say.
      if (nearest == reason__::song_not_in_album) nearest = reason__::length_differs;
      continue;
    }
    // Dropped before ranking, so a song without a usable link can neither win nor cause a tie.
    if (!jiosaavn_song_link(json_text(json_member(song, "perma_url")))) continue;

    std::vector<std::string> singers = folded_names(song_text(song, "singers"), ',');
    std::size_t present = 0;
    for (const std::string& artist : artists) present += std::binary_search(singers.begin(), singers.end(), artist);
    // Singers who are all other people: another recording of the title (a dub, a cover).
    if (present == 0) {
      nearest = reason__::singers_differ;
      continue;
    }

    rank__ rank{static_cast<int>(match), known ? 0 : 1, present == artists.size() ? 0 : 1, distance};
    if (!best_song || rank < best) {
      best = rank;
      best_song = &song;
      // Ties with a beaten rank no longer matter: distances 3, 3, 1 with all else equal give one
      // clear winner.
      alike = 0;
    } else if (rank == best) {
      ++alike;
    }
  }
  if (!best_song || alike > 0) {
    note_miss(best_song ? reason__::several_candidates : nearest);
    return {};
  }
  std::string date = json_text(json_member(*best_song, "release_date"));
  if (date.empty()) date = json_text(json_member(album, "release_date"));
  std::string year = year_of(date);
  if (year.empty()) year = json_text(json_member(album, "year"));
  return {json_text(json_member(*best_song, "perma_url")), year};
}

bool record_song(const spy_tag__& track, const json_value& album, const std::string& link,
                 album_line__ line) {
  if (!jiosaavn_song_link(link)) return false;
  song_found(link);
  if (!track.link.empty()) add_song_line(track.link, link);
  std::string album_link = json_text(json_member(album, "perma_url"));
  // The song counts as recorded even when no album line can be written.
  if (!track.album_link.empty() && jiosaavn_album_link(album_link)) {
    if (line == album_line__::store)
      add_album_line(track.album_link, album_link);
    else if (line == album_line__::remember)
      remember_album(track.album_link, album_link);
  }
  return true;
}

bool match_song_in_album(const spy_tag__& track, const json_value& album, album_line__ line) {
  // A miss arrives as an empty link, which record_song turns into false.
  return record_song(track, album, song_in_album(track, album).link, line);
}
