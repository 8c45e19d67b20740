// The JioSaavn web site's album search page, as the browser shows it once its script has
// built the list of hits.
#pragma once
#include <string>
#include <vector>

#include "jiosaavn_search.h"

// Where the hit list of a search page ends; a page without it (no hits, or a list never
// built) has no hits.
extern const char* const hit_list_end;

// Appends the page's album hits before the end of its hit list, in order: each album link
// (href="/album/...") with the title attribute of its own tag, wherever it stands there.
// A link right after a link to the same album (cover and caption) is the same hit; a link
// whose tag has no title, or that is no album page's path (jiosaavn_album_path), is passed
// over. url: the web site's base + the link; image and album_id stay empty.
void js_ate(const std::string& page, std::vector<js_tag__>& list);

// The album's path in an album address ("/album/SLUG/TOKEN" and what follows), whatever the
// host: the JSON API names albums on the public site, a search page relative to the site
// it was read from. Empty when the address holds no "/album/".
std::string album_path(const std::string& address);
