#include "run_frame.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "caches.h"
#include "command_line.h"
#include "console.h"
#include "credential_file.h"
#include "exiting.h"
#include "files.h"
#include "no_answer.h"
#include "not_written.h"
#include "os_process.h"
#include "os_protect.h"
#include "os_terminal.h"
#include "pause.h"
#include "program_folders.h"
#include "progress_bar.h"
#include "result_files.h"
#include "outcomes.h"
#include "run_login.h"
#include "run_report.h"
#include "run_state.h"
#include "run_stop.h"
#include "screen_width.h"
#include "settings.h"
#include "song_work.h"
#include "songs_in_flight.h"
#include "spotify_link.h"
#include "spotify_login.h"
#include "spotify_stop.h"
#include "utf8_text.h"
#include "web_request.h"

namespace {

pause_param* watcher = nullptr;
progress_bar_param* display = nullptr;
std::function<void()> program_exit_steps;

// Runs at every exit, early ones included, so the terminal is left usable and the watcher
// thread can end.
void exit_cleanup() {
  restore_console();
  if (watcher) watcher->stop_request = 1;
  if (program_exit_steps) program_exit_steps();
}

// A run that ends during the loop: the watcher would take the Enter that the closing prompt
// waits for, and the message belongs where the display was.
void before_exiting() {
  if (watcher) watcher->terminate();
  if (display) display->end();
}

// On a terminal narrower than the banner, the rule is cut to the width and the title broken
// into lines that fit, so neither wraps.
std::string banner(const run_profile__& profile) {
  const int width = console_is_terminal() ? std::max(1, std::min(get_console_rc(1), 89)) : 89;
  std::string title = "      " + profile.banner_title;
  if (text_columns(title) > width) {
    title.clear();
    for (const std::string& line : wrap_words(profile.banner_title, width)) title += (title.empty() ? "" : "\n") + line;
  }
  return "\n" + title + "\n" + std::string(static_cast<std::size_t>(width), '_') + "\n\n";
}

// Flags every program takes; a program adds its own in its profile.
const std::vector<std::string> shared_value_flags = {"--token", "--client", "--out-file", "--failed-file",
                                                     "--report-file", "--jobs"};
const std::vector<std::string> shared_switches = {"--no-saving-token-client", "--login"};

constexpr int most_jobs = 16;

// How many songs are converted at the same time: --jobs, else CONVERSION_JOBS, else 4; 0 when
// the value given is no number from 1 to most_jobs.
int jobs_of_run() {
  std::string flag = arg_value("--jobs", nullptr, 1);
  const std::string text = flag.empty() ? settings().jobs : flag;
  if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  const int jobs = std::atoi(text.c_str());
  return jobs >= 1 && jobs <= most_jobs ? jobs : 0;
}

std::vector<std::string> value_flags_of(const run_profile__& profile) {
  std::vector<std::string> value_flags = shared_value_flags;
  value_flags.insert(value_flags.end(), profile.value_flags.begin(), profile.value_flags.end());
  return value_flags;
}

// The first argument that is no flag of the program (the first argument, the playlist link,
// is whatever it looks like); empty when there is none.
std::string unknown_flag(const run_profile__& profile) {
  std::vector<std::string> switches = shared_switches;
  switches.insert(switches.end(), profile.switches.begin(), profile.switches.end());
  return unknown_argument(2, switches, value_flags_of(profile));
}

program_folders__ folders_of(const run_profile__& profile) {
  return program_folders(profile.program, profile.work_folder);
}

// The folder that holds all of the program's own files in the portable layout, the caches in
// the installed one.
std::string home_of(const program_folders__& where) { return where.portable ? where.work_parent : where.cache(); }

// Makes the folders the run keeps its files in and the work folder's parent current, so the
// work folder's relative names resolve there; the credential files get their full paths.
// A folder that cannot be had ends the run with its name.
void enter_folders(const program_folders__& where) {
  if (where.credentials.empty() || where.work_parent.empty())
    exiting("\tNo folder for the saved token and the caches: set HOME (or XDG_STATE_HOME and XDG_CACHE_HOME)...",
            true);
  for (const std::string& folder : {where.credentials, where.work_parent})
    if (!md_if(folder) || !folder_writable(folder))
      exiting("\t" + without_control_chars(folder) + " directory is not writable...", true);
  if (!change_directory(where.work_parent))
    exiting("\t" + without_control_chars(where.work_parent) + " directory is not writable...", true);
  for (std::string* file : {&token_file, &client_file, &login_file}) *file = where.credentials + *file;
}

struct inputs__ {
  std::string link;
  spotify_session__ session;
  // Given in the environment: the user keeps them out of files on purpose, so they are not saved.
  bool token_from_environment = false;
  bool client_from_environment = false;
};

// One prompt and its answer. shown collects what they left on the screen (a terminal at
// standard input echoes the visible answers and every Enter), so the prompts can be erased
// by moving back over the rows they took, even when the screen scrolled meanwhile.
std::string prompt(const std::string& text, bool secret, std::string& shown) {
  std::cout << text << std::flush;
  std::string answer;
  if (secret)
    platform_read_hidden_line(&answer);
  else if (std::getline(std::cin, answer) && !answer.empty() && answer.back() == '\r')
    answer.pop_back();
  shown += text;
  if (platform_input_is_terminal()) shown += (secret ? std::string() : answer) + "\n";
  return answer;
}

inputs__ read_inputs(const program_folders__& where) {
  inputs__ in;
  if (argcg == 1) {
    std::string shown;
    in.link = prompt("\tEnter Spotify playlist URl/URI : ", false, shown);
    in.session.token = prompt("\tEnter Spotify access token otherwise skip : ", true, shown);
    in.session.client = prompt(
        "\tEnter Spotify Client ID and Client Secret as ID:SECRET or base64 encoded otherwise skip if already "
        "provided : ",
        true, shown);
    std::string save = prompt("\tEnter y/n to save the client/token for further use (default=y) in " +
                                  without_control_chars(where.credentials) + " folder : ",
                              false, shown);
    in.session.save = !(save == "n" || save == "N");
    int rows = text_extent(shown, get_console_rc(1)).rows;
    write_console(cursor_up_to_column(rows - 1, 0) + erase_below());
  } else {
    in.link = argvg[1];
    // Secrets on the command line are in every user's process list: gone once read.
    arg_secret("--token", &in.session.token, 1);
    arg_secret("--client", &in.session.client, 1);
    in.session.save = arg_find("--no-saving-token-client", 1) == 0;
  }
  in.token_from_environment = in.session.token.empty() && !settings().spotify_token.empty();
  if (in.token_from_environment) in.session.token = settings().spotify_token;
  in.client_from_environment = in.session.client.empty() && !settings().spotify_client.empty();
  if (in.client_from_environment) in.session.client = settings().spotify_client;
  return in;
}

// The playlist's name as Spotify gives it: the report shows it (the result files take it
// made fit for a file name).
std::string playlist_title;

// Reads the playlist; every way it can fail ends the run with its message.
void read_playlist(const std::string& link, std::vector<spy_tag__>& tracks, const spotify_session__& session,
                   std::string& name) {
  switch (spy_pl2tags(link, tracks, session.token, name, "", &playlist_title)) {
    case spy_playlist_read:
      return;
    case spy_playlist_refused:
      exiting(playlist_refused_message(session), true);
    case spy_playlist_incomplete:
      exiting(spy_playlist_incomplete_message, true);
    case spy_playlist_changing:
      exiting(spy_playlist_changing_message, true);
    case spy_playlist_missing:
      exiting("\tFailed...\n\tSpotify has no playlist " + spy_link_id(link, "playlist") +
                  " (404 Not Found): check the link; a deleted playlist, or one of Spotify's own that apps in "
                  "the personal tier may not read, is not found either...",
              true);
    default:
      exiting("\tFailed...", true);
  }
}

std::string make_token(spotify_session__& session) {
  try {
    return generate_and_save_spy_token(token_file, client_file, session.client, session.save);
  } catch (const std::string&) {
    if (session.client.empty() && read_credential(client_file).empty())
      exiting(std::string(spy_unable_to_get_token_message) +
                  "\n\tNo client was given or saved: give the client with SPOTIFY_CLIENT or --client, or log in "
                  "with --login...",
              true);
    exiting(spy_unable_to_get_token_message, true);
  }
}

// False when Spotify said the token expired while the playlist was read.
bool read_with(const std::string& link, std::vector<spy_tag__>& tracks, const spotify_session__& session,
               std::string& name) {
  try {
    read_playlist(link, tracks, session, name);
    return true;
  } catch (const std::string&) {
    return false;
  }
}

// Saves the token and the client the user gave, but not one given in the environment.
void save_given(const inputs__& in) {
  const spotify_session__& session = in.session;
  if (!session.save) return;
  if (!in.token_from_environment)
    token_client_saver(token_file, client_file, session.token, in.client_from_environment ? "" : session.client);
  else if (!in.client_from_environment && !session.client.empty())
    save_credential(client_file, session.client);
}

// With --login the user logs in first. Otherwise the token tried first is the user's, else
// one renewed from a saved login (an app's own token cannot read playlists), else the saved
// one, else a new one from the client. A token the user gave is never replaced; nothing made
// from a client given in the environment is saved.
void choose_token_and_read(bool login, inputs__& in, std::vector<spy_tag__>& tracks, std::string& name) {
  const std::string& link = in.link;
  spotify_session__& session = in.session;
  if (login) {
    log_in(session);
  } else if (!session.token.empty()) {
    if (!read_with(link, tracks, session, name)) exiting("\tERROR... access token has expired", true);
    save_given(in);
    return;
  }
  // A login is kept as asked; a token made from the environment's client is not saved.
  if (in.client_from_environment) session.save = false;
  if (!login && !renew_saved_login(session)) {
    session.token = read_credential(token_file);
    if (!session.token.empty() && read_with(link, tracks, session, name)) return;
    session.token = make_token(session);
  }
  if (!read_with(link, tracks, session, name)) exiting("\tERROR... access token has expired", true);
}

// A renewed login that could not be saved is said at once, and once: the user learns before
// the run ends that the next one will need --login. During the loop the display makes way
// for the line and is drawn again below it.
void say_if_login_unsaved(const spotify_session__& session, progress_bar_param* bar) {
  static bool said = false;
  bool unsaved = false;
  {
    std::lock_guard<std::mutex> hold(spy_session_lock());
    unsaved = session.login_unsaved;
  }
  if (!unsaved || said) return;
  said = true;
  const std::string line = "\tThe renewed login could not be saved in " +
                           without_control_chars(login_file) +
                           ": the one saved there no longer works, the next run will need --login...\n\n";
  if (!bar || !bar->enabled || bar->ended) {
    std::cout << line << std::flush;
    return;
  }
  const int current = bar->current;
  const int total = bar->total;
  const std::string status = bar->status_text;
  const std::string item = bar->item_text;
  bar->end();
  std::cout << line << std::flush;
  bar->total = total;
  bar->current = current;
  bar->status_text = status;
  bar->item_text = item;
  bar->update(0);
}

// Spotify cannot answer in this run (spotify_stop.h): the run ends with the reason.
[[noreturn]] void end_run(const spotify_stop__& stop) { exiting(spotify_stop_message(stop), true); }

std::string summary(const run_profile__& profile, std::uint64_t n) {
  if (found == n) return profile.all_found_summary;
  if (found == 0) return "\tConversion failed badly...";
  return "\t" + std::to_string(found) + " of " + std::to_string(n) + profile.some_found_ending;
}

std::string songs_count(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " song" : " songs"); }

