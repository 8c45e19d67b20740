#include "song_matching.h"

#include <algorithm>
#include <vector>

#include "caches.h"
#include "encoders.h"
#include "jiosaavn_links.h"
#include "json_read.h"
#include "outcomes.h"
#include "psv.h"
#include "run_state.h"
#include "spotify_names.h"
#include "text.h"

namespace {

constexpr long long length_tolerance = 4;

std::vector<std::string> names_of(const std::string& joined) {
  std::vector<std::string> names;
  separate_columns(joined, names, ',');
  return names;
}

bool either_holds(const std::string& a, const std::string& b) {
  return a.find(b) != std::string::npos || b.find(a) != std::string::npos;
}

}  // namespace

std::string remove_spchar(const std::string& text) {
  std::string kept;
  for (char c : text)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) kept += c;
  return lower_case_converter(kept);
}

int parse_duration(const std::string& text) {
  std::vector<std::string> parts;
  separate_columns(text, parts, ':');
  if (parts.empty() || parts.size() > 3) return -1;
  long long seconds = 0;
  for (const std::string& part : parts) {
    int value = 0;
    if (part.empty() || !s2i(part, &value)) return -1;
    seconds = seconds * 60 + value;
    if (seconds > 0x7FFFFFFF) return -1;
  }
  return static_cast<int>(seconds);
}

long long track_seconds(const spy_tag__& track) {
  if (track.duration.empty() || track.duration.size() > 15 || !is_int(track.duration)) return -1;
  return std::stoll(track.duration) / 1000;
}

std::string song_text(const Json::Value& song, const char* member) {
  return decode_html_chars(json_text(json_member(song, member)), 0);
}

std::string song_in_album(const spy_tag__& track, const Json::Value& album) {
  const long long seconds = track_seconds(track);
  const bool from = valid_album_title(track.album) != 0;
  const std::string wanted = remove_spchar(from ? extract_title(track.album) : track.title);
  std::vector<std::string> artists = names_of(track.artists);
  std::sort(artists.begin(), artists.end());

  std::string result;
  reason__ nearest = reason__::song_not_in_album;  // what kept the nearest song from fitting
  for (const Json::Value& song : json_member(album, "songs")) {
    std::string name = song_text(song, "song");
    if (from && valid_album_title(name)) name = extract_title(name);
    name = remove_spchar(name);
    if (!either_holds(name, wanted)) continue;
    int length = parse_duration(json_text(json_member(song, "duration")));
    if (length < 0 || seconds < 0 || std::llabs(length - seconds) > length_tolerance) {
      nearest = reason__::length_differs;
      continue;
    }
    std::string link = json_text(json_member(song, "perma_url"));
    if (!jiosaavn_song_link(link)) continue;
    result = link;
    std::size_t present = 0;
    for (const std::string& singer : names_of(replace_string_all(song_text(song, "singers"), ", ", ",", 0)))
      present += std::binary_search(artists.begin(), artists.end(), singer) ? 1 : 0;
    if (present == artists.size()) break;
  }
  if (result.empty()) note_miss(nearest);
  return result;
}

bool match_song_in_album(const spy_tag__& track, const Json::Value& album, std::uint64_t index,
                         bool new_album) {
  std::string link = song_in_album(track, album);
  if (link.empty()) return false;
  conversion[index] = link;
  if (!track.link.empty()) add_song_line(track.link, link);
  std::string album_link = json_text(json_member(album, "perma_url"));
  if (!track.album_link.empty() && jiosaavn_album_link(album_link)) {
    if (new_album)
      add_album_line(track.album_link, album_link);
    else
      remember_album(track.album_link, album_link);
  }
  ++found;
  return true;
}
