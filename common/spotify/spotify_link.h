// Spotify links as users copy them: a web link whose host is the web address's
// ("https://open.spotify.com/playlist/ID?si=..."), or a URI ("spotify:playlist:ID").
#pragma once
#include <string>

// The id in a link or URI of the kind ("playlist", "album"): what follows "/KIND/" up to a
// query, used as it stands. Empty when the text is neither form of that kind.
std::string spy_link_id(const std::string& link, const std::string& kind);