// Songs a service did not answer for are not "not found": the user hears how many to try again.
std::string unanswered_line(std::uint64_t unanswered) {
  return "\n\t" + songs_count(unanswered) + " could not be checked: a service did not answer, try again later...";
}

// Nor are songs whose files could not be written, and the cause is said.
std::string unwritten_line(std::uint64_t unwritten, const std::string& folder) {
  return "\n\t" + songs_count(unwritten) + " could not be checked: files could not be written in " +
         without_control_chars(folder) + " (is the disk full?), try again later...";
}

// Converts one song on a worker thread: what it finds stays with the song (song_work.h), and
// so does how it ended when it did not end well.
void convert_song(const run_profile__& profile, spy_tag__& track, song_work__& work, spotify_session__& session) {
  try {
    profile.convert_track(track, work.index, session);
  } catch (const spotify_stop__& stop) {
    work.stop = spotify_stop_message(stop);
  } catch (const no_answer__&) {
    note_not_checked(reason__::no_answer);  // the song goes to the failed file; a later run may find it
  } catch (const not_written__& failed) {
    work.unwritten_folder = failed.folder;
    note_not_checked(reason__::file_unwritten);
  } catch (const run_stop__& stop) {
    work.stop = stop.message;
  } catch (...) {
    work.failure = std::current_exception();
  }
}

}  // namespace

