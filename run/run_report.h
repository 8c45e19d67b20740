// What a run leaves a person beside the two result files: a report page to look at
// (PLAYLIST NAME_report.html) and a sheet to use (PLAYLIST NAME_report.csv), one entry per
// playlist entry with its outcome and reason (outcomes.h).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "outcomes.h"
#include "spotify_track.h"

// Everything the page and the sheet tell; the texts from outside as they came.
struct run_report__ {
  std::string program;        // "songhop"
  std::string service;        // "Deezer": the target service's name
  std::string search_base;    // a search on the service for trying by hand: this + the encoded words
  std::string playlist_name;  // as Spotify gives it
  std::string playlist_link;
  std::string date;           // when the run ended, "2025-06-01 14:03"
  std::size_t playlist_entries = 0;  // more than tracks: the run stopped before the rest
  std::vector<spy_tag__> tracks;
  std::vector<std::string> targets;        // per entry: the link found, or empty
  std::vector<entry_outcome__> outcomes;   // per entry, settled
};

// The files written, each numbered like the result files (_2, _3, ... rather than over an
// existing file). page_file: --report-file (made safe and absolute, as --out-file is); empty
// for file_name, the playlist's name made fit for a file name, with "_report.html". The sheet
// takes the name the page was written under, with ".csv" for its extension. A report of no
// entry writes nothing.
struct report_files__ {
  std::string page;
  std::string sheet;
  std::vector<std::string> unwritten;  // paths that could not be written
};
report_files__ write_report_files(const run_report__& report, const std::string& file_name,
                                  const std::string& page_file);

// Settles the outcome of every entry done (outcomes.h; converted[i]: entry i reached the
// converted file) and gathers the report of the run, dated now. The targets are conversion
// (run_state.h). playlist_entries: the entries of the whole playlist, done or not.
run_report__ run_report(const std::string& program, const std::string& service, const std::string& search_base,
                        const std::string& playlist_name, std::vector<spy_tag__> tracks,
                        const std::vector<bool>& converted, std::size_t playlist_entries);
// The summary's lines that name the files written: "\n\tFound : FILE" and the like.
std::string files_lines(const std::string& converted, const std::string& failed, const report_files__& report);
// How many entries of the report are of the reason.
std::size_t count_of(const run_report__& report, reason__ reason);

// The track's length as m:ss (h:mm:ss from an hour on, or always: as a spreadsheet takes a
// duration); empty when it is not known.
std::string track_length(const spy_tag__& track, bool with_hours);
// The address of a search for the track on the service: its title and first artist.
std::string search_address(const run_report__& report, const spy_tag__& track);
// The text for a page or a sheet: without control characters (a terminal showing the file
// would obey them, and they split cells and lines).
std::string report_text(const std::string& text);
// True when report_text would keep the text as it is (most texts): no copy is needed.
bool plain_report_text(const std::string& text);

// Where a page or a sheet goes, piece by piece and in order: a long one is never held whole.
using report_out = std::function<void(const std::string&)>;
// Hands the text made so far on once it holds a piece's worth, and clears it.
void hand_on_when_full(std::string& text, const report_out& out);
