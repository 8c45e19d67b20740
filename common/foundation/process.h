// Running other programs, never through a shell.
#pragma once
#include <string>
#include <vector>

// Splits a command text into arguments: blanks separate words, double quotes group them and
// are removed. A trailing "2>nul", "2>&1" or "2>FILE" word becomes a redirection of standard
// error. False (and no words) for an unterminated quote or an empty command.
bool split_command(const std::string& command, std::vector<std::string>& words,
                   std::string& stderr_target);
