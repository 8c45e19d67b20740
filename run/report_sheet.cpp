#include "report_sheet.h"

#include "text.h"

namespace {

constexpr const char* row_end = "\r\n";

}  // namespace

std::string sheet_cell(const std::string& text) {
  std::string cell = "\"";
  if (!text.empty() && std::string("=+-@\t\r").find(text.front()) != std::string::npos) cell += '\'';
  cell += replace_string_all(text, "\"", "\"\"", 0);
  return cell + "\"";
}

std::string report_sheet(const run_report__& report) {
  std::string sheet;
  auto row = [&sheet](const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) sheet += (i == 0 ? "" : ",") + sheet_cell(cells[i]);
    sheet += row_end;
  };
  row({"Position", "Title", "Artists", "Album", "ISRC", "Length", "Spotify link", report.service + " link", "Outcome",
       "Reason"});
  for (std::size_t i = 0; i < report.tracks.size(); ++i) {
    const spy_tag__& track = report.tracks[i];
    const entry_outcome__ outcome = i < report.outcomes.size() ? report.outcomes[i] : entry_outcome__();
    row({std::to_string(i + 1), report_text(track.title), report_text(replace_string_all(track.artists, ",", ", ", 0)),
         report_text(track.album), report_text(track.isrc), track_length(track, true), report_text(track.link),
         i < report.targets.size() ? report_text(report.targets[i]) : std::string(), outcome_text(outcome.outcome),
         reason_text(outcome.reason)});
  }
  return sheet;
}
