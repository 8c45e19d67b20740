// Running other programs, never through a shell.
#pragma once
#include <string>
#include <vector>

// Splits a command text into arguments: blanks separate words, double quotes group them and
// are removed. A trailing "2>nul", "2>&1" or "2>FILE" word becomes a redirection of standard
// error. False (and no words) for an unterminated quote or an empty command.
bool split_command(const std::string& command, std::vector<std::string>& words,
                   std::string& stderr_target);

// Runs the command and returns what it wrote to standard output (capture set), whole.
// discard: standard error to /dev/null; else merge without error_text: joined with the
// output; merge with error_text: collected into *error_text. The status is the program's
// exit status, -1 when it could not be started. input, when given, is written to the
// program's standard input (which is otherwise empty), the way to hand it a secret.
std::string pipe_open(const std::string& command, int* status, int merge, int capture, int discard,
                      std::string* error_text, const std::string* input = nullptr);

// Starts file with the blank-separated parameters, detached, standard streams on /dev/null,
// in folder ("." when empty). Waits for it when wait is set. Its process id, or -1.
int shell_execute(const std::string& file, const std::string& parameters, const std::string& folder,
                  int wait, int show);
