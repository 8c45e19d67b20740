// The report page of a run: one self-contained HTML page (its style inline, no script,
// readable offline but for the cover pictures) with the playlist's name and link, the date,
// the counts, then every entry: first those not found, grouped by reason, each with a search
// on the service for trying by hand, then those found, in playlist order. Every text from
// outside is escaped, and only web addresses become links or pictures.
#pragma once
#include <string>

#include "run_report.h"

// The page, handed to out piece by piece.
void report_page(const run_report__& report, const report_out& out);
std::string report_page(const run_report__& report);
