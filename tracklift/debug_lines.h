// The per-track lines of --debug and --chrome-search runs, printed instead of the progress
// display.
#pragma once
#include <string>

// True when --debug or --chrome-search is on the command line.
bool debug_on();
// True when --chrome-search is: tried albums are examined again by the browser search.
bool chrome_search_on();
// Prints the text as it is, when debug_on(): during a song, the run frame prints it with the
// song (song_work.h). Outside text in it must be passed through shown() first.
void debug_print(const std::string& text);
// Outside text as it may stand on the terminal: control characters left out.
std::string shown(const std::string& text);
// A candidate's line: "\n\t" + the number right-aligned to three characters + ".  " + title.
std::string candidate_line(std::size_t number, const std::string& title);
