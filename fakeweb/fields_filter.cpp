/*
 * Parses a filter text into a tree of members to keep or drop, then copies a JSON value through
 * that tree. The parser is recursive: list calls item for each comma part, and item calls list or
 * itself for what is nested. All of its methods move the one position at.
 */
#include "fields_filter.h"

namespace {

struct parser__ {
  // Held by reference, so the text must outlive the parser.
  const std::string& text;
  std::size_t at = 0;
  int depth = 0;  // nesting is bounded so that no request can exhaust the stack

  bool name_char(char c) const {
    return c != ',' && c != '(' && c != ')' && c != '.' && c != '!' && c != ' ';
  }
  void skip_blanks() {
    while (at < text.size() && text[at] == ' ') ++at;
  }
  bool name(std::string& out) {
    skip_blanks();
    std::size_t start = at;
    while (at < text.size() && name_char(text[at])) ++at;
    out = text.substr(start, at - start);
    skip_blanks();
    return !out.empty();
  }
  // item := ['!'] name ('.' name)* ['(' list ')']
  bool item(field_filter__& into) {
    // Naming any member ends the default of keeping everything at this level.
    into.everything = false;
    skip_blanks();
    if (at < text.size() && text[at] == '!') {
      ++at;
      std::string n;
      if (!name(n)) return false;
      into.drop.insert(n);
      return true;
    }
    std::string n;
    if (!name(n)) return false;
    // A new entry keeps the whole member until something nested narrows it. Naming a member twice
    // reuses the entry, so "a,a(b)" keeps only b of a.
    field_filter__& member = into.keep[n];
    if (at >= text.size() || (text[at] != '.' && text[at] != '(')) return true;
    if (++depth > 32) return false;
    bool nested = text[at++] == '(';
    bool ok = nested ? list(member) : item(member);
    if (ok && nested) {
      ok = at < text.size() && text[at] == ')';
      ++at;
      skip_blanks();
    }
    --depth;
    return ok;
  }
  bool list(field_filter__& into) {
    if (!item(into)) return false;
    while (at < text.size() && text[at] == ',') {
      ++at;
      if (!item(into)) return false;
    }
    return true;
  }
};

}  // namespace

bool parse_fields(const std::string& text, field_filter__& out) {
  out = field_filter__();
  parser__ p{text};
  // Text left over, as in "a)", makes the filter malformed.
  return p.list(out) && p.at == text.size();
}

json_value apply_fields(const json_value& value, const field_filter__& filter) {
  if (filter.everything) return value;
  if (value.is_array()) {
    json_value out = json_value::array();
    // The same filter goes to each element, so an array uses up no level.
    for (const json_value& element : value) out.push_back(apply_fields(element, filter));
    return out;
  }
  if (!value.is_object()) return value;
  json_value out = json_value::object();
  // With only "!" names, everything else at this level stays.
  if (filter.keep.empty()) {
    for (const auto& member : value.items())
      if (!filter.drop.count(member.key())) out[member.key()] = member.value();
    return out;
  }
  for (const auto& [member, below] : filter.keep)
    if (value.contains(member) && !filter.drop.count(member))
      out[member] = apply_fields(value[member], below);
  return out;
}
