// What converting one song finds out. A few songs are converted at the same time, each on a
// thread of its own; each keeps what it finds here, apart from the others, and the run frame
// takes it over in playlist order: the link, the notes on its outcome (outcomes.h), the lines
// it adds to the caches (caches.h) and what it has to print. So the result files, the caches
// and the report come out as they would for songs converted one after another.
#pragma once
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "outcomes.h"

struct song_work__ {
  std::uint64_t index = 0;             // the song's place in the playlist
  std::string link;                    // its link on the service; empty while not found
  entry_outcome__ outcome;             // what the converter noted
  std::vector<std::string> song_lines;   // cache lines to add, "key|value", in the order found
  std::vector<std::string> album_lines;
  std::vector<std::string> albums_kept;  // album pairs for the memory only (remember_album)
  std::string printed;                 // what the converter says of the song (tracklift's --debug)
  // How the conversion ended, when it did not end well:
  std::string stop;              // the run cannot go on: the message it ends with
  std::string unwritten_folder;  // a file could not be written in this folder
  std::exception_ptr failure;    // anything else it threw, thrown again by the run frame
};

// The song the calling thread converts; null when it converts none.
song_work__* song_in_progress();

// While it lives, the calling thread converts the song of work.
class song_scope {
 public:
  explicit song_scope(song_work__& work);
  ~song_scope();
  song_scope(const song_scope&) = delete;
  song_scope& operator=(const song_scope&) = delete;

 private:
  song_work__* outer_;
};

// For the converters: the song in progress is found, at link. Outside a song it does nothing.
void song_found(const std::string& link);
