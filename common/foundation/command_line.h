// The process's arguments and the one way a run ends.
#pragma once
#include <string>

extern int argcg;
extern char** argvg;

// Index of the first argument equal to name at or after start (0 counts as 1); 0 when absent.
int arg_find(const std::string& name, int start);
// The argument after the first one equal to name; empty and out untouched when absent.
std::string arg_value(const std::string& name, std::string* out, int start);
// Runs at the start of exiting(), before anything is printed: the place to stop what would
// interfere with the closing message or take the Enter meant for it.
void set_exiting_hook(void (*hook)());
// Prints the message between line breaks, waits for Enter after an interactive start (no
// arguments) and exits: status 1 when failure is set, else 0. Exit handlers run.
[[noreturn]] void exiting(const std::string& message, bool failure);
