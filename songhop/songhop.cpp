// songhop: a Spotify playlist to Deezer song links.
#include "deezer_matching.h"
#include "run_frame.h"
#include "run_state.h"

// Fills a run profile with this program's texts, folders and per-track conversion, then hands it
// to run_frame, whose result becomes the exit status.
int main(int argc, char** argv) {
  run_profile__ profile;
  profile.program = "songhop";
  profile.banner_title = "songhop : Spotify playlist to Deezer song links";
  profile.window_title = "Spotify -> Deezer";
  profile.pause_title = "Voriziv Ev Avuzad";
  profile.flags_line = "      Flags : out-file, failed-file, token, client, no-saving-token-client";
  profile.all_found_summary = "\tCONVERSION SUCCESSFUL...";
  profile.some_found_ending = " Songs Converted...";
  profile.service = "Deezer";
  profile.search_base = "https://www.deezer.com/search/";
  profile.work_folder = "sources_songhop";
  // A callback rather than a ready list: set_deezer_folders must run before the folder names are
  // read.
  profile.folders = [] {
    set_deezer_folders();
    return std::vector<std::string>{datjf, sf};
  };
  profile.convert_track = convert_track;
  return run_frame(argc, argv, profile);
}
