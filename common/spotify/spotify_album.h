// The album reader and the ISRC search of the Spotify Web API. A 429 is waited out, or throws
// spotify_stop__ when it cannot be (spotify_request.h); neither function keeps anything
// between calls.
#pragma once
#include <string>

#include "json_read.h"

// The album as Spotify gives it, with tracks/items holding every track of the album (the
// first 50 come with the album, the rest from pages of 50); tracks/total, next, offset and
// limit keep the first page's values. link: a web link holding the web host + "/album/",
// or a "spotify:album:" URI. market: a country code, or empty for none. The null value for
// another link (no request), an answer without tracks, or any page answered without items.
// Throws std::string("AccessTokenExpired") when Spotify says the token expired, and
// no_answer__ when Spotify gave no usable answer (spotify_request.h).
json_value spy_get_album_json(std::string link, std::string token, std::string market);

// The first page (at most 10, Spotify's limit) of tracks that carry the ISRC, in market IN,
// as Spotify answers it. A release date narrows the search to its year and the year before.
// Does not look for expiry: callers test the answer with spy_token_expired, or run the
// search through spy_with_renewal (spotify_token.h). A text that is no ISRC (valid_isrc)
// asks nothing and gives the null value.
json_value spy_search_isrc(const std::string& isrc, const std::string& token,
                           const std::string& release_date);
