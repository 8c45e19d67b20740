// Spotify names that carry a "From" clause naming the film or show a song comes from:
// 'Song (From "Film")', 'Song - From "Film"', 'Song [From 'Film']', and so on. The marker
// is the first of " - From \"", " - From '", " (From \"", " (From '", " [From \"",
// " [From '" that occurs in the name, in that order (the order decides, not the position).
// Byte-wise and case-sensitive.
#pragma once
#include <string>

// 1 when the name holds a marker and, after its opening quote, fewer than two quotes of the
// marker's kind (double-quote markers) and fewer than two single quotes (every marker).
int valid_album_title(const std::string& name);
// The source: from the marker's opening quote up to the last quote of its kind (empty when
// that is the opening quote itself); the name unchanged without a marker.
std::string extract_album(const std::string& name);
// The name cut just before the marker; unchanged without a marker.
std::string extract_title(const std::string& name);
