// The process's arguments.
#pragma once
#include <string>
#include <vector>

extern int argcg;
extern char** argvg;

// Index of the first argument equal to name at or after start (0 counts as 1); 0 when absent.
int arg_find(const std::string& name, int start);
// The argument after the first one equal to name; empty and out untouched when absent.
std::string arg_value(const std::string& name, std::string* out, int start);
// arg_value for a secret: the value is taken, then blanked where other users could see the
// process's arguments (platform_hide_argument).
std::string arg_secret(const std::string& name, std::string* out, int start);
// Splits each "--flag=value" of one of the value flags into the flag and its value, so the
// lookups above see them as two arguments. The split is made in place (the "=" ends the flag's
// name), so the value is still the process's own argument and arg_secret blanks it there.
// argcg and argvg then describe the split list.
void split_flag_values(const std::vector<std::string>& value_flags);
// The first of the value flags, from index first on, that has no value: given last, or as
// "--flag=" with nothing after the "="; empty when every one has a value.
std::string flag_without_value(int first, const std::vector<std::string>& value_flags);
// Whether an argument from index first on is one of the names, not counting the values of
// value flags.
bool flag_given(int first, const std::vector<std::string>& names, const std::vector<std::string>& value_flags);
// The first argument from index first on that is neither one of the switches nor one of the
// value flags (whose next argument, the value, is skipped whatever it looks like); empty
// when every argument is known.
std::string unknown_argument(int first, const std::vector<std::string>& switches,
                             const std::vector<std::string>& value_flags);
