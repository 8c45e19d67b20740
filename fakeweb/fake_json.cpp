/*
 * Reads JSON values without throwing on a missing member or another type, and writes them in one
 * of three styles.
 */
#include "fake_json.h"

#include <limits>

const json_value& member_of(const json_value& value, const char* name) {
  // Static, so the reference returned for a missing member stays valid after the call.
  static const json_value null;
  if (!value.is_object()) return null;
  auto member = value.find(name);
  return member == value.end() ? null : *member;
}

std::string text_of(const json_value& value) {
  if (value.is_string()) return value.get_ref<const std::string&>();
  if (value.is_number() || value.is_boolean()) return value.dump();
  return std::string();
}

bool is_int(const json_value& value) {
  // Compared as unsigned, since a value above the signed 64-bit range would change if read as
  // std::int64_t.
  if (value.is_number_unsigned())
    return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
  return value.is_number_integer() && value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
         value.get<std::int64_t>() <= std::numeric_limits<int>::max();
}

int int_of(const json_value& value) { return is_int(value) ? value.get<int>() : 0; }

std::string written_json(const json_value& value, json_style style) {
  // An indent of -1 writes everything on one line.
  return value.dump(style == json_style::indented ? 2 : -1, ' ', style == json_style::escaped,
                    json_value::error_handler_t::replace);
}
