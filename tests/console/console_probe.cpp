// Runs one console primitive in a terminal on a screen of numbered lines, then writes where
// the cursor ended to a file and waits for a line on standard input (so the screen can be
// looked at).
//
//   console_probe RESULT_FILE ROW COLUMN pointer COMMANDS
//   console_probe RESULT_FILE ROW COLUMN erase_line TOP_ROW PROTECTED_ROW
//   console_probe RESULT_FILE ROW COLUMN erase ROW COLUMN PROTECTED_ROW
//
// ROW COLUMN is where the cursor is put before the primitive runs.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "console.h"

int main(int argc, char** argv) {
  if (argc < 6) {
    std::cerr << "usage: console_probe RESULT_FILE ROW COLUMN ACTION ARGUMENTS...\n";
    return 2;
  }
  console_pointer("ess", -1);
  for (int i = 0; i < 12; ++i)
    std::cout << "line-" << (i < 10 ? "0" : "") << i << "-abcdefghijklmnopqrstuvwxyz\n";
  int row = std::atoi(argv[2]);
  int column = std::atoi(argv[3]);
  current_console_cursor(row, column, 1);
  std::string action = argv[4];
  if (action == "pointer") {
    console_pointer(argv[5], -1);
  } else if (action == "erase_line" && argc >= 7) {
    erase_console_line(std::atoi(argv[5]), std::atoi(argv[6]));
  } else if (action == "erase" && argc >= 8) {
    erase_console(std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7]));
  } else {
    std::cerr << "unknown action " << action << '\n';
    return 2;
  }
  current_console_cursor(row, column, 0);
  // Written whole, then renamed, so a reader never sees half of it.
  std::string partial = std::string(argv[1]) + ".partial";
  std::ofstream(partial) << row << ' ' << column << '\n';
  std::rename(partial.c_str(), argv[1]);
  std::string line;
  std::getline(std::cin, line);
  return 0;
}
