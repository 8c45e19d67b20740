// The Spotify Web API's objects, built from the catalogue with the service's member names.
// api is the Web API base of this server (BASE/spotify-api); public links stay
// https://open.spotify.com/... as the service gives them.
#pragma once
#include <string>

#include "catalogue.h"
#include "fake_json.h"

// Which object an entry of a playlist page carries.
struct entry_members__ {
  bool item = true;   // the 2026 name
  bool track = true;  // the older name, kept as an alias
};

json_value spotify_track_json(const catalogue__& c, const spotify_track__& t, const std::string& api);
json_value spotify_album_json(const catalogue__& c, const spotify_album__& a, const std::string& api,
                              const std::string& market);
// A page of an album's tracks (simplified, without external_ids).
json_value spotify_album_tracks_page(const catalogue__& c, const spotify_album__& a, const std::string& api,
                                     int offset, int limit, const std::string& tail_query);
// A page of a playlist's entries; address is the listing's own address, without query.
json_value spotify_playlist_page(const catalogue__& c, const spotify_playlist__& p, const std::string& api,
                                 const std::string& address, int offset, int limit,
                                 const std::string& tail_query, entry_members__ members);
// The whole playlist object; with entries false its "tracks" holds only href and total.
json_value spotify_playlist_json(const catalogue__& c, const spotify_playlist__& p, const std::string& api,
                                 bool entries, entry_members__ members);
// The paging object every listing uses: href, items, limit, next, offset, previous, total.
// The query of each address is lead, "offset=..&limit=..", then tail.
json_value spotify_page(const std::string& address, const std::string& lead, const std::string& tail,
                        int offset, int limit, int total, json_value items);
json_value spotify_error(int status, const std::string& message);
