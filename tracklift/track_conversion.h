// What tracklift does for one track: the song cache, the album cache, the JSON API's album
// searches (widened by the ISRC siblings for a song "From" a film), a cover comparison for
// each candidate whose name fits, the song inside the accepted album, and at last the web
// site's search in the browser.
#pragma once
#include <cstdint>
#include <string>

#include "spotify_token.h"
#include "spotify_track.h"

// Converts the track at index, or leaves it unconverted. Throws no_answer__ when a service
// does not answer, not_written__ when a cover cannot be stored, spotify_stop__ when Spotify
// cannot answer in this run, run_stop__ when the companion server cannot be started.
void convert_track(spy_tag__& track, std::uint64_t index, spotify_session__& session);

// The two parts of the track's search query and the album name it searches with.
struct query_parts__ {
  std::string primary;
  std::string secondary;
  std::string album;  // the album name without its soundtrack and single suffixes
};
query_parts__ query_parts(const spy_tag__& track);
