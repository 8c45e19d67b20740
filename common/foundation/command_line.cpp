/*
 * Searches the program's arguments through the globals argcg and argvg, which must be set first.
 * split_flag_values replaces both with a list in which "flag=value" has become two arguments, so
 * the checks that expect a value in the next argument belong after it.
 */
#include "command_line.h"

#include <algorithm>
#include <cstring>

#include "os_process.h"

int argcg = 0;
char** argvg = nullptr;

namespace {

// Index of the value that follows the first argument equal to name; 0 when absent.
int value_index(const std::string& name, int start) {
  // Stops one short of the end, since a name in the last place has no value after it.
  for (int i = start; i < argcg - 1; ++i)
    if (name == argvg[i]) return i + 1;
  return 0;
}

bool listed(const std::vector<std::string>& names, const char* argument) {
  return std::find(names.begin(), names.end(), argument) != names.end();
}

// Arguments as split by split_flag_values; empty until then.
std::vector<char*> split_arguments;

}  // namespace

int arg_find(const std::string& name, int start) {
  // Skips the program's name, which also leaves 0 free to mean absent.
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
  // The value was copied before this, so the caller's string does not depend on the argument's
  // memory.
  if (at != 0) platform_hide_argument(argvg[at]);
  return value;
}

// Cuts listed flags at their first "=", so "--out=a=b" becomes "--out" and "a=b". The cut is made
// in the argument's own memory and the new list points into it, without copies.
void split_flag_values(const std::vector<std::string>& value_flags) {
  std::vector<char*> split;
  for (int i = 0; i < argcg; ++i) {
    char* argument = argvg[i];
    char* equals = i == 0 ? nullptr : std::strchr(argument, '=');
    if (equals && listed(value_flags, std::string(argument, equals).c_str())) {
      *equals = '\0';
      split.push_back(argument);
      split.push_back(equals + 1);
    } else {
      split.push_back(argument);
    }
  }
  split.push_back(nullptr);
  // Kept in a static vector because argvg points into it. The new list is complete before the old
  // one is replaced, so a second call can still read the old one.
  split_arguments = split;
  argcg = static_cast<int>(split_arguments.size()) - 1;
  argvg = split_arguments.data();
}

std::string flag_without_value(int first, const std::vector<std::string>& value_flags) {
  for (int i = first; i < argcg; ++i) {
    if (!listed(value_flags, argvg[i])) continue;
    // An empty value, as left by "--out=", counts as missing too.
    if (i + 1 == argcg || argvg[i + 1][0] == '\0') return argvg[i];
    ++i;
  }
  return std::string();
}

bool flag_given(int first, const std::vector<std::string>& names, const std::vector<std::string>& value_flags) {
  for (int i = first; i < argcg; ++i) {
    // The argument after a value flag is its value, even if it looks like a switch: in "-o -h",
    // with -o taking a value, -h is not given.
    if (listed(value_flags, argvg[i]))
      ++i;
    else if (listed(names, argvg[i]))
      return true;
  }
  return false;
}

// Returns the first argument that is neither a switch, a value flag nor such a flag's value. An
// unlisted "--x=1" was not split and comes back whole.
std::string unknown_argument(int first, const std::vector<std::string>& switches,
                             const std::vector<std::string>& value_flags) {
  for (int i = first; i < argcg; ++i) {
    if (listed(value_flags, argvg[i]))
      ++i;
    else if (!listed(switches, argvg[i]))
      return argvg[i];
  }
  return std::string();
}
