// What starting a program takes, for the process code of this layer.
#pragma once
#include <string>
#include <vector>

// This process's environment with the "NAME=value" entries of changes replacing those of
// the same names, or added.
std::vector<std::string> merged_environment(const std::vector<std::string>& changes);
// The texts as the NULL-ended array of C strings that exec and posix_spawn take; valid while
// the texts are.
std::vector<char*> c_strings(const std::vector<std::string>& texts);
