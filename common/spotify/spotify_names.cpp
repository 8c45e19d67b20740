/*
 * Splits a song name at its "From" clause into the song's title and the film or show it comes
 * from. The three public functions all start with find_marker, so they agree on where the clause
 * begins. A name without a marker counts as not valid, and both extractors hand it back whole.
 */
#include "spotify_names.h"

#include "text.h"

namespace {

struct from_marker__ {
  const char* text;
  const char* quote;
};

// Each marker starts with the blank before the clause, so the title cut at its index has no blank
// left at the end.
const from_marker__ from_markers[] = {
    {" - From \"", "\""}, {" - From '", "'"}, {" (From \"", "\""},
    {" (From '", "'"},    {" [From \"", "\""}, {" [From '", "'"},
};

struct found_marker__ {
  std::int64_t index = -1;  // where the marker begins; -1 when the name holds none
  std::size_t start = 0;    // right after its opening quote
  std::string quote;
};

found_marker__ find_marker(const std::string& name) {
  found_marker__ found;
  for (const from_marker__& marker : from_markers) {
    std::int64_t at = str_find_index(name, marker.text, 0, 0);
    if (at < 0) continue;
    found.index = at;
    found.start = static_cast<std::size_t>(at) + std::string(marker.text).size();
    found.quote = marker.quote;
    break;
  }
  return found;
}

}  // namespace

int valid_album_title(const std::string& name) {
  found_marker__ marker = find_marker(name);
  if (marker.index < 0) return 0;
  if (marker.quote == "\"" && str_find_count(name, "\"", marker.start) >= 2) return 0;
  if (str_find_count(name, "'", marker.start) >= 2) return 0;
  return 1;
}

std::string extract_album(const std::string& name) {
  found_marker__ marker = find_marker(name);
  if (marker.index < 0) return name;
  std::int64_t last = str_find_index(name, marker.quote, std::string::npos, 1);
  // With no closing quote, the last quote found is the opening one, just before start, and the
  // length below would be negative.
  if (last < static_cast<std::int64_t>(marker.start)) return std::string();
  // In 'Song (From "Film")' the marker is at 4 and 8 characters long, so start is 12, the last
  // quote is at 16, and 4 characters remain: Film.
  return name.substr(marker.start, static_cast<std::size_t>(last) - marker.start);
}

std::string extract_title(const std::string& name) {
  found_marker__ marker = find_marker(name);
  if (marker.index < 0) return name;
  return name.substr(0, static_cast<std::size_t>(marker.index));
}
