/*
 * Builds the sheet in one string, appending cells in place with their commas and row ends, and
 * passes it to out in pieces. Outside text goes through report_text where needed; the program's
 * own words and numbers go straight to the quoting.
 */
#include "report_sheet.h"

#include "text.h"

namespace {

constexpr const char* row_end = "\r\n";

void add_cell(std::string& sheet, const std::string& text) {
  sheet += '"';
  // The apostrophe lands inside the quotes: =1+1 becomes "'=1+1". front() needs the check for
  // empty text.
  if (!text.empty() && std::string("=+-@\t\r").find(text.front()) != std::string::npos) sheet += '\'';
  if (text.find('"') == std::string::npos)
    sheet += text;
  else
    sheet += replace_string_all(text, "\"", "\"\"", 0);
  sheet += '"';
}

// A cell of outside text, as report_text gives it.
void add_text_cell(std::string& sheet, const std::string& text) {
  // add_cell tests the first character after this conversion, so a sign that report_text brings to
  // the front is still caught.
  if (plain_report_text(text))
    add_cell(sheet, text);
  else
    add_cell(sheet, report_text(text));
}

}  // namespace

std::string sheet_cell(const std::string& text) {
  std::string cell;
  add_cell(cell, text);
  return cell;
}

void report_sheet(const run_report__& report, const report_out& out) {
  std::string sheet;
  auto row = [&sheet](const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i != 0) sheet += ',';
      add_cell(sheet, cells[i]);
    }
    sheet += row_end;
  };
  // These headings must keep the order of the cells added below.
  row({"Position", "Title", "Artists", "Album", "ISRC", "Length", "Spotify link", report.service + " link", "Outcome",
       "Reason"});
  static const std::string no_target;
  for (std::size_t i = 0; i < report.tracks.size(); ++i) {
    const spy_tag__& track = report.tracks[i];
    // An entry beyond the end of outcomes or targets still gets a full row, with a default outcome
    // or an empty link.
    const entry_outcome__ outcome = i < report.outcomes.size() ? report.outcomes[i] : entry_outcome__();
    // The row's cells are added in place: a sheet of many rows would otherwise copy each text.
    add_cell(sheet, std::to_string(i + 1));
    sheet += ',';
    add_text_cell(sheet, track.title);
    sheet += ',';
    // "A,B" becomes "A, B".
    add_text_cell(sheet, replace_string_all(track.artists, ",", ", ", 0));
    sheet += ',';
    add_text_cell(sheet, track.album);
    sheet += ',';
    add_text_cell(sheet, track.isrc);
    sheet += ',';
    add_cell(sheet, track_length(track, true));
    sheet += ',';
    add_text_cell(sheet, track.link);
    sheet += ',';
    add_text_cell(sheet, i < report.targets.size() ? report.targets[i] : no_target);
    sheet += ',';
    add_cell(sheet, outcome_text(outcome.outcome));
    sheet += ',';
    add_cell(sheet, reason_text(outcome.reason));
    sheet += row_end;
    hand_on_when_full(sheet, out);
  }
  // Without entries, this still hands on the header row.
  out(sheet);
}

std::string report_sheet(const run_report__& report) {
  std::string sheet;
  report_sheet(report, [&sheet](const std::string& piece) { sheet += piece; });
  return sheet;
}
