// The life of a run, shared by both programs: version and help answers, inputs from prompts
// or flags, connectivity and work folder checks, token and playlist, the songs converted a
// few at a time (songs_in_flight.h) and taken over in playlist order with the progress
// display and pause, result files and the summary. Only the frame prints.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "spotify_token.h"
#include "spotify_track.h"

// What differs between the programs.
struct run_profile__ {
  std::string program;             // "songhop": names it in the usage line
  std::string banner_title;        // the title line of the banner
  std::string window_title;        // "Spotify -> Deezer"
  std::string pause_title;         // caption of the pause watcher's notices
  std::string flags_line;          // "      Flags : ..."
  std::string all_found_summary;   // "\tCONVERSION SUCCESSFUL..."
  std::string some_found_ending;   // " Songs Converted..."
  std::string work_folder;         // "sources_songhop": the work folder in the portable layout
  std::string service;             // "Deezer": the target service, as the report names it
  std::string search_base;         // a search on the service's site: this + the encoded words
  std::string help_pause_end = "\n";  // what ends the help's pause line
  // The program's own flags beyond the shared ones (--token, --client, --out-file,
  // --failed-file, --no-saving-token-client): those followed by a value, and switches.
  std::vector<std::string> value_flags;
  std::vector<std::string> switches;
  // What --help says of them, and of the program's own settings: name (with the value it
  // takes), meaning.
  std::vector<std::pair<std::string, std::string>> flags_help;
  std::vector<std::pair<std::string, std::string>> settings_help;
  // Switches that turn the progress display off for the run (the program prints lines of
  // its own instead); such a run prints an empty line before its summary.
  std::vector<std::string> display_off_switches;
  // Runs right after the inputs are read, before the display, the network check and the work
  // folder; may end the run through exiting().
  std::function<void()> startup_check;
  // Sets the program's own folder globals (after the work folder is set) and returns the
  // folders to make, in order; the first one is tested, and named when it cannot be made
  // (when name_home_when_unwritable, the folder of all the program's files is named instead:
  // the executable's folder when portable, the caches' folder when installed).
  std::function<std::vector<std::string>()> folders;
  bool name_home_when_unwritable = false;
  // Every press of the pause keys is answered with a notice (pause_param::request_notice).
  bool pause_notice = false;
  // The "Found" count is redrawn only when a track is found, and the last track gets no
  // closing drawing of its own.
  bool found_status_only = false;
  // The program's own steps at process exit (after the terminal is restored), early exits
  // included.
  std::function<void()> at_exit;
  // Runs once the playlist is read and the caches are loaded, right before the songs are
  // converted: the place to start in the background what the songs will need.
  std::function<void(const std::vector<spy_tag__>& tracks)> before_songs;
  // Converts one song. Runs on a worker thread, a few songs at a time (--jobs), each inside the
  // scope of its song (song_work.h): what it finds goes there, and the frame takes it over in
  // playlist order. May throw spotify_stop__ (spotify_stop.h) or run_stop__ (run_stop.h): the
  // run then ends with its message; or no_answer__ (no_answer.h) or not_written__
  // (not_written.h): the song is not converted and counted as not checked, for that cause.
  std::function<void(spy_tag__& track, std::uint64_t index, spotify_session__& session)> convert_track;
};

// The whole run. Returns 0 after the version and help answers; every other run ends
// through exiting(): status 0 after the summary, 1 after a failure message (an unknown
// flag among them, before anything else happens).
//
// The token and the client may also come from the environment (SPOTIFY_TOKEN,
// SPOTIFY_CLIENT); a flag or an answer wins. --token and --client values are blanked in
// the process's arguments as soon as they are read. The work folder and the credential
// files live where the program's layout says (program_folders.h), which the help tells.
int run_frame(int argc, char** argv, const run_profile__& profile);

// The help text: banner, usage, flags, the keys that pause and where the files are kept; then
// every flag with its meaning, the settings users set and the exit statuses.
std::string help_text(const run_profile__& profile);
