/*
 * Gives a test its own tracklift install, runs the program in it and reads back what the runs
 * left. The constructor puts a noting script in the companion server's place; both ways of running
 * point TMPDIR at tmp_folder, and the methods after them look through the note file, /proc and the
 * covers folder. The free functions turn a request log or server answers into lists to compare.
 * Runs change this process's environment, and run_at_once its current folder too, so two calls
 * must not overlap.
 */
#include "tracklift_install.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "companion_process.h"
#include "curl_call.h"
#include "encoders.h"
#include "file_checks.h"

namespace {

bool starts(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// Cuts at every single space, so a doubled space gives an empty word and later words keep their
// positions: "a  b" gives "a", "", "b".
std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    words.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

}  // namespace

// The script finds the real program beside itself through $0. exec keeps the process id, and "$@"
// passes the arguments on unchanged, while "$*" joins them into one noted line.
tracklift_install::tracklift_install() : program_install(TRACKLIFT_EXE, "tracklift", TRACKLIFT_COMPANION_FOLDER) {
  const std::string folder = program_folder.file("tracklift_companion");
  std::filesystem::rename(folder + "/companion_server", folder + "/companion_server.real");
  std::ofstream script(folder + "/companion_server");
  script << "#!/bin/sh\n"
         << "printf '%s\\n' \"$*\" >> '" << program_folder.file("companion_starts.txt") << "'\n"
         << "exec \"$(dirname \"$0\")/companion_server.real\" \"$@\"\n";
  // Closed before any run: the text must be on disk, and Linux refuses to execute a file that is
  // open for writing.
  script.close();
  ::chmod((folder + "/companion_server").c_str(), 0755);
}

namespace {

// Runs what with TMPDIR set to folder; the settings stay in this process's environment, and
// TMPDIR must not outlive the folder.
template <typename Run>
auto with_tmpdir(const std::string& folder, Run what) {
  const char* tmpdir = std::getenv("TMPDIR");
  // Copied, as the setenv below may invalidate what getenv returned; afterwards the pointer tells
  // only whether TMPDIR was set.
  const std::string previous = tmpdir ? tmpdir : "";
  setenv("TMPDIR", folder.c_str(), 1);
  auto result = what();
  if (tmpdir)
    setenv("TMPDIR", previous.c_str(), 1);
  else
    unsetenv("TMPDIR");
  return result;
}

}  // namespace

program_result tracklift_install::run(const fakeweb_server& server, const std::vector<std::string>& args,
                                      const environment_list& overrides) const {
  environment_list settings = {{"COMPANION_PORT", std::to_string(free_loopback_port())},
                               {"TMPDIR", tmp_folder.path()}};
  settings.insert(settings.end(), overrides.begin(), overrides.end());
  return with_tmpdir(tmp_folder.path(), [&] { return program_install::run(server, args, settings); });
}

std::vector<program_result> tracklift_install::run_at_once(const fakeweb_server& server,
                                                           const std::vector<std::string>& args, int count) const {
  return with_tmpdir(tmp_folder.path(), [&] {
    // The environment and current folder belong to the whole process, so they are set once, before
    // any thread starts. The port differs per run and therefore goes through /usr/bin/env.
    for (const auto& [name, value] : environment(server)) setenv(name.c_str(), value.c_str(), 1);
    const std::string here = std::filesystem::current_path().string();
    std::filesystem::current_path(start_folder.path());
    // Sized in advance: each thread writes through a reference to its element, so the vector must
    // not grow.
    std::vector<program_result> results(static_cast<std::size_t>(count));
    std::vector<std::thread> runs;
    std::vector<int> ports;
    for (program_result& result : results) {
      // Nothing holds a port until its run binds it, so the same one may be offered twice; it is
      // drawn again until it is new.
      int port = free_loopback_port();
      while (std::find(ports.begin(), ports.end(), port) != ports.end()) port = free_loopback_port();
      ports.push_back(port);
      std::vector<std::string> argv = {"/usr/bin/env", "COMPANION_PORT=" + std::to_string(port), exe()};
      argv.insert(argv.end(), args.begin(), args.end());
      runs.emplace_back([argv, &result] { result = run_program(argv); });
    }
    // All runs must be over before the folder, and then TMPDIR, are put back and results is handed
    // out.
    for (std::thread& run : runs) run.join();
    std::filesystem::current_path(here);
    return results;
  });
}

std::vector<std::string> tracklift_install::companion_starts() const {
  std::vector<std::string> lines = file_lines(program_folder.file("companion_starts.txt"));
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::vector<std::string> tracklift_install::leftovers() const {
  std::vector<std::string> found;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    // The kernel parts the arguments with NUL bytes; spaces make the line readable in a failed
    // test's output.
    std::string command = file_text(entry.path().string() + "/cmdline");
    for (char& c : command)
      if (c == '\0') c = ' ';
    if (command.find(program_folder.path()) != std::string::npos || command.find(tmp_folder.path()) != std::string::npos)
      found.push_back(entry.path().filename().string() + ": " + command);
  }
  return found;
}

std::vector<std::string> tracklift_install::leftover_downloads() const {
  std::vector<std::string> found;
  for (const std::string& name : folder_names(beside("sources_tracklift/covers")))
    if (starts(name, "temp_cover__")) found.push_back(name);
  return found;
}

// Compares the link to the running executable, not the command line, so path must be absolute and
// free of symlinks. An entry whose link cannot be read gives an empty path and is passed over.
int pid_of(const std::string& path) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    std::error_code failed;
    if (std::filesystem::read_symlink(entry.path() / "exe", failed).string() == path)
      return std::atoi(entry.path().filename().c_str());
  }
  return -1;
}

