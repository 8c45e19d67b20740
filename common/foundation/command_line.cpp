#include "command_line.h"

int argcg = 0;
char** argvg = nullptr;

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
