// The one way a run ends: only the run frame and the programs call it; the layers below
// report what went wrong and leave the ending to them.
#pragma once
#include <string>

// Runs at the start of exiting(), before anything is printed: the place to stop what would
// interfere with the closing message or take the Enter meant for it.
void set_exiting_hook(void (*hook)());
// Prints the message between line breaks, waits for Enter after an interactive start (no
// arguments) and exits: status 1 when failure is set, else 0. Exit handlers run.
[[noreturn]] void exiting(const std::string& message, bool failure);
