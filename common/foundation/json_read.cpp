#include "json_read.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "utf8_text.h"

namespace {

// Answers were always read to this depth: a value inside 1000 arrays or objects is too deep.
// (The parser itself would go deeper, but writing or walking such a value would not.)
constexpr std::size_t max_depth = 1000;

// Walks the text as the parser will, for what answers were always read with but the parser
// refuses: a control character inside a string (a line break, a tab) is escaped in it, as
// though the service had. The walk skips comments; false when a value lies too deep.
bool ready_to_parse(std::string& text, std::string& error) {
  static const char hex[] = "0123456789abcdef";
  std::string escaped;  // made only once a control character turns up
  std::size_t copied = 0, depth = 0;
  bool in_string = false;
  auto escape_at = [&](std::size_t i) {
    escaped.append(text, copied, i - copied);
    const unsigned char c = static_cast<unsigned char>(text[i]);
    escaped += "\\u00";
    escaped += hex[c >> 4];
    escaped += hex[c & 15];
    copied = i + 1;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;  // an escape: the parser judges it
      } else if (c == '"') {
        in_string = false;
      } else if (static_cast<unsigned char>(c) < 0x20) {
        escape_at(i);
      }
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      i = text.find('\n', i);
      if (i == std::string::npos) break;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      i = text.find("*/", i + 2);
      if (i == std::string::npos) break;
      ++i;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ':') continue;
    if (c == ']' || c == '}') {
      if (depth > 0) --depth;
      continue;
    }
    if (depth >= max_depth) {
      error = "nested deeper than " + std::to_string(max_depth);
      return false;
    }
    if (c == '[' || c == '{') ++depth;
    if (c == '"') in_string = true;
  }
  if (!escaped.empty()) text = escaped.append(text, copied, std::string::npos);
  return true;
}

const json_value& null_value() {
  static const json_value null;
  return null;
}

}  // namespace

bool str2json(const std::string& given, json_value& value, std::string* error_text) {
  std::string errors;
  std::string text = utf8_repaired(given);
  value = json_value();
  bool ok = ready_to_parse(text, errors);
  if (ok) {
    try {
      // A second value after the first is no answer either.
      value = json_value::parse(text, nullptr, true, true);
    } catch (const std::exception& refused) {
      errors = refused.what();
      ok = false;
    }
  }
  if (!ok) value = json_value();
  if (error_text) *error_text = errors;
  return ok;
}

const json_value& json_member(const json_value& value, const char* name) {
  if (!value.is_object()) return null_value();
  auto member = value.find(name);
  return member == value.end() ? null_value() : *member;
}

const json_value& json_element(const json_value& value, std::size_t index) {
  if (!value.is_array() || index >= value.size()) return null_value();
  return value[index];
}

const json_value& json_elements(const json_value& value) {
  static const json_value none = json_value::array();
  return value.is_array() ? value : none;
}

std::string json_text(const json_value& value) {
  if (value.is_string()) return value.get_ref<const std::string&>();
  if (value.is_number_float()) {
    // As the text of a fraction has always read: 17 significant digits, ".0" after a whole one.
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.17g", value.get<double>());
    std::string text = digits;
    if (text.find_first_of(".eE") == std::string::npos && std::isfinite(value.get<double>())) text += ".0";
    return text;
  }
  if (value.is_number() || value.is_boolean()) return value.dump();
  return std::string();
}

bool json_is_int(const json_value& value) {
  constexpr int low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(high);
  if (value.is_number_integer()) return value.get<std::int64_t>() >= low && value.get<std::int64_t>() <= high;
  if (!value.is_number_float()) return false;
  const double number = value.get<double>();
  return number >= low && number <= high && std::floor(number) == number;
}

int json_int(const json_value& value) {
  if (!json_is_int(value)) return 0;
  return value.is_number_float() ? static_cast<int>(value.get<double>()) : value.get<int>();
}
