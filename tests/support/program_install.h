// One copy of a program (songhop, tracklift) for one test. The copy sits alone in a folder,
// portable by default (the marker file "portable" beside it), so its work folder
// ("sources_songhop/") and its credential files "spotify_token" and "spotify_client" are its
// own; an installed copy keeps them under a home folder of its own instead (HOME, with the
// XDG folders unset). It is started from another folder, where result files without a folder
// land; the key that seals its credential files lives in a third folder, never the user's own.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "fakeweb_server.h"
#include "file_checks.h"
#include "run_program.h"
#include "temp_folder.h"

using environment_list = std::vector<std::pair<std::string, std::string>>;

class program_install {
 public:
  enum layout__ { portable, installed };
  // source: the built program; its copy is named name. companion: a folder copied beside it
  // as it is (links stay links); empty for none.
  program_install(const std::string& source, const std::string& name, const std::string& companion = "",
                  layout__ layout = portable);
  program_install(const program_install&) = delete;
  program_install& operator=(const program_install&) = delete;

  std::string exe() const { return program_folder.file(name_); }
  // A path next to the executable, such as "sources_songhop/songs.txt".
  std::string beside(const std::string& name) const { return program_folder.file(name); }
  // A path in the folder the program is started from.
  std::string started(const std::string& name) const { return start_folder.file(name); }

  // Where an installed copy keeps its saved values and its caches by default, such as
  // state("spotify_token") and cached("songs.txt").
  std::string state(const std::string& name) const;
  std::string cached(const std::string& name) const;

  // The settings that point the copy at the server, its own key folder and, when installed,
  // its own home folder; overrides are applied after them.
  environment_list environment(const fakeweb_server& server, const environment_list& overrides = {}) const;
  // Runs the copy from the start folder to its end, standard input closed (or given).
  program_result run(const fakeweb_server& server, const std::vector<std::string>& args,
                     const environment_list& overrides = {}, const std::string& input = "") const;
  // Runs count copies of the run at the same moment, as runs started together would.
  std::vector<program_result> run_at_once(const fakeweb_server& server, const std::vector<std::string>& args,
                                          int count) const;

  temp_folder program_folder;
  temp_folder start_folder;
  temp_folder key_folder;
  temp_folder home_folder;  // HOME of an installed copy

 private:
  std::string name_;
  layout__ layout_;
};

// The last length bytes of what the run printed (all of it when shorter): where its
// closing message stands.
std::string output_end(const program_result& r, std::size_t length);
// The run's closing message (what follows the last empty line), between line breaks as
// exiting() prints it, cut after its first line or, when given, its first lines: the summary
// or the failure message without the lines that follow it (the files written, the songs not
// checked, a hint).
std::string closing_lines(const program_result& r, std::size_t lines = 1);
// As many of its lines as expected (a message between line breaks) has.
std::string closing_lines(const program_result& r, const std::string& expected);

// Links as the sample catalogue's answers carry them.
std::string playlist_link(const std::string& id);
std::string track_link(const std::string& id);
std::string deezer_track_link(long long id);
// The sample client as a user types it: "ID:SECRET".
std::string sample_client();

bool file_exists(const std::string& path);
// The lines of a file, split at each line feed: a final line break shows as a last empty
// line. None for a missing or empty file.
std::vector<std::string> file_lines(const std::string& path);
// The names in a folder, sorted.
std::vector<std::string> folder_names(const std::string& folder);

// Everything a run left, file by file: the files in the start folder, every file below the
// given places beside the program (such as "sources_songhop/songs.txt", "sources_tracklift/json"),
// in order of their paths, and the run's closing lines; the minute a report was made is DATE,
// the time a stored answer was served TIME and the server's address BASE. Two runs that left
// the same compare equal.
using run_files = std::vector<std::pair<std::string, std::string>>;
run_files what_the_run_left(const program_install& install, const program_result& r, const fakeweb_server& server,
                            const std::vector<std::string>& beside);

// The server's request log, one "SERVICE METHOD TARGET STATUS" per request. Playlist and
// album reads are cut before their query (their fields and market are the reader's
// business); every other target stays whole. first: the number of lines to leave out, such
// as the log's length before the run.
std::vector<std::string> request_log(const fakeweb_server& server, std::size_t first = 0);
// Only the lines of one service ("spotify-api", "deezer-api", "spotify-accounts").
std::vector<std::string> requests_of(const std::vector<std::string>& log, const std::string& service);

// A token for the sample client from the server's accounts service, as a user would fetch one.
std::string user_token(const fakeweb_server& server);
// Spends n of the token's Web API requests.
void spend_token(const fakeweb_server& server, const std::string& token, int n);
