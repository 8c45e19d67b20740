#include "command_line.h"

#include <cstdlib>
#include <iostream>

int argcg = 0;
char** argvg = nullptr;

namespace {
void (*exiting_hook)() = nullptr;
}  // namespace

void set_exiting_hook(void (*hook)()) { exiting_hook = hook; }

int arg_find(const std::string& name, int start) {
  if (start == 0) start = 1;
  for (int i = start; i < argcg; ++i)
    if (name == argvg[i]) return i;
  return 0;
}

std::string arg_value(const std::string& name, std::string* out, int start) {
  for (int i = start; i < argcg - 1; ++i) {
    if (name == argvg[i]) {
      std::string value = argvg[i + 1];
      if (out) *out = value;
      return value;
    }
  }
  return std::string();
}

void exiting(const std::string& message, bool failure) {
  if (exiting_hook) exiting_hook();
  if (!message.empty()) std::cout << '\n' << message << '\n';
  if (argcg == 1) {
    std::cout << "\n\tPress Enter to exit..." << std::flush;
    std::string ignored;
    std::getline(std::cin, ignored);
  }
  std::cout << std::flush;
  std::exit(failure ? EXIT_FAILURE : EXIT_SUCCESS);
}