std::vector<std::string> jiosaavn_roads(const std::vector<std::string>& log) {
  std::vector<std::string> roads;
  for (const std::string& line : log) {
    std::vector<std::string> w = words_of(line);
    if (w.size() < 4) continue;
    const std::string& service = w[0];
    const std::string& target = w[2];
    const std::string who = w.size() > 4 ? w[4] : "";
    if (service == "spotify-api" && starts(target, "/v1/search?")) roads.push_back("isrc");
    // The browser also loads what its pages ask for; apart from the album search, its requests are
    // dropped here, before they could count as "page" or "proxy cover".
    if (who == "browser") {
      if (service == "jiosaavn-web" && starts(target, "/search/album/")) roads.push_back("site search");
      continue;
    }
    // The numbers are the prefix lengths: "/albumsearch?query=abc" loses 19 characters and gives
    // "search abc", "/album?id=7" loses 10 and gives "read 7".
    if (service == "jiosaavn-api" && starts(target, "/albumsearch?query="))
      roads.push_back("search " + target.substr(19));
    else if (service == "jiosaavn-api" && starts(target, "/album?id="))
      roads.push_back("read " + target.substr(10));
    else if (service == "scdn")
      roads.push_back("spotify cover");
    else if (service == "image-proxy" || service == "saavncdn")
      roads.push_back("proxy cover");
    else if (service == "jiosaavn-web")
      roads.push_back("page");
  }
  return roads;
}

std::string search_of(const std::string& query) { return "search " + url_encoder(query); }

std::vector<std::string> playlist_track_links(const fakeweb_server& server, const std::string& playlist_id) {
  const http_reply r =
      curl_get(server.base() + "/spotify-api/v1/playlists/" + playlist_id + "/items", user_token(server));
  std::vector<std::string> links;
  for (const json_value& entry : json_member(r.json, "items")) {
    // An entry without an id still adds an element, so link i belongs to entry i.
    std::string id = json_text(json_member(json_member(entry, "item"), "id"));
    links.push_back(id.empty() ? "" : track_link(id));
  }
  return links;
}

std::vector<std::string> album_song_links(const fakeweb_server& server, const std::string& album_id) {
  std::vector<std::string> links;
  const http_reply album = curl_call(server.base() + "/jiosaavn-api/album?id=" + album_id);
  for (const json_value& song : json_member(album.json, "songs"))
    links.push_back(json_text(json_member(song, "perma_url")));
  return links;
}
