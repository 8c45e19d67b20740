/*
 * Gathers what a run did into one report and writes it as a page and a sheet. run_report comes
 * first: it settles the outcomes in the shared vector, copies them and the links from conversion,
 * and lines everything up so that index i means the same entry in tracks, targets and outcomes.
 * write_report_files then passes that report through both makers, piece by piece, into new files,
 * and files_lines names the ones that were written.
 */
#include "run_report.h"

#include <ctime>

#include "encoders.h"
#include "files.h"
#include "report_page.h"
#include "report_sheet.h"
#include "result_files.h"
#include "run_state.h"
#include "text.h"
#include "utf8_text.h"

namespace {

std::string two_digits(long long n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The page's name with ".csv" in place of its extension (or after it, when it has none).
std::string sheet_name(const std::string& page) { return del_ex(page) + ".csv"; }

}  // namespace

std::string track_length(const spy_tag__& track, bool with_hours) {
  // Durations are in milliseconds, and the 15-character cap keeps std::stoll from overflowing.
  // 225000 gives 225 seconds, so "3:45", or "0:03:45" with hours; 3725000 gives "1:02:05";
  // anything under 1000 comes out empty.
  if (track.duration.empty() || track.duration.size() > 15 || !is_int(track.duration)) return std::string();
  long long seconds = std::stoll(track.duration) / 1000;
  if (seconds <= 0) return std::string();
  if (seconds < 3600 && !with_hours) return std::to_string(seconds / 60) + ":" + two_digits(seconds % 60);
  return std::to_string(seconds / 3600) + ":" + two_digits(seconds / 60 % 60) + ":" + two_digits(seconds % 60);
}

std::string search_address(const run_report__& report, const spy_tag__& track) {
  std::string words = track.title;
  std::string artist = erase_find_found_to_end(track.artists, ",");
  if (!artist.empty()) words += " " + artist;
  return report.search_base + url_encoder(words);
}

std::string report_text(const std::string& text) { return without_control_chars(text); }

bool plain_report_text(const std::string& text) { return !has_control_chars(text); }

void hand_on_when_full(std::string& text, const report_out& out) {
  constexpr std::size_t piece = 64 * 1024;
  // Less than a piece stays in text, so the caller must hand on the remainder itself at the end.
  if (text.size() < piece) return;
  out(text);
  text.clear();
}

report_files__ write_report_files(const run_report__& report, const std::string& file_name,
                                  const std::string& page_file) {
  report_files__ files;
  // A run that stopped before its first song has nothing to report, as nothing to list.
  if (report.tracks.empty()) return files;
  // Each is written as it is made: the page of a long playlist is megabytes.
  auto write = [&files, &report](const std::string& path, void (*make)(const run_report__&, const report_out&),
                                 std::string& written) {
    new_file__ file(path);
    make(report, [&file](const std::string& piece) { file.write(piece); });
    // close() gives the path the file was written under, or an empty one when it failed; only then
    // is the planned path listed as unwritten.
    written = file.close();
    if (written.empty()) files.unwritten.push_back(path);
  };
  const std::string page = result_name(page_file, file_name, "_report.html");
  // Has to run before the sheet, whose name comes from files.page: a page saved as a_2.html gives
  // a_2.csv. If the page fails, the sheet falls back on the planned name.
  write(page, report_page, files.page);
  // The sheet pairs with the page as written: the same name, the same number.
  write(sheet_name(files.page.empty() ? page : files.page), report_sheet, files.sheet);
  return files;
}

run_report__ run_report(const std::string& program, const std::string& service, const std::string& search_base,
                        const std::string& playlist_name, std::vector<spy_tag__> tracks,
                        const std::vector<bool>& converted, std::size_t playlist_entries) {
  run_report__ report;
  report.playlist_entries = playlist_entries;
  report.program = program;
  report.service = service;
  report.search_base = search_base;
  report.playlist_name = playlist_name;
  report.playlist_link = tracks.empty() ? std::string() : tracks.front().playlist_link;
  std::time_t now = std::time(nullptr);
  char date[32] = "";
  // If the local time cannot be had, the date stays an empty string.
  if (const std::tm* local = std::localtime(&now)) std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", local);
  report.date = date;
  report.targets = conversion;
  // Entries beyond the end of conversion get an empty link; only the copy is resized, conversion
  // itself is untouched.
  report.targets.resize(tracks.size());
  outcomes.resize(tracks.size());
  for (std::size_t i = 0; i < tracks.size(); ++i)
    settle_outcome(outcomes[i], tracks[i], i < converted.size() && converted[i]);
  // Moved only now: the playlist link, the sizes and the loop above all read tracks.
  report.tracks = std::move(tracks);
  report.outcomes = outcomes;
  return report;
}

std::string files_lines(const std::string& converted, const std::string& failed, const report_files__& report) {
  std::string lines;
  for (const auto& [label, path] : {std::pair<const char*, const std::string&>{"Songs found     : ", converted},
                                    {"Songs not found : ", failed},
                                    {"Report page     : ", report.page},
                                    {"Sheet           : ", report.sheet}})
    if (!path.empty()) lines += "\n\t" + std::string(label) + without_control_chars(path);
  return lines;
}

std::size_t count_of(const run_report__& report, reason__ reason) {
  std::size_t n = 0;
  for (const entry_outcome__& outcome : report.outcomes) n += outcome.reason == reason ? 1 : 0;
  return n;
}
