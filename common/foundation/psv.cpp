/*
 * Reads, sorts and searches lines of separated fields held in vectors of strings. Sorting,
 * searching and inserting share key_of, so they agree on what a line's key is and compare it byte
 * by byte. The search and the insertion rely on lines already in ascending order by the same
 * column.
 */
#include "psv.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "files.h"

namespace {

// Field n (1-based) of the line, without copying; empty when absent.
std::string_view field_view(std::string_view line, int n, char separator) {
  if (n < 1) return std::string_view();
  std::size_t start = 0;
  for (int field = 1; field < n; ++field) {
    std::size_t bar = line.find(separator, start);
    if (bar == std::string_view::npos) return std::string_view();
    start = bar + 1;
  }
  std::size_t end = line.find(separator, start);
  // For "a|b|c" and n = 2, start is 2 and end is 3, giving "b". An empty field and an absent one
  // look the same to the caller.
  return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// Column 0 takes the whole line as key. The view points into line, which must outlive it
// unchanged.
std::string_view key_of(const std::string& line, int column) {
  return column == 0 ? std::string_view(line) : field_view(line, column, '|');
}

}  // namespace

bool psv_value_ok(const std::string& value) { return value.find_first_of("|\r\n") == std::string::npos; }

std::string get_column(const std::string& line, int n, char separator) {
  return std::string(field_view(line, n, separator));
}

// Adds to out without clearing it. An empty line adds nothing, while "a|" adds "a" and an empty
// field.
void separate_columns(const std::string& line, std::vector<std::string>& out, char separator) {
  if (line.empty()) return;
  std::size_t start = 0;
  for (std::size_t end = line.find(separator); end != std::string::npos; end = line.find(separator, start)) {
    out.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  out.push_back(line.substr(start));
}

void text_to_vector(const std::string& path, std::vector<std::string>& out, int column,
                    int skip_empty, int skip_first) {
  // Without this check a missing file would yield one empty line, as an empty file does when
  // skip_empty is not 1.
  if (!exists(path)) return;
  std::string content = text_to_string(path);
  // A final line break is followed by one more, empty, line, as a line-by-line reader sees it.
  std::size_t start = 0;
  bool first = true;
  while (true) {
    std::size_t end = content.find('\n', start);
    std::string line = content.substr(start, end == std::string::npos ? std::string::npos : end - start);
    bool skip = (first && skip_first != 0 && !content.empty()) || (line.empty() && skip_empty == 1);
    first = false;
    if (!skip) out.push_back(column == 0 ? std::move(line) : get_column(line, column, '|'));
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

// Lines with equal keys may end up in any order, since std::sort is not stable.
void psv_sorter_vec(std::vector<std::string>& lines, int column, int descending) {
  if (lines.size() < 2) return;
  // Each line's key is found once, not at each of the n log n comparisons; the lines are
  // moved into their order afterwards.
  std::vector<std::pair<std::string_view, std::size_t>> keys;
  keys.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) keys.emplace_back(key_of(lines[i], column), i);
  std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
    int c = a.first.compare(b.first);
    return descending == 0 ? c < 0 : c > 0;
  });
  std::vector<std::string> sorted;
  sorted.reserve(lines.size());
  // Moving a line can invalidate its key's view, so this has to wait until the sort is done; only
  // the index is used here.
  for (const auto& key : keys) sorted.push_back(std::move(lines[key.second]));
  lines = std::move(sorted);
}

// Searches from low up to but not including high: 0 and 5 probe index 2 first. Among duplicates it
// returns whichever match it meets, not necessarily the first.
int binary_search_string_vec(const std::vector<std::string>& lines, int low, int high,
                             const std::string& key, int column) {
  if (low == high) return -1;
  int l = low, r = high - 1;
  while (l <= r) {
    int m = l + (r - l) / 2;
    int c = key_of(lines[m], column).compare(key);
    if (c == 0) return m;
    if (c < 0)
      l = m + 1;
    else
      r = m - 1;
  }
  return -1;
}

void psv_insert_sorted(std::vector<std::string>& lines, const std::string& line, int column) {
  std::string_view key = key_of(line, column);
  // upper_bound finds the first line with a greater key, so a new line goes after those with an
  // equal key.
  auto at = std::upper_bound(lines.begin(), lines.end(), key,
                             [&](std::string_view wanted, const std::string& other) {
                               return wanted.compare(key_of(other, column)) < 0;
                             });
  lines.insert(at, line);
}