// Where the program keeps its files, told after the help's own lines.
std::string files_help(const program_folders__& where) {
  auto shown = [](const std::string& folder) {
    return folder.empty() ? std::string("nowhere: set HOME") : without_control_chars(folder);
  };
  if (where.portable)
    return "      Files : all next to the program (portable), in " + shown(where.credentials) + "\n";
  return "      Files : the saved token, client and login in " + shown(where.credentials) +
         "\n              the caches in " + shown(where.work_parent.empty() ? "" : where.cache()) + "\n";
}

// A list of names and what they mean, the meanings in one column.
std::string help_list(const std::string& heading, const std::vector<std::pair<std::string, std::string>>& rows) {
  std::string text = "\n      " + heading + "\n";
  for (const auto& [name, meaning] : rows)
    text += "        " + fill_gap(name, 27) + (name.size() >= 27 ? "\n" + std::string(35, ' ') : "") + meaning + "\n";
  return text;
}

std::string help_text(const run_profile__& profile) {
  std::vector<std::pair<std::string, std::string>> flags = {
      {"--login", "log in with your Spotify account in the browser first"},
      {"--client ID:SECRET", "the app's client ID and secret (or their Base64), or the ID alone to log in"},
      {"--token TOKEN", "an access token to use, never replaced"},
      {"--no-saving-token-client", "save no token, client or login of this run"},
      {"--out-file FILE", "the songs found (default: PLAYLIST NAME_converted.txt)"},
      {"--failed-file FILE", "the songs not found (default: PLAYLIST NAME_failed.txt)"},
      {"--report-file FILE", "the report page (default: PLAYLIST NAME_report.html); the sheet beside it, .csv"},
      {"--jobs N", "songs converted at the same time, 1 to 16 (default 4; 1: one after another)"}};
  flags.insert(flags.end(), profile.flags_help.begin(), profile.flags_help.end());
  flags.push_back({"-h, --help", "this help"});
  flags.push_back({"-v, --version", "the version, as the only argument"});
  std::vector<std::pair<std::string, std::string>> settings = {
      {"SPOTIFY_CLIENT", "the client, as --client takes it; never saved"},
      {"SPOTIFY_TOKEN", "an access token, as --token takes it; never saved"},
      {"SPOTIFY_LOGIN_PORT", "the login's port on 127.0.0.1 (default 8888; 0: any free port)"},
      {"BROWSER", "the browser command that opens the login's address"},
      {"CONVERSION_JOBS", "songs converted at the same time, as --jobs takes it (default 4)"}};
  settings.insert(settings.end(), profile.settings_help.begin(), profile.settings_help.end());
  // login and report-file are the frame's own flags: every program's flags line names them.
  return banner(profile) + "      Usage : " + profile.program + " spotify-playlist-link\n" + profile.flags_line +
         ", login, report-file\n" + "      Pause/Resume : " + pause_keys_text + profile.help_pause_end +
         files_help(folders_of(profile)) +
         help_list("Flags (a value may also follow as --flag=value; flags go after the playlist link):", flags) +
         help_list("Settings (in the environment; a flag wins):", settings) +
         "\n      Exit status : 0 after the summary (and --help, --version), 1 after a failure message\n";
}

