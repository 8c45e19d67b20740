// Writing JSON text from a value. Writing never throws: a text that holds bytes that are not
// UTF-8 (a request's target, an outside name) is written with U+FFFD in their place.
#pragma once
#include <string>

#include "json_read.h"

enum class json_layout {
  compact,  // one line, no blanks, UTF-8 as it is
  ascii,    // one line, every character beyond ASCII as a \u escape
  indented  // two blanks per level
};

std::string json_written(const json_value& value, json_layout layout = json_layout::compact);
