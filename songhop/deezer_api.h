// Requests to the Deezer API, at most 45 in any 5 seconds from all songs in flight together
// (Deezer allows 50). Deezer answers every error with HTTP 200 and an "error" member. Only "no data" (code 800) means "not found". Its quota error (code 4, "Quota limit
// exceeded") means "later", so such a request is waited out and repeated a bounded number of
// times; any other error ("Service busy", ...), a server error, a body that is not whole
// JSON, or no response at all is asked again after a growing wait (backoff.h). When the
// tries run out, no_answer__ is thrown (no_answer.h): it never reads as "not found".
#pragma once
#include <string>

#include "json_read.h"

// The answer to a GET of the address (the text as received, parsed into value): an object
// Deezer gave, or its "no data" error. An address that cannot be asked as it stands
// (http_address_ok) asks nothing and gives the empty text and the null value.
std::string deezer_get(const std::string& address, json_value& value);

// The album with this UPC, written as Spotify writes it: leading zeros are dropped, as
// Deezer stores UPCs without them. A UPC that is empty or not all digits asks nothing and
// gives the empty text.
std::string deezer_album_by_upc(const std::string& upc, json_value& value);

// The whole track list at the album's tracklist address: every page, following "next", as
// one answer whose "data" holds all tracks (and "total" their number). Empty when an address
// does not lead to the Deezer API or a later page holds no tracks: a list known to be
// incomplete is no list. Throws no_answer__ like deezer_get.
std::string deezer_album_tracks(const std::string& tracklist_address);

// The track with this ISRC. A text that is no ISRC (valid_isrc) asks nothing and gives the
// empty text.
std::string deezer_track_by_isrc(const std::string& isrc, json_value& value);
