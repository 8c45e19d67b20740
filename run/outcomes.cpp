/*
 * Collects notes about the song in progress and later turns them into one outcome and one reason
 * per entry. The note functions write into the record held by that song, not into outcomes.
 * settle_outcome then reads a record's road, misses and not_checked, so it must run after the last
 * note. The vocabulary table ties each reason to its outcome and its text, and the lookups by
 * reason go through it.
 */
#include "outcomes.h"

#include <algorithm>

#include "song_work.h"

std::vector<entry_outcome__> outcomes;

namespace {

struct reason_row__ {
  reason__ reason;
  outcome__ outcome;
  const char* text;
};

// The vocabulary, in the order of reason__.
const reason_row__ vocabulary[] = {
    {reason__::none, outcome__::not_on_service, ""},
    {reason__::cache, outcome__::found, "cache"},
    {reason__::album_by_upc, outcome__::found, "album by UPC"},
    {reason__::isrc, outcome__::found, "ISRC"},
    {reason__::album_search, outcome__::found, "album search"},
    {reason__::site_search, outcome__::found, "site search"},
    {reason__::nothing_found, outcome__::not_on_service, "nothing found"},
    {reason__::no_upc, outcome__::not_on_service, "the Spotify album has no UPC"},
    {reason__::cover_differs, outcome__::no_confident_match, "cover differs"},
    {reason__::song_not_in_album, outcome__::no_confident_match, "song not in the album"},
    {reason__::length_differs, outcome__::no_confident_match, "length differs"},
    {reason__::singers_differ, outcome__::no_confident_match, "singers differ"},
    {reason__::several_candidates, outcome__::no_confident_match, "several candidates"},
    {reason__::no_answer, outcome__::not_checked, "a service did not answer"},
    {reason__::unusable_answer, outcome__::not_checked, "an answer could not be used"},
    {reason__::file_unwritten, outcome__::not_checked, "a file could not be written"},
    {reason__::local_file, outcome__::not_on_spotify, "local file"},
    {reason__::removed_track, outcome__::not_on_spotify, "removed track"},
    {reason__::episode, outcome__::not_a_song, "episode"},
};

// A reason without a row falls back to the first one, which must therefore stay the row of none:
// no text, and the outcome not_on_service.
const reason_row__& row_of(reason__ reason) {
  for (const reason_row__& row : vocabulary)
    if (row.reason == reason) return row;
  return vocabulary[0];
}

// Null outside a song, which is what makes the note functions do nothing there.
entry_outcome__* current_entry() {
  song_work__* song = song_in_progress();
  return song ? &song->outcome : nullptr;
}

// What the Spotify record says of an entry that holds no song to look for.
reason__ entry_kind(const spy_tag__& track) {
  // The prefix is 14 characters long. An empty link fails this test and the next, and so reaches
  // the one for a removed track.
  if (track.link.compare(0, 14, "spotify:local:") == 0) return reason__::local_file;
  if (track.link.find("/episode/") != std::string::npos) return reason__::episode;
  if (track.link.empty()) return reason__::removed_track;
  return reason__::none;
}

// The first miss of the outcome, or none.
reason__ first_miss(const entry_outcome__& entry, outcome__ outcome) {
  for (reason__ miss : entry.misses)
    if (outcome_of(miss) == outcome) return miss;
  return reason__::none;
}

// Why an entry without a link has none: what it is, then what kept it from being checked,
// then the doubts about its candidates (several different ones: several candidates), then
// what says the service lacks it.
reason__ settled_reason(const entry_outcome__& entry, const spy_tag__& track) {
  // What the entry is comes before anything noted: a local file is reported as such even if a
  // service also failed to answer.
  const reason__ kind = entry_kind(track);
  if (kind != reason__::none) return kind;
  if (entry.not_checked != reason__::none) return entry.not_checked;
  // Found, but its link could not stand on a result line.
  if (entry.road != reason__::none) return reason__::unusable_answer;
  // A road that got no answer might have found the song, so no_answer outranks a doubt such as
  // cover_differs.
  const reason__ unchecked = first_miss(entry, outcome__::not_checked);
  if (unchecked != reason__::none) return unchecked;
  std::size_t doubts = 0;
  // misses holds a reason once, so this counts different reasons, not candidates: two differing
  // covers give "cover differs", while a differing cover and a differing length give "several
  // candidates".
  for (reason__ miss : entry.misses) doubts += outcome_of(miss) == outcome__::no_confident_match ? 1 : 0;
  if (doubts > 1) return reason__::several_candidates;
  if (doubts == 1) return first_miss(entry, outcome__::no_confident_match);
  // Among the reasons of this outcome the one noted first wins, so no_upc stands if it came before
  // nothing_found.
  const reason__ missing = first_miss(entry, outcome__::not_on_service);
  return missing != reason__::none ? missing : reason__::nothing_found;
}

}  // namespace

outcome__ outcome_of(reason__ reason) { return row_of(reason).outcome; }

const char* outcome_text(outcome__ outcome) {
  switch (outcome) {
    case outcome__::found:
      return "found";
    case outcome__::not_on_service:
      return "not on the service";
    case outcome__::no_confident_match:
      return "no confident match";
    case outcome__::not_checked:
      return "could not be checked";
    case outcome__::not_on_spotify:
      return "not available on Spotify";
    // Leaves by the last return, so the function returns a text on every path; without a default,
    // compilers can warn about an outcome that has no case.
    case outcome__::not_a_song:
      break;
  }
  return "not a song";
}

const char* reason_text(reason__ reason) { return row_of(reason).text; }

const std::vector<reason__>& reasons_in_order() {
  // Built once, at the first call, from the table itself, so the order cannot drift from the
  // vocabulary.
  static const std::vector<reason__> order = [] {
    std::vector<reason__> reasons;
    for (const reason_row__& row : vocabulary) reasons.push_back(row.reason);
    return reasons;
  }();
  return order;
}

// Replaces every record, so nothing noted for earlier entries remains.
void start_outcomes(std::size_t entries) { outcomes.assign(entries, entry_outcome__()); }

void note_found(reason__ road) {
  // A later road overwrites an earlier one.
  if (entry_outcome__* entry = current_entry()) entry->road = road;
}

void note_miss(reason__ why) {
  entry_outcome__* entry = current_entry();
  // Keeps the order of first mention and stores a reason once; settled_reason relies on both.
  if (entry && std::find(entry->misses.begin(), entry->misses.end(), why) == entry->misses.end())
    entry->misses.push_back(why);
}

void note_not_checked(reason__ why) {
  if (entry_outcome__* entry = current_entry()) entry->not_checked = why;
}

void settle_outcome(entry_outcome__& entry, const spy_tag__& track, bool converted) {
  // The reason comes first because the outcome of an unconverted entry is derived from it. The
  // misses stay in the record, and the report page lists them for several candidates.
  entry.reason = converted ? entry.road : settled_reason(entry, track);
  entry.outcome = converted ? outcome__::found : outcome_of(entry.reason);
}
