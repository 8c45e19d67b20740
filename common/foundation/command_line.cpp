#include "command_line.h"

#include <algorithm>

#include "os_process.h"

int argcg = 0;
char** argvg = nullptr;

namespace {

// Index of the value that follows the first argument equal to name; 0 when absent.
int value_index(const std::string& name, int start) {
  for (int i = start; i < argcg - 1; ++i)
    if (name == argvg[i]) return i + 1;
  return 0;
}

}  // namespace

int arg_find(const std::string& name, int start) {
  if (start == 0) start = 1;
  for (int i = start; i < argcg; ++i)
    if (name == argvg[i]) return i;
  return 0;
}

std::string arg_value(const std::string& name, std::string* out, int start) {
  int at = value_index(name, start);
  if (at == 0) return std::string();
  std::string value = argvg[at];
  if (out) *out = value;
  return value;
}

std::string arg_secret(const std::string& name, std::string* out, int start) {
  std::string value = arg_value(name, out, start);
  int at = value_index(name, start);
  if (at != 0) platform_hide_argument(argvg[at]);
  return value;
}

std::string unknown_argument(int first, const std::vector<std::string>& switches,
                             const std::vector<std::string>& value_flags) {
  auto listed = [](const std::vector<std::string>& names, const char* argument) {
    return std::find(names.begin(), names.end(), argument) != names.end();
  };
  for (int i = first; i < argcg; ++i) {
    if (listed(value_flags, argvg[i]))
      ++i;
    else if (!listed(switches, argvg[i]))
      return argvg[i];
  }
  return std::string();
}
