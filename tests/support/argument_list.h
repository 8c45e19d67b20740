// Points the process's argument globals at a list of texts while the object lives.
#pragma once
#include <string>
#include <vector>

#include "command_line.h"

struct argument_list {
  std::vector<std::string> texts;
  std::vector<char*> pointers;
  explicit argument_list(std::vector<std::string> list) : texts(std::move(list)) {
    for (std::string& t : texts) pointers.push_back(&t[0]);
    argcg = static_cast<int>(pointers.size());
    argvg = pointers.data();
  }
};
