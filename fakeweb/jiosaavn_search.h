// The album search of JioSaavn, as its JSON API and its web site answer it: the query's
// words (separated by blanks, "+" or any other mark) against album titles, primary artists
// and years, best first.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "catalogue.h"

enum class search_face { json_api, web_site };

// Indices in catalogue__::jiosaavn_albums, at most limit. Common words (the, of, and, ...)
// are left out of the query; an album holds at least one title or artist word of the rest; title
// words count most, then artist words, then the year; among equals an album whose title has fewer
// words outside the query comes first, then catalogue order. Albums marked site_search_only are
// found by the web site only.
std::vector<std::size_t> search_jiosaavn_albums(const catalogue__& c, const std::string& query,
                                                search_face face, std::size_t limit);
