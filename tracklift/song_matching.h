// Finding a Spotify track among the songs of a JioSaavn album (title, length, singers) and
// recording what was found in the run state and the caches.
#pragma once
#include <cstdint>
#include <string>

#include <json/json.h>

#include "spotify_track.h"

// The ASCII letters and digits of the text, lower case; every other byte goes (all bytes of
// a non-Latin character among them, so such a title reduces to nothing).
std::string remove_spchar(const std::string& text);
// Seconds of a JioSaavn length: "m:ss", "h:mm:ss" (from an hour on), or a bare number of
// seconds (older versions of the JSON API). -1 for anything else: "NaN:NaN", an empty or
// non-numeric text, which fail every length test.
int parse_duration(const std::string& text);
// The track's length in whole seconds (its duration in milliseconds, truncated); -1 when the
// duration is not a number.
long long track_seconds(const spy_tag__& track);

// The song texts of an album answer with the HTML references JioSaavn leaves in them
// (&quot; &amp; &#039;) decoded.
std::string song_text(const Json::Value& song, const char* member);

// The link ("perma_url") of the album's song that is the track: the first song whose
// length is within 4 seconds and whose title holds the track's (or is held by it) and
// that has every Spotify artist among its singers; when no song has them all, the last
// song that fits title and length. A song whose link is no JioSaavn song link
// (jiosaavn_links.h) fits nothing. Empty when none fits.
std::string song_in_album(const spy_tag__& track, const Json::Value& album);

// Looks the track up in the album and records a finding: conversion[index], found, the
// song cache (file and memory) and the album cache (memory; the file too when new_album,
// an album found by a search in this run). True when the track was found.
bool match_song_in_album(const spy_tag__& track, const Json::Value& album, std::uint64_t index,
                         bool new_album);
