// tracklift's side of the companion server (companion/companion_server.h): started as the
// songs begin, asked to compare covers and to fetch search pages as the browser renders them
// (the songs in flight ask at the same time; the companion answers one at a time), and
// stopped when the program ends.
#pragma once
#include <string>
#include <vector>

// The browser the companion drives (--chrome-exe-path, else default_browser(), made
// absolute); set by the start-up check (browser_check.h).
extern std::string chrome_exe;

// Starts the companion in the current folder (the one the cover paths are relative to) on
// the first call, handing it a fresh key in its environment, which every request then
// carries. It is trusted once it says it holds the port, answers "LISTENING" and answers a
// request with the key as only it can; one that ends first (the port is taken) or is not
// trusted within about 20 seconds ends the run: run_stop__ (run_stop.h) naming the port,
// thrown again by every later call.
void start_server();
// Begins start_server on a thread of its own, so that the companion and its browser are up
// by the time the first song needs them; start_server waits for it. A start that fails there
// is told by the first song that needs the companion.
void start_in_background();
// Whether the companion was started in this run.
bool server_started();

// Asks whether the last cover looks like one of the others (paths relative to the current
// folder). The position of the first cover it matches, or -1.
int compare_covers(const std::vector<std::string>& spotify_paths, const std::string& jiosaavn_path);
// The page at address as the browser shows it; empty when the companion refused it.
std::string rendered_page(const std::string& address);
// Both throw no_answer__ when the companion gave no answer (or its browser could not load
// the page, or the page built nothing in time), or ended meanwhile: then what answered may be
// another program. A companion that ended is started again by the next start_server.

// The program's steps at exit: the temporary cover file goes, and a companion that was
// started is told to end (and ended, with what it started, when it does not).
void tracklift_exit_steps();

// The position in a comparison answer "SUCCESS|k" (k a number from 0); -1 for any other answer.
int matched_cover(const std::string& answer);
