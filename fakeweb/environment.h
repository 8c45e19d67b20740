// The settings that point the programs at a running fakeweb.
#pragma once
#include <string>

// "export NAME='VALUE'" lines for a POSIX shell; empty when base is not an http address or
// holds a character that would need quoting.
std::string export_lines(std::string base);
