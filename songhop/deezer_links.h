// Deezer pages as Deezer links them. A link comes from an answer and goes into the caches and
// the result files, so only the real shape is taken: anything else is no match.
#pragma once
#include <string>

// "https://www.deezer.com/track/" followed by digits.
bool deezer_track_link(const std::string& link);
// "https://www.deezer.com/album/" followed by digits.
bool deezer_album_link(const std::string& link);
