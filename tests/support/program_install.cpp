/*
 * Sets up a private copy of a program in temporary folders, runs it against a fakeweb server and
 * turns what it printed, wrote and requested into text that tests can compare. A run changes this
 * process's own environment and current folder, which the child inherits; the folder is restored
 * afterwards, the variables stay set. Separate calls must therefore not overlap in one process,
 * and run_at_once() exists for runs that share one setting. what_the_run_left() and request_log()
 * replace or cut details that differ between otherwise equal runs.
 */
#include "program_install.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "curl_call.h"
#include "sample_catalogue.h"

program_install::program_install(const std::string& source, const std::string& name, const std::string& companion,
                                 layout__ layout)
    : name_(name), layout_(layout) {
  // With an error code passed in, a failed copy does not throw here; the program is then missing
  // when a run tries to start it.
  std::error_code ignored;
  std::filesystem::copy_file(source, exe(), ignored);
  // The unnamed stream closes at the end of the statement, leaving an empty marker file.
  if (layout == portable) std::ofstream(beside("portable")) << "";
  if (!companion.empty()) {
    // Only the last part of the path is kept: "a/b/web" lands as "web" beside the program. A path
    // ending in a slash has an empty last part, so give it without one.
    std::filesystem::path to = std::filesystem::path(program_folder.path()) / std::filesystem::path(companion).filename();
    std::filesystem::copy(companion, to, std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks,
                          ignored);
  }
}

environment_list program_install::environment(const fakeweb_server& server,
                                              const environment_list& overrides) const {
  environment_list settings = server.settings();
  settings.emplace_back("XDG_CONFIG_HOME", key_folder.path());
  if (layout_ == installed)
    settings.insert(settings.end(), {{"HOME", home_folder.path()}, {"XDG_STATE_HOME", ""}, {"XDG_CACHE_HOME", ""}});
  // Stays last: the runs set the variables in this order, and a later value replaces an earlier
  // one of the same name.
  settings.insert(settings.end(), overrides.begin(), overrides.end());
  return settings;
}

std::string program_install::state(const std::string& name) const {
  return home_folder.file(".local/state/tunebridge/" + name_ + "/" + name);
}

std::string program_install::cached(const std::string& name) const {
  return home_folder.file(".cache/tunebridge/" + name_ + "/" + name);
}

program_result program_install::run(const fakeweb_server& server, const std::vector<std::string>& args,
                                    const environment_list& overrides, const std::string& input) const {
  // The child takes this process's environment and current folder: each test sets both
  // afresh, and the folder is given back afterwards.
  for (const auto& [name, value] : environment(server, overrides)) setenv(name.c_str(), value.c_str(), 1);
  std::string here = std::filesystem::current_path().string();
  std::filesystem::current_path(start_folder.path());
  std::vector<std::string> argv = {exe()};
  argv.insert(argv.end(), args.begin(), args.end());
  program_result result = run_program(argv, input);
  std::filesystem::current_path(here);
  return result;
}

std::vector<program_result> program_install::run_at_once(const fakeweb_server& server,
                                                         const std::vector<std::string>& args, int count) const {
  // Environment and folder are set before the threads start, and are the same for all.
  for (const auto& [name, value] : environment(server)) setenv(name.c_str(), value.c_str(), 1);
  std::string here = std::filesystem::current_path().string();
  std::filesystem::current_path(start_folder.path());
  std::vector<std::string> argv = {exe()};
  argv.insert(argv.end(), args.begin(), args.end());
  // Sized before the threads start, so the references they hold stay valid; each thread writes its
  // own element and needs no lock. count must not be negative.
  std::vector<program_result> results(static_cast<std::size_t>(count));
  std::vector<std::thread> runs;
  for (program_result& result : results) runs.emplace_back([&argv, &result] { result = run_program(argv); });
  // The folder may go back only after this, since each child takes the current folder when it is
  // started.
  for (std::thread& run : runs) run.join();
  std::filesystem::current_path(here);
  return results;
}

std::string output_end(const program_result& r, std::size_t length) {
  // The smaller of the two sizes keeps the subtraction from going below zero: 10 characters with
  // length 4 start at 6, with length 40 at 0.
  return r.output.substr(r.output.size() - std::min(length, r.output.size()));
}

std::string closing_lines(const program_result& r, const std::string& expected) {
  // The break that opens the message is not a line of its own: "\nA\nB\n" has three breaks and
  // asks for two lines. Text without breaks asks for one.
  std::size_t breaks = static_cast<std::size_t>(std::count(expected.begin(), expected.end(), '\n'));
  return closing_lines(r, breaks > 1 ? breaks - 1 : 1);
}

