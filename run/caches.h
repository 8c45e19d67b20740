// The song and album caches: key (a Spotify link) | value (the link on the target service).
// Files only grow, one finding per line; in memory each cache is kept sorted by key.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Loads songs_file and albums_file into conv_songs and conv_albums, sorted, and sets the counts.
void load_caches();

// The value stored for the key, or the empty text when the key is not in the cache.
std::string song_cache_value(const std::string& key);
std::string album_cache_value(const std::string& key);
// Index of a line with the key, or -1.
int cache_lookup(const std::vector<std::string>& cache, std::uint64_t count, const std::string& key);

// Appends "key|value" to the file and inserts it at its sorted place in memory. False, and
// nothing written or kept, when the key or the value holds "|", CR or LF. A line the file
// does not take is still kept in memory, and cache_unwritten is set (run_state.h).
bool add_song_line(const std::string& key, const std::string& value);
bool add_album_line(const std::string& key, const std::string& value);
// Only in memory: for a pair whose line is already in the file.
void remember_album(const std::string& key, const std::string& value);
