// JioSaavn's pages as its answers link them. A link from an answer goes into the caches and
// the result files, and an album page's address into a request, so only the real shape is
// taken: the site's address (the public https://www.jiosaavn.com, or JIOSAAVN_WEB_URL when it
// names another), "/song/" or "/album/", a slug and an id of letters, digits, "-", "_" (and
// "," in an id), and nothing after. Anything else (another scheme or host, a user part, "..",
// a query, a line break) is no link: no match for its song, no line for its album.
#pragma once
#include <string>

bool jiosaavn_song_link(const std::string& link);
bool jiosaavn_album_link(const std::string& link);
// "/album/<slug>/<id>": an album's path as the site's search page links it.
bool jiosaavn_album_path(const std::string& path);
