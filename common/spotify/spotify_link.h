// Spotify links as users share them: a web link on the web address's host
// ("https://open.spotify.com/playlist/ID?si=...", also with a language segment such as
// "/intl-de" before the kind, a trailing "/" or surrounding blanks), or a URI
// ("spotify:playlist:ID").
#pragma once
#include <string>

// True for a Spotify id: 22 characters, each a digit or an ASCII letter (base62).
bool spy_id_ok(const std::string& id);
// The id in a link or URI of the kind ("playlist", "album"): what follows "/KIND/" or
// "spotify:KIND:" up to a "/", "?" or "#". Empty when the text is neither form of that kind,
// or when the id is not a Spotify id, so nothing else ever reaches an address.
std::string spy_link_id(const std::string& link, const std::string& kind);
