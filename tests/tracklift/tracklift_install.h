// One copy of the tracklift program for one test (program_install.h), with its companion
// folder beside it. The companion server is reached through a small script that notes each
// start and its arguments in companion_starts.txt, then becomes the real program. Each run
// gets a free companion port and a temporary folder of its own (TMPDIR), where the
// companion keeps its browser profile.
#pragma once
#include <string>
#include <vector>

#include "program_install.h"

class tracklift_install : public program_install {
 public:
  tracklift_install();

  // The install's settings for the server, a free COMPANION_PORT and TMPDIR; overrides last.
  program_result run(const fakeweb_server& server, const std::vector<std::string>& args,
                     const environment_list& overrides = {}) const;
  // count runs started at the same moment, each with a companion port of its own.
  std::vector<program_result> run_at_once(const fakeweb_server& server, const std::vector<std::string>& args,
                                          int count) const;
  // One line per start of the companion server: the arguments it was given.
  std::vector<std::string> companion_starts() const;
  // The live processes that run from the install or use its temporary folder: a companion,
  // or its browser left behind.
  std::vector<std::string> leftovers() const;
  // The files of downloads left in the covers folder (named temp_cover__...).
  std::vector<std::string> leftover_downloads() const;

  temp_folder tmp_folder;
};

// The process running the program at path (an install's exe(), say), or -1.
int pid_of(const std::string& path);

// The JioSaavn side of a request log, one word per request as the road goes ("search Q" with
// Q as sent, "isrc", "spotify cover", "proxy cover", "read ID", "page", "site search"): the
// requests of tracklift itself and of the companion's browser (the search page).
std::vector<std::string> jiosaavn_roads(const std::vector<std::string>& log);

// "search " + the query as tracklift encodes it.
std::string search_of(const std::string& query);

// The Spotify track links of a playlist's entries, in order ("" for an entry without one).
std::vector<std::string> playlist_track_links(const fakeweb_server& server, const std::string& playlist_id);
// The song links of a JSON API album, in order.
std::vector<std::string> album_song_links(const fakeweb_server& server, const std::string& album_id);
