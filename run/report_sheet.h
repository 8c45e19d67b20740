// The sheet of a run (RFC 4180, UTF-8): a header row, then one row per playlist entry with
// its position, title, artists, album, ISRC, length, Spotify link, target link, outcome and
// reason. Every cell is quoted, and a cell that a spreadsheet would take for a formula (it
// begins with "=", "+", "-", "@", a tab or a CR) begins with "'" instead.
#pragma once
#include <string>

#include "run_report.h"

// The sheet, handed to out piece by piece.
void report_sheet(const run_report__& report, const report_out& out);
std::string report_sheet(const run_report__& report);
// One cell as the sheet writes it.
std::string sheet_cell(const std::string& text);
