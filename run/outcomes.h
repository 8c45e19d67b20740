// What became of each playlist entry in a run, in one small fixed vocabulary that both
// programs, the report page and the sheet share: an outcome and its reason. The converters
// note, at the points where a road succeeds or gives up, what they found out about the song
// in progress (song_work.h); the run frame takes the notes over with the song and settles
// every entry once the result files are written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "spotify_track.h"

enum class outcome__ {
  found,
  not_on_service,
  no_confident_match,
  not_checked,     // a later run may find it
  not_on_spotify,  // the entry has no song to look for
  not_a_song,
};

// Every reason belongs to one outcome (outcome_of); for a song found it is the road.
enum class reason__ {
  none,
  // found
  cache,
  album_by_upc,
  isrc,
  album_search,
  site_search,
  // not on the service
  nothing_found,
  no_upc,
  // no confident match
  cover_differs,
  song_not_in_album,
  length_differs,
  singers_differ,
  several_candidates,  // turned down for different reasons
  // could not be checked
  no_answer,
  unusable_answer,
  file_unwritten,
  // not available on Spotify
  local_file,
  removed_track,
  // not a song
  episode,
};

outcome__ outcome_of(reason__ reason);
// Every reason, none first, in the order above (the order the report groups them in).
const std::vector<reason__>& reasons_in_order();
// "found", "not on the service", "no confident match", "could not be checked",
// "not available on Spotify", "not a song".
const char* outcome_text(outcome__ outcome);
// "cache", "album by UPC", ..., "cover differs", ..., "episode"; empty for none.
const char* reason_text(reason__ reason);

// One entry's record.
struct entry_outcome__ {
  reason__ road = reason__::none;   // noted: the road that found the song
  std::vector<reason__> misses;     // noted: why candidates were turned down or a road gave up, each once
  reason__ not_checked = reason__::none;  // noted by the frame: what kept the entry from being checked
  outcome__ outcome = outcome__::not_on_service;  // settled
  reason__ reason = reason__::none;               // settled
};

// One record per playlist entry, sized by start_outcomes; the run frame fills each from its song.
extern std::vector<entry_outcome__> outcomes;
void start_outcomes(std::size_t entries);

// For the converters, about the song in progress (song_in_progress); outside a song they do
// nothing. A found song's road counts only when the entry ends with a link; the misses count
// only when it does not.
void note_found(reason__ road);
void note_miss(reason__ why);
// For the run frame: the song in progress could not be checked (no_answer, file_unwritten).
void note_not_checked(reason__ why);

// Settles the entry's outcome and reason. converted: the entry's link reached the converted
// file. Entries with no song to look for are told by their record.
void settle_outcome(entry_outcome__& entry, const spy_tag__& track, bool converted);
