// The Deezer API's objects, built from the catalogue with the service's member names. api is
// the Deezer base of this server (BASE/deezer-api): every API address in an answer points
// here, public pages stay https://www.deezer.com/...
#pragma once
#include <string>

#include "catalogue.h"
#include "fake_json.h"

// The album with at most 25 of its tracks embedded, without their ISRCs.
json_value deezer_album_json(const catalogue__& c, const deezer_album__& a, const std::string& api);
// A page of the album's track list; limit_given keeps "limit" in the next and prev addresses.
json_value deezer_tracks_page(const catalogue__& c, const deezer_album__& a, const std::string& api,
                              int index, int limit, bool limit_given);
json_value deezer_track_json(const catalogue__& c, const deezer_track__& t, const std::string& api);
json_value deezer_error(const std::string& type, const std::string& message, int code);
