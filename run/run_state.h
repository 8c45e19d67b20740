// What the run frame and a program's converter share for the length of a run.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Filled by the run frame as it takes the songs over (song_work.h), in playlist order.
extern std::uint64_t found;                  // tracks of this run with a known link
extern std::vector<std::string> conversion;  // per playlist entry: its link, or empty

extern std::vector<std::string> conv_songs;   // song cache lines, sorted by column 1
extern std::vector<std::string> conv_albums;  // album cache lines, sorted by column 1
extern std::uint64_t vscs;                    // lines in conv_songs
extern std::uint64_t vsca;                    // lines in conv_albums
// A cache line or a stored answer could not be written in this run; the run says so once.
extern std::atomic<bool> cache_unwritten;

// The work folder (relative to the executable's folder, with a trailing separator) and the
// two cache files in it.
extern std::string sf;
extern std::string albums_file;
extern std::string songs_file;

// Sets sf and the cache file names for a program's work folder, e.g. "sources_songhop".
void set_work_folder(const std::string& folder_name);
