// Album candidates from the JioSaavn JSON API: its album search, a second search aimed by
// the sibling releases that Spotify's ISRC search finds, and the merging of the two.
#pragma once
#include <string>
#include <vector>

#include "json_read.h"
#include "spotify_token.h"
#include "spotify_track.h"

// One JioSaavn album that may hold the track.
struct js_tag__ {
  std::string image;     // the cover's address (500x500); empty for a site search hit
  std::string title;     // the album's title
  std::string url;       // the album's web page
  std::string album_id;  // the album's id as the JSON API gave it (digits); empty when unknown
};

// The hits of the album search for the query (the "results" array of the answer, whose
// HTML references are decoded first), or the null value. Throws no_answer__ when the
// service does not answer (jiosaavn_requests.h).
json_value js_album_search(const std::string& query);
// Appends the second search's hits to the first's; when the first has none, it becomes the
// second.
void merge_results(json_value& first, const json_value& second);
// One candidate per hit whose "url" is a JioSaavn album link (jiosaavn_links.h), in order;
// each hit's small cover address ("150x150.jpg") becomes the large one ("500x500.jpg"), in
// the hit too.
std::vector<js_tag__> candidates_of(json_value& results);

// What the ISRC sibling search changes for a track whose title and album hold a "From"
// clause.
struct sibling_search__ {
  std::string album;                // the film: extract_album of the record's album
  std::string title;                // the song: extract_title of the record's title
  std::vector<std::string> covers;  // the track's cover, then each sibling release's
  std::vector<std::string> years;   // the track's year, then each sibling release's
};

// Asks Spotify for the other releases of the track's recording (same ISRC, its year and the
// year before), adds the covers and years of those whose album begins with the film's name
// and whose title holds the song's, then searches the JSON API for "song+film++year" (or
// "song+first artist++year" when film and song are one) and merges its hits into results.
// An expired token is renewed and the search made again; throws spotify_stop__ when Spotify
// cannot answer in this run.
void isrc_sibling_search(const spy_tag__& track, const std::string& year, sibling_search__& search,
                         json_value& results, spotify_session__& session);

// The text before the first "," (the first artist).
std::string first_name(const std::string& names);

// The album name without " (Original Motion Picture Soundtrack)", " - Single" and " (OST)".
std::string without_album_suffixes(std::string name);
// Whether a candidate's title names the album: without those suffixes (and reduced to the
// film's name when from is set), folded (folded_text), it holds album or album holds it.
bool album_name_fits(const std::string& candidate_title, const std::string& album, bool from);
// The candidates whose name is the album's very name (so folded) first, each part in its order:
// the album before an edition whose name holds its name.
void same_names_first(std::vector<js_tag__>& candidates, const std::string& album, bool from);
