// The Web API's "fields" filter: a comma list of member names, "a(b,c)" for members of the
// objects (or of each object of the array) in "a", "a.b" for "a(b)", "!a" to leave a member
// out. Members that are not named are dropped; names that match nothing are ignored.
#pragma once
#include <map>
#include <set>
#include <string>

#include "fake_json.h"

struct field_filter__ {
  bool everything = true;                      // no filter below this point
  std::map<std::string, field_filter__> keep;  // members kept, each with its own filter
  std::set<std::string> drop;                  // members left out ("!name")
};

// False when the text is not a well-formed filter.
bool parse_fields(const std::string& text, field_filter__& out);
json_value apply_fields(const json_value& value, const field_filter__& filter);