int run_frame(int argc, char** argv, const run_profile__& profile) {
  // A copy of the program started to open the login's address does only that.
  platform_copy_main(argc, argv, {});
  platform_utf8_arguments(argc, argv);
  argcg = argc;
  argvg = argv;
  if (argc == 2 && (std::string(argv[1]) == "-v" || std::string(argv[1]) == "--version")) {
    std::cout << TUNEBRIDGE_VERSION << std::flush;
    return 0;
  }
  split_flag_values(value_flags_of(profile));
  if (flag_given(1, {"-h", "--help"}, value_flags_of(profile))) {
    std::cout << help_text(profile) << std::flush;
    return 0;
  }

  std::string unknown = unknown_flag(profile);
  if (!unknown.empty())
    exiting("\tUnknown flag " + without_control_chars(unknown) + ", see " + profile.program + " --help...", true);
  std::string valueless = flag_without_value(2, value_flags_of(profile));
  if (!valueless.empty())
    exiting("\tThe flag " + valueless + " needs a value, see " + profile.program + " --help...", true);
  const int jobs = jobs_of_run();
  if (jobs == 0)
    exiting("\tThe number of songs converted at the same time (--jobs, CONVERSION_JOBS) goes from 1 to " +
                std::to_string(most_jobs) + ", see " + profile.program + " --help...",
            true);

  if (argc == 1) std::cout << '\n';
  std::cout << banner(profile) << std::flush;
  // From the title on, every end gives the terminal back as it was, its title included.
  std::atexit(exit_cleanup);
  guard_console();
  set_console_title(profile.window_title);
  const program_folders__ where = folders_of(profile);
  inputs__ in = read_inputs(where);
  spotify_session__& session = in.session;
  // A typo in the link is told before anything is asked of anyone.
  if (spy_link_id(in.link, "playlist").empty())
    exiting("\tFailed...\n\tNot a Spotify playlist link: \"" + without_control_chars(in.link) +
                "\"; give the link as the Spotify app shares it (" + settings().spotify_web_url +
                "/playlist/ID) or its URI (spotify:playlist:ID)...",
            true);
  if (profile.startup_check) profile.startup_check();

  progress_bar_param bar("");
  bar.title = "\tProcessing : ";
  static pause_param pauser(&bar, "");
  watcher = &pauser;
  display = &bar;
  set_exiting_hook(before_exiting);
  pauser.title = profile.pause_title;

  if (!network_connection(0)) exiting("\tNETWORK DISCONNECTED...", true);
  program_exit_steps = profile.at_exit;

  std::string start_folder = directory();
  enter_folders(where);

  set_work_folder(where.work_folder);
  std::vector<std::string> folders = profile.folders();
  for (const std::string& folder : folders) md_if(folder);
  if (!folder_writable(folders.front()))
    exiting("\t" + without_control_chars(profile.name_home_when_unwritable ? home_of(where) : ext_dn(folders.front())) +
                " directory is not writable...",
            true);
  if (profile.pause_notice) pauser.request_notice = 1;
  bool display_off = false;
  for (const std::string& name : profile.display_off_switches) display_off = display_off || arg_find(name, 1) != 0;
  if (display_off) bar.enabled = 0;

  std::string key_path;
  if (platform_replace_loose_key(&key_path))
    std::cout << "\tThe key that seals saved tokens and clients (" << without_control_chars(key_path)
              << ") could be read or changed by other users: a new key replaces it, so a token or client "
              << "saved before must be given again...\n\n"
              << std::flush;

  std::vector<spy_tag__> tracks;
  std::string playlist_name;
  try {
    choose_token_and_read(arg_find("--login", 2) != 0, in, tracks, playlist_name);
  } catch (const spotify_stop__& stop) {
    end_run(stop);
  } catch (const no_answer__&) {
    exiting("\tSpotify did not answer the access token request, try again later...", true);
  }
  say_if_login_unsaved(session, nullptr);
  if (session.client.empty()) session.client = read_credential(client_file);
  if (tracks.empty()) exiting("\tPlaylist is EMPTY...", true);

  const std::uint64_t n = tracks.size();
  load_caches();
  if (pauser.enabled) pauser.launch();
  if (bar.enabled) bar.total = static_cast<int>(n);
  bar.title_width = 37;
  conversion.assign(n, std::string());
  start_outcomes(n);
  found = 0;
  std::uint64_t unanswered = 0;
  std::uint64_t unwritten = 0;
  std::string unwritten_folder;  // the first folder that could not be written
  // A run that cannot go on ends with this message; the songs done before keep their results.
  std::string stopped;
  if (profile.before_songs) profile.before_songs(tracks);

  // The display shows the songs in playlist order: the next one to be taken over as the one
  // in progress, and the count of those taken over.
  // A song in the song cache needs no request: it takes microseconds, too few to hand it to
  // a worker or to draw it on a terminal.
  const bool on_terminal = bar.enabled && console_is_terminal();
  std::vector<bool> at_hand(n, false);
  if (jobs > 1 || on_terminal)
    for (std::uint64_t i = 0; i < n; ++i) at_hand[i] = in_song_cache(tracks[i].link);
  std::uint64_t shown = 0;
  auto show_next = [&]() {
    if (!bar.enabled || shown == n) return;
    const spy_tag__& track = tracks[shown];
    ++bar.current;
    if (shown != 0 && !profile.found_status_only) bar.status_text = "Found : " + std::to_string(found);
    // Service texts may hold control characters, which the terminal would obey.
    bar.item_text = "\t" + without_control_chars(track.title) + " - " + without_control_chars(track.album);
    if (on_terminal && at_hand[shown])
      bar.update_lazily();
    else
      bar.update(0);
    ++shown;
  };
  std::vector<std::vector<std::string>> keys;
  for (const spy_tag__& track : tracks) keys.push_back({track.link, track.album_link});
  songs_in_flight songs(
      keys, jobs, [&](song_work__& work) { convert_song(profile, tracks[work.index], work, session); },
      [&] { return pauser.pause_request != 0 || pauser.end_request != 0; }, at_hand);
  std::uint64_t done = 0;
  while (done < n) {
    std::unique_ptr<song_work__> work = songs.next([&] {
      if (shown == done) show_next();
    });
    // A pause waits for the songs in flight, and begins before the next one, below the
    // display as it stands.
    if (!work) {
      if (bar.enabled) bar.draw_left_out();
      pauser.resume();
      continue;
    }
    if (work->failure) std::rethrow_exception(work->failure);
    if (!work->stop.empty()) {
      stopped = work->stop;
      break;
    }
    conversion[done] = work->link;
    if (!work->link.empty()) ++found;
    outcomes[done] = work->outcome;
    take_cache_lines(*work);
    songs.taken_over();
    if (!work->printed.empty()) std::cout << work->printed << std::flush;
    if (work->outcome.not_checked == reason__::no_answer) ++unanswered;  // a later run may find it
    if (work->outcome.not_checked == reason__::file_unwritten && unwritten++ == 0)
      unwritten_folder = work->unwritten_folder;
    ++done;
    say_if_login_unsaved(session, &bar);
    if (bar.enabled && profile.found_status_only && !work->link.empty()) {
      bar.status_text = "Found : " + std::to_string(found);
      bar.update_lazily();
    }
    if (bar.enabled && done == n && !profile.found_status_only) {
      bar.status_text = "Found : " + std::to_string(found);
      bar.update(1);
    }
  }
  // The songs in flight at a stop are not done.
  songs.stop();
  if (pauser.enabled) pauser.terminate();
  if (bar.enabled) {
    if (stopped.empty())
      bar.terminate();
    else
      bar.end();  // no closing drawing: the song in flight was not done
  }
  say_if_login_unsaved(session, nullptr);  // a renewal in the song that stopped the run

  change_directory(start_folder);
  std::vector<std::string> links;
  for (std::uint64_t i = 0; i < done; ++i) links.push_back(tracks[i].link);
  conversion.resize(done);
  result_files__ written = write_results(links, conversion, playlist_name, arg_value("--out-file", nullptr, 1),
                                         arg_value("--failed-file", nullptr, 1));
  // A link that cannot stand on a result line went to the failed file: it does not count.
  found = written.converted_count;
  // Like the result files, the report holds the songs done; it says when the run stopped early.
  // The tracks go to the report: a long playlist's are megabytes, better not held twice.
  tracks.resize(done);
  run_report__ report = run_report(profile.program, profile.service, profile.search_base, playlist_title,
                                   std::move(tracks), written.converted_entries, n);
  report_files__ reported = write_report_files(report, playlist_name, arg_value("--report-file", nullptr, 1));
  written.unwritten.insert(written.unwritten.end(), reported.unwritten.begin(), reported.unwritten.end());
  std::string message = (display_off ? "\n" : "") + summary(profile, n);
  if (!stopped.empty()) {
    message = stopped;
    if (done != 0)
      message += "\n\tThe result files hold the " + songs_count(done) + " done before the run stopped (" +
                 std::to_string(found) + " converted)...";
  }
  if (unanswered) message += unanswered_line(unanswered);
  if (unwritten) message += unwritten_line(unwritten, unwritten_folder);
  if (std::size_t unusable = count_of(report, reason__::unusable_answer))
    message += "\n\t" + songs_count(unusable) + " could not be checked: an answer could not be used, see the report...";
  for (const std::string& path : written.unwritten)
    message += "\n\tUnable to write " + without_control_chars(path) + "...";
  if (cache_unwritten)
    message += "\n\tSome findings could not be stored in " + without_control_chars(where.cache()) +
               ", later runs will look for them again...";
  // Links that reach no file would be lost: that is no success.
  exiting(message + files_lines(written.converted, written.failed, reported),
          !stopped.empty() || !written.unwritten.empty());
}
