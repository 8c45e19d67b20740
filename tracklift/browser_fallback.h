// The last road of a track: the JioSaavn web site's album search, rendered by the browser
// through the companion, whose hits are examined more strictly than the JSON API's (the
// song before the covers are compared). It also decides, once every road has been searched,
// whether an album of another year than the track's is taken.
#pragma once
#include <string>
#include <vector>

#include "json_read.h"
#include "spotify_track.h"

// An album that holds the track's song in another year than the track's (or its siblings'):
// a re-release, or the album counted a year off. It is taken only when no album of the
// track's years holds the song.
struct other_year__ {
  json_value album;
  std::string link;           // the song's
  long long years_off = 0;    // from the nearest of the track's years
  bool cover_matched = false; // a site hit's cover is compared only when it is to be taken
};

// What the JSON API road leaves for the browser search of one track.
struct site_search__ {
  std::string address;                   // the site's search page for the track
  std::vector<std::string> tried_paths;  // album paths (album_path) of the API candidates, sorted
  std::string album;                     // working album name, folded (folded_text)
  bool from = false;                     // title and album hold a From clause
  std::vector<std::string> years;        // release years of the track and its siblings
  std::vector<std::string> cover_paths;  // the Spotify covers on disk
  std::size_t api_candidates = 0;        // how many the JSON API gave (debug numbering)
  std::vector<other_year__> other_years; // albums of other years the API road accepted
};

// How many years the year is from the nearest of years; 1000 when it or they are no years.
long long years_off(const std::string& year, const std::vector<std::string>& years);

// The link of the track's song in the album when the song is of the track's years. An album
// that holds the song in another year is set aside in search.other_years (cover_matched: its
// cover was compared already) and gives no link; so does an album without the song.
std::string song_of_the_years(const spy_tag__& track, const json_value& album, site_search__& search,
                              bool cover_matched);

// Examines the search page's hits (without the tried albums, unless --chrome-search) and
// converts the track through the first album of the track's years whose song and cover fit;
// when there is none, through the nearest-year album of another year whose song and cover
// fit, found on either road (its album is not kept in the album cache). An album hit without
// an id, an album that cannot be read or a cover that cannot be had ends the search, and
// then no album of another year is taken either.
void browser_fallback(const spy_tag__& track, site_search__& search);
