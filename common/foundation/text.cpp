/*
 * Searches, cuts and rewrites byte strings, and turns text into path text. Nothing here keeps
 * state: results are new strings, and a missing pattern or a start past the end gives false, -1, 0
 * or the text itself. validate_path runs on replace_string_all first, then goes over the bytes and
 * last over the segments; s2i leans on is_int to refuse signs, blanks and empty text.
 */
#include "text.h"

#include <algorithm>
#include <climits>

#include "os_files.h"

bool str_find(const std::string& text, const std::string& pattern, std::size_t start) {
  return start <= text.size() && text.find(pattern, start) != std::string::npos;
}

std::int64_t str_find_index(const std::string& text, const std::string& pattern, std::size_t start,
                            int reverse) {
  // Backwards, start limits where a match begins, not where it ends: "abc" in "abcabc" from 3
  // gives 3, from 2 gives 0.
  std::size_t at = reverse == 0 ? (start > text.size() ? std::string::npos : text.find(pattern, start))
                                 : text.rfind(pattern, start);
  return at == std::string::npos ? -1 : static_cast<std::int64_t>(at);
}

std::size_t str_find_count(const std::string& text, const std::string& pattern, std::size_t start) {
  // An empty pattern would match at every position; it counts as absent.
  if (pattern.empty()) return 0;
  std::size_t count = 0;
  for (std::size_t at = text.find(pattern, start); start <= text.size() && at != std::string::npos;
       at = text.find(pattern, at + 1))
    ++count;
  return count;
}

std::string erase_find_found_to_end(const std::string& text, const std::string& pattern) {
  std::size_t at = text.find(pattern);
  return at == std::string::npos ? text : text.substr(0, at);
}

std::string erase_rfind(const std::string& text, const std::string& pattern) {
  std::size_t at = text.rfind(pattern);
  // One byte is skipped, not the whole pattern: "a::b" cut at "::" gives ":b".
  return at == std::string::npos ? text : text.substr(at + 1);
}

std::string replace_string_all(std::string text, const std::string& old_text,
                               const std::string& new_text, int restart) {
  if (old_text.empty()) return text;
  std::size_t at = text.find(old_text);
  while (at != std::string::npos) {
    text.replace(at, old_text.size(), new_text);
    // Turning "//" into "/" in "a///b" gives "a//b" in one pass and "a/b" with restart. With
    // restart, new_text must not contain old_text, or the loop never ends.
    at = text.find(old_text, restart == 0 ? at + new_text.size() : 0);
  }
  return text;
}

std::string copy_str(const std::string& text, std::uint64_t first, std::uint64_t last) {
  if (first > last || first >= text.size()) return std::string();
  // A last beyond the end is cut back: 3 to 99 of "abcde" gives "de". The check above rules out
  // empty text, so size() - 1 cannot wrap.
  return text.substr(first, std::min<std::uint64_t>(last, text.size() - 1) - first + 1);
}

std::string lower_case_converter(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool is_int(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool s2i(const std::string& text, int* value) {
  if (!is_int(text)) return false;
  long long v = 0;
  for (char c : text) {
    v = v * 10 + (c - '0');
    // Tested after each digit, so v never comes near overflowing itself, however long the text.
    if (v > INT_MAX) return false;  // beyond an int: refused rather than wrapped
  }
  if (value) *value = static_cast<int>(v);
  return true;
}

namespace {

// Takes the byte unsigned: as a signed char, UTF-8 bytes from 0x80 up would be negative and pass
// for control bytes.
bool forbidden_path_byte(unsigned char c) {
  if (c < 0x20 || c == 0x7F || c == 0xFF) return true;
  if (c == static_cast<unsigned char>(foreign_separator)) return true;
  switch (c) {
    case '"': case '*': case ':': case '<': case '>': case '?': case '|':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string validate_path(std::string text) {
  if (text.empty()) return text;
  text = replace_string_all(text, "\n", "_", 0);
  text = replace_string_all(text, "\r", "_", 0);
  bool drive_root = drive_letter_paths && text.size() >= 3 && text[1] == ':' && text[2] == path_separator;
  for (char& c : text) {
    if (c == ':' && drive_root) continue;
    if (forbidden_path_byte(static_cast<unsigned char>(c))) c = '_';
  }
  if (text.back() == ' ' || text.back() == '.') text.back() = '_';
  // A segment the system would take for a device (CON, NUL, ... on Windows) gets a "_" in
  // front: the path names a file, never the device.
  std::string safe;
  // The <= lets a closing separator yield one last empty segment, so "a", "b" and both separators
  // come back unchanged.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = std::min(text.find(path_separator, start), text.size());
    std::string segment = text.substr(start, end - start);
    if (platform_reserved_name(segment)) safe += '_';
    safe += segment;
    if (end < text.size()) safe += path_separator;
    start = end + 1;
  }
  return safe;
}
