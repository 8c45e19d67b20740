// Requests to the Deezer API. Deezer answers every error with HTTP 200 and an "error"
// member; its quota error (code 4, "Quota limit exceeded") means "later", never "not found",
// so such a request is waited out and repeated a bounded number of times.
#pragma once
#include <string>

#include <json/json.h>

// The answer to a GET of the address (the text as received, parsed into value). An address
// holding a double quote, CR, LF or NUL runs nothing and gives the empty text.
std::string deezer_get(const std::string& address, Json::Value& value);

// The album with this UPC, written as Spotify writes it: leading zeros are dropped, as
// Deezer stores UPCs without them. An empty UPC asks nothing and gives the empty text.
std::string deezer_album_by_upc(const std::string& upc, Json::Value& value);

// The whole track list at the album's tracklist address: every page, following "next", as
// one answer whose "data" holds all tracks (and "total" their number). Empty when a page
// fails, or when an address does not lead to the Deezer API.
std::string deezer_album_tracks(const std::string& tracklist_address);

std::string deezer_track_by_isrc(const std::string& isrc, Json::Value& value);
