// The JioSaavn JSON API's objects, built from the catalogue with the wrapper's member names.
// base is this server (http://127.0.0.1:PORT): covers and API addresses point here; the
// public pages stay https://www.jiosaavn.com/... as the service gives them.
#pragma once
#include <string>

#include "catalogue.h"
#include "fake_json.h"

// https://www.jiosaavn.com/album/.., and /song/.. (or the song's perma_url in the catalogue).
std::string jiosaavn_album_link(const jiosaavn_album__& a);
std::string jiosaavn_song_link(const jiosaavn_song__& s);
// The path of either on the web site: "/album/<slug>/<token>", "/song/<slug>/<token>".
std::string jiosaavn_album_path(const jiosaavn_album__& a);
std::string jiosaavn_song_path(const jiosaavn_song__& s);

// One element of an /albumsearch answer's "results" (image 150x150).
json_value jiosaavn_search_hit(const catalogue__& c, const jiosaavn_album__& a, const std::string& base);
// The /album answer (image 500x500), with every song.
json_value jiosaavn_album_json(const catalogue__& c, const jiosaavn_album__& a, const std::string& base);
// {"statis":false,"message":...}: the wrapper's error answer, misspelt member and all.
json_value jiosaavn_error(const std::string& message);
// Milliseconds since 1970, as "serverTime" holds them.
json_value server_time();
