// The song and album caches: key (a Spotify link) | value (the link on the target service).
// Files only grow, one finding per line; in memory each cache is kept sorted by key. The
// songs converted at the same time read them at once; what a song adds is kept with the song
// (song_work.h) until the run frame takes the song over, in playlist order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Loads songs_file and albums_file into conv_songs and conv_albums, sorted, and sets the counts.
void load_caches();

// The value stored for the key, or the empty text when the key is not in the cache.
std::string song_cache_value(const std::string& key);
std::string album_cache_value(const std::string& key);
// True when the song cache holds the key, whatever its value: no copy is made.
bool in_song_cache(const std::string& key);
// Index of a line with the key, or -1.
int cache_lookup(const std::vector<std::string>& cache, std::uint64_t count, const std::string& key);

// Appends "key|value" to the file and inserts it at its sorted place in memory; during a song
// (song_in_progress) the line is kept with the song instead. False, and nothing written or
// kept, when the key or the value holds "|", CR or LF. A line the file does not take is
// still kept in memory, and cache_unwritten is set (run_state.h).
bool add_song_line(const std::string& key, const std::string& value);
bool add_album_line(const std::string& key, const std::string& value);
// Only in memory: for a pair whose line is already in the file (during a song, kept with it).
void remember_album(const std::string& key, const std::string& value);

struct song_work__;
// The lines the song kept, added to the files and the memory in the order it found them: the
// run frame's step when it takes the song over (outside any song).
void take_cache_lines(const song_work__& song);
