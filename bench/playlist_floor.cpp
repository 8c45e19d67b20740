// Reads a playlist the way songhop does (spy_pl2tags: the playlist's name, then its pages of
// entries, one curl run each) and nothing else: the floor that a warm rerun is measured
// against. With a third argument it also writes a song cache file that holds every track of
// the playlist that has an album (once each), so that a songhop run on that work folder
// finds every song it could convert in its cache.
//
//   playlist_floor PLAYLIST_LINK TOKEN [SONG_CACHE_FILE]
//
// Prints the number of entries read. Exit status 1 when the playlist could not be read.
#include <fstream>
#include <iostream>
#include <string>
#include <unordered_set>
#include <vector>

#include "spotify_track.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: playlist_floor PLAYLIST_LINK TOKEN [SONG_CACHE_FILE]\n";
    return 1;
  }
  std::vector<spy_tag__> tracks;
  std::string name;
  int result = spy_playlist_failed;
  try {
    result = spy_pl2tags(argv[1], tracks, argv[2], name, "");
  } catch (const std::string& error) {
    std::cerr << "playlist_floor: " << error << '\n';
    return 1;
  }
  if (result != spy_playlist_read) {
    std::cerr << "playlist_floor: the playlist was not read (result " << result << ")\n";
    return 1;
  }
  std::cout << tracks.size() << '\n';
  if (argc == 4) {
    // The values only have to look like Deezer links: the run never requests them.
    std::ofstream cache(argv[3], std::ios::binary | std::ios::trunc);
    const char* separator = "";
    long long number = 3000000;
    std::unordered_set<std::string> written;  // a song added again has one cache line
    for (const spy_tag__& track : tracks) {
      // Only a track with an album can ever be converted: episodes and local files are not.
      if (track.link.empty() || track.album_link.empty() || !written.insert(track.link).second) continue;
      cache << separator << track.link << "|https://www.deezer.com/track/" << ++number;
      separator = "\n";
    }
    if (!cache) {
      std::cerr << "playlist_floor: cannot write " << argv[3] << '\n';
      return 1;
    }
  }
  return 0;
}
