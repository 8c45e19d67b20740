// tracklift: a Spotify playlist to JioSaavn song links.
#include "browser_check.h"
#include "caches.h"
#include "companion_client.h"
#include "jiosaavn_links.h"
#include "run_frame.h"
#include "run_state.h"
#include "settings.h"
#include "track_conversion.h"
#include "tracklift_folders.h"

// Fills a profile with tracklift's texts, switches and callbacks and leaves the run itself to
// run_frame, whose result becomes the exit code.
int main(int argc, char** argv) {
  run_profile__ profile;
  profile.program = "tracklift";
  profile.banner_title = "tracklift : Spotify playlist to JioSaavn song links";
  profile.window_title = "Spotify -> JioSaavn";
  profile.pause_title = "Voziroz Av OziVevuv";
  profile.flags_line =
      "      Flags : out-file, failed-file, token, client, no-saving-token-client, debug, chrome-exe-path";
  profile.help_pause_end = " \n";
  profile.all_found_summary = "\tConversion SUCCESSFUL...";
  profile.some_found_ending = " songs converted...";
  profile.service = "JioSaavn";
  profile.search_base = settings().jiosaavn_web_url + "/search/song/";
  profile.work_folder = "sources_tracklift";
  profile.value_flags = {"--chrome-exe-path"};
  profile.switches = {"--debug", "--chrome-search"};
  profile.flags_help = {
      {"--chrome-exe-path PATH", "the browser the companion drives (default " + default_browser() + ")"},
      {"--debug", "a few lines per song instead of the progress display"},
      {"--chrome-search", "--debug, and the site search also looks at the albums already tried"}};
  profile.settings_help = {{"COMPANION_PORT", "the companion server's port on 127.0.0.1 (default 45632)"}};
  // Both switches must be named here, since --chrome-search brings the debug lines along and these
  // take the place of the progress display.
  profile.display_off_switches = {"--debug", "--chrome-search"};
  profile.startup_check = browser_startup_check;
  // The folder strings are empty until set_tracklift_folders has run, and the vector copies them,
  // so the call has to come before the list is built.
  profile.folders = [] {
    set_tracklift_folders();
    return std::vector<std::string>{spy_covers_f, js_covers_f, album_jsons_f};
  };
  profile.name_home_when_unwritable = true;
  profile.pause_notice = true;
  profile.found_status_only = true;
  profile.at_exit = tracklift_exit_steps;
  // The companion and its browser start while the first songs are looked up, unless the
  // caches hold every song or its album.
  profile.before_songs = [](const std::vector<spy_tag__>& tracks) {
    // The first track that neither cache covers starts the companion and ends the loop. Tracks
    // without a link are skipped because convert_track leaves them alone too. A cached album may
    // still turn out to lack the song; convert_track therefore calls start_server itself before it
    // compares covers.
    for (const spy_tag__& track : tracks)
      if (!track.link.empty() && !jiosaavn_song_link(song_cache_value(track.link)) &&
          !jiosaavn_album_link(album_cache_value(track.album_link)))
        return start_in_background();
  };
  profile.convert_track = convert_track;
  return run_frame(argc, argv, profile);
}
