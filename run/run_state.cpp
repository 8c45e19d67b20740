/*
 * Holds the counters, result lists and cache paths that a run shares as globals; the paths stay
 * empty until set_work_folder fills them.
 */
#include "run_state.h"

#include "os_files.h"

std::uint64_t found = 0;
std::vector<std::string> conversion;
std::vector<std::string> conv_songs;
std::vector<std::string> conv_albums;
std::uint64_t vscs = 0;
std::uint64_t vsca = 0;
std::atomic<bool> cache_unwritten{false};
std::string sf;
std::string albums_file;
std::string songs_file;

void set_work_folder(const std::string& folder_name) {
  sf = folder_name + path_separator;
  albums_file = sf + "albums.txt";
  songs_file = sf + "songs.txt";
}
