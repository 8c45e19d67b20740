// The process's arguments.
#pragma once
#include <string>

extern int argcg;
extern char** argvg;

// Index of the first argument equal to name at or after start (0 counts as 1); 0 when absent.
int arg_find(const std::string& name, int start);
// The argument after the first one equal to name; empty and out untouched when absent.
std::string arg_value(const std::string& name, std::string* out, int start);
