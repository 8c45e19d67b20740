// The last road of a track: the JioSaavn web site's album search, rendered by the browser
// through the companion, whose hits are examined more strictly than the JSON API's (the
// song with its length and a known year before the covers are compared).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <json/json.h>

#include "spotify_track.h"

// What the JSON API road leaves for the browser search of one track.
struct site_search__ {
  std::string address;                   // the site's search page for the track
  std::vector<std::string> tried_paths;  // album paths (album_path) of the API candidates, sorted
  std::string title;                     // working title, remove_spchar'ed
  std::string album;                     // working album name, remove_spchar'ed
  long long seconds = 0;                 // the track's length
  std::vector<std::string> years;        // release years of the track and its siblings
  bool from = false;                     // title and album hold a From clause
  std::vector<std::string> cover_paths;  // the Spotify covers on disk
  std::size_t api_candidates = 0;        // how many the JSON API gave (debug numbering)
};

// Examines the search page's hits (without the tried albums, unless --chrome-search) and
// converts the track through the first album whose song, year and cover fit. An album hit
// without an id, an album that cannot be read or a cover that cannot be had ends the search.
void browser_fallback(const spy_tag__& track, std::uint64_t index, const site_search__& search);

// The first song of the album whose length is within 4 seconds, whose title holds the
// working title (or is held by it) and whose release year is among years.
bool album_has_song_of_year(const Json::Value& album, const site_search__& search);