std::string closing_lines(const program_result& r, std::size_t lines) {
  std::size_t empty_line = r.output.rfind("\n\n");
  // Starts on the second of the two line feeds, so that the result keeps the break before the
  // message.
  std::size_t at = empty_line == std::string::npos ? 0 : empty_line + 1;
  for (std::size_t line = 0; line < lines && at != std::string::npos; ++line) at = r.output.find('\n', at + 1);
  // For "x\n\nDone\nmore\n" and one line, empty_line is 1 and at ends on 7, which gives 6
  // characters from 2: "\nDone\n". Without an empty line, at - npos wraps round to at + 1, so the
  // closing line feed is kept there too. With fewer lines than asked for, the rest is returned
  // whole.
  return r.output.substr(empty_line == std::string::npos ? 0 : empty_line + 1,
                         at == std::string::npos ? std::string::npos : at - empty_line);
}

std::string playlist_link(const std::string& id) { return "https://open.spotify.com/playlist/" + id; }

std::string track_link(const std::string& id) { return "https://open.spotify.com/track/" + id; }

std::string deezer_track_link(long long id) { return "https://www.deezer.com/track/" + std::to_string(id); }

std::string sample_client() { return std::string(sample::client_id) + ":" + sample::client_secret; }

bool file_exists(const std::string& path) {
  struct stat st;
  // lstat() looks at a link itself, so a link whose target is gone still counts as existing.
  return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> file_lines(const std::string& path) {
  std::string text = file_text(path);
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  for (std::size_t start = 0;;) {
    std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

std::vector<std::string> folder_names(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  // A folder that cannot be opened gives the end iterator, and so no names.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

run_files what_the_run_left(const program_install& install, const program_result& r, const fakeweb_server& server,
                            const std::vector<std::string>& beside) {
  run_files left;
  auto add = [&](const std::string& name, const std::string& text) {
    std::string kept = std::regex_replace(text, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d"), "DATE");
    kept = std::regex_replace(kept, std::regex("\"serverTime\":\\d+"), "\"serverTime\":TIME");
    // The server must still be running: base() is empty after stop(), and an empty search text
    // would be found again without end.
    for (std::size_t at = kept.find(server.base()); at != std::string::npos; at = kept.find(server.base(), at))
      kept.replace(at, server.base().size(), "BASE");
    left.push_back({name, kept});
  };
  for (const std::string& name : folder_names(install.start_folder.path())) add(name, file_text(install.started(name)));
  for (const std::string& place : beside) {
    std::vector<std::string> files;
    std::error_code ignored;
    // A place may be a file or a folder. For a file the walk below fails and adds nothing, so it
    // is listed once; a missing place adds nothing at all.
    if (std::filesystem::is_regular_file(install.beside(place), ignored)) files.push_back(place);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(install.beside(place), ignored))
      if (entry.is_regular_file())
        files.push_back(place + "/" + std::filesystem::relative(entry.path(), install.beside(place)).string());
    // Directory order is not fixed, and unsorted names could make two equal runs compare as
    // different.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) add(file, file_text(install.beside(file)));
  }
  add("closing lines", closing_lines(r, 6));
  return left;
}

std::vector<std::string> request_log(const fakeweb_server& server, std::size_t first) {
  std::vector<std::string> lines = server.log_lines();
  // A first beyond the end of the log leaves no lines.
  lines.erase(lines.begin(), lines.begin() + static_cast<long>(std::min(first, lines.size())));
  for (std::string& line : lines) {
    if (line.compare(0, 16, "spotify-api GET ") != 0) continue;
    std::string target = line.substr(16, line.rfind(' ') - 16);
    if (target.compare(0, 11, "/v1/albums/") != 0 && target.compare(0, 14, "/v1/playlists/") != 0) continue;
    // "spotify-api GET /v1/albums/a?x=1 200" becomes "spotify-api GET /v1/albums/a 200"; a target
    // without a query stays as it is.
    line = "spotify-api GET " + target.substr(0, target.find('?')) + line.substr(line.rfind(' '));
  }
  return lines;
}

std::vector<std::string> requests_of(const std::vector<std::string>& log, const std::string& service) {
  std::vector<std::string> lines;
  // The blank after the name keeps a service from matching another whose name merely begins the
  // same way.
  for (const std::string& line : log)
    if (line.compare(0, service.size() + 1, service + " ") == 0) lines.push_back(line);
  return lines;
}

std::string user_token(const fakeweb_server& server) { return fetch_token(server.base()); }

void spend_token(const fakeweb_server& server, const std::string& token, int n) {
  // The answers are not looked at. These reads enter the server's log too, so take the log's
  // length for request_log() after them.
  for (int i = 0; i < n; ++i)
    curl_get(server.base() + "/spotify-api/v1/playlists/" + sample::road_trip + "?fields=name", token);
}
