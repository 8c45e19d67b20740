// Finding a Spotify track among the songs of a JioSaavn album (title, length, singers) and
// recording what was found in the run state and the caches.
#pragma once
#include <string>

#include "json_read.h"
#include "spotify_track.h"

// Seconds of a JioSaavn length: "m:ss", "h:mm:ss" (from an hour on), or a bare number of
// seconds (older versions of the JSON API). -1 for anything else: "NaN:NaN", an empty or
// non-numeric text.
int parse_duration(const std::string& text);
// The track's length in whole seconds (its duration in milliseconds, truncated); -1 when the
// duration is not a number.
long long track_seconds(const spy_tag__& track);

// The song texts of an album answer with the HTML references JioSaavn leaves in them
// (&quot; &amp; &#039;) decoded.
std::string song_text(const json_value& song, const char* member);

// The song of an album that is the track, and its release year (empty when unknown).
struct song_found__ {
  std::string link;  // its "perma_url"; empty: the album does not hold the track
  std::string year;
};

// The album's song that is the track. A song fits when its title is the track's (compare_titles:
// equal or spelt alike, within 8 seconds; decorated, within 4), or when its length is unknown
// (none, "NaN:NaN", 0) and its title is the very same; and when it names at least one of the
// track's artists among its singers. Of the songs that fit: equal titles first, then spelt alike,
// then decorated; a known length before an unknown one; every artist among the singers before
// some; the nearest length. Two songs that fit alike are two songs of one title: neither is
// taken. A song whose link is no JioSaavn song link (jiosaavn_links.h) fits nothing. A track
// whose length is unknown or not above 0, or that names no artist, fits no song: no guess.
song_found__ song_in_album(const spy_tag__& track, const json_value& album);

// What a finding adds to the album cache.
enum class album_line__ {
  store,     // an album found by a search in this run: the line goes into the file and memory
  remember,  // an album from the album cache: memory only, its line is in the file already
  none,      // an album taken only because no album of the track's year holds the song: the
             // track's other songs must not be looked for in it
};

// Records the song's link for the track with the song in progress (song_work.h): its link, the
// song cache line and the album line (when the album's link is a JioSaavn album link). False, and
// nothing recorded, for a link that is no JioSaavn song link.
bool record_song(const spy_tag__& track, const json_value& album, const std::string& link, album_line__ line);
// Looks the track up in the album (song_in_album) and records a finding. True when found.
bool match_song_in_album(const spy_tag__& track, const json_value& album, album_line__ line);
