// Runs a program to its end without a shell and collects what it wrote to standard output.
#pragma once
#include <string>
#include <vector>

struct program_result {
  int status = -1;     // exit status; -1 when it could not start, 128 + N when killed by N
  std::string output;  // standard output, whole
};

// argv[0] is the program's path. input is written to its standard input, which is then
// closed; a program that stops reading it does not end the caller. Standard error is inherited.
program_result run_program(const std::vector<std::string>& argv, const std::string& input = "");
