/*
 * Ends the process after running at most one hook; a later set_exiting_hook replaces the earlier
 * one.
 */
#include "exiting.h"

#include <cstdlib>
#include <iostream>

#include "command_line.h"

namespace {
void (*exiting_hook)() = nullptr;
}  // namespace

void set_exiting_hook(void (*hook)()) { exiting_hook = hook; }

void exiting(const std::string& message, bool failure) {
  if (exiting_hook) exiting_hook();
  if (!message.empty()) std::cout << '\n' << message << '\n';
  if (argcg == 1) {
    std::cout << "\n\tPress Enter to exit..." << std::flush;
    std::string ignored;
    // Returns at once at end of input, so nothing hangs.
    std::getline(std::cin, ignored);
  }
  std::cout << std::flush;
  std::exit(failure ? EXIT_FAILURE : EXIT_SUCCESS);
}
