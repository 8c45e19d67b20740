/*
 * Turns the raw query value of a comparison request into the answer text. compare_covers_answer
 * decodes the paths, checks that they stay in the working folder and joins them into one string,
 * which platform_run_apart hands to compare_in_copy. That takes the string apart again and lets
 * compare_cover_files decode and score the files. The path checks have to come before the joining,
 * because the copy repeats only the count.
 */
#include "compare_request.h"

#include <cstdio>

#include "cover_image.h"
#include "cover_match.h"
#include "cover_print.h"
#include "os_http_server.h"

namespace {

// Gives one part more than there are separators, empty ones included: "a||b" gives "a", "" and
// "b", and an empty text gives one empty part.
std::vector<std::string> split_on(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::string decoded(const std::string& part) { return http_decode_url(part, false); }

std::string fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

}  // namespace

bool split_compare_paths(const std::string& raw_value, std::vector<std::string>& paths,
                         std::string& reason) {
  paths.clear();
  // With a literal bar the value is split first and decoded after, so "a%7Cb.jpg|c.jpg" gives
  // "a|b.jpg" and "c.jpg". Without one, "a.jpg%7Cb.jpg" is decoded first and split after.
  if (raw_value.find('|') != std::string::npos) {
    for (const std::string& part : split_on(raw_value, '|')) paths.push_back(decoded(part));
  } else {
    paths = split_on(decoded(raw_value), '|');
  }
  if (paths.size() < 2) {
    reason = "paths needs two or more paths separated by \"|\"";
    return false;
  }
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (paths[i].empty()) {
      reason = "path " + std::to_string(i + 1) + " of " + std::to_string(paths.size()) + " is empty";
      return false;
    }
  }
  return true;
}

bool safe_relative_path(const std::string& path, std::string& reason) {
  // NUL ends each path on its way to the copy, so a path holding one would arrive there as two.
  if (path.find('\0') != std::string::npos) {
    reason = "holds a NUL byte";
    return false;
  }
  if (path[0] == '/' || path[0] == '\\' || (path.size() >= 2 && path[1] == ':')) {
    reason = "is not relative to the working folder";
    return false;
  }
  std::string slashed = path;
  for (char& c : slashed)
    if (c == '\\') c = '/';
  // Whole parts are compared: "art/..b.jpg" passes, while "art/../b.jpg" is refused although it
  // would stay inside.
  for (const std::string& part : split_on(slashed, '/')) {
    if (part == "..") {
      reason = "leads out of the working folder (\"..\")";
      return false;
    }
  }
  return true;
}

bool raw_query_value(const std::string& target, const std::string& name, std::string& value) {
  std::size_t query = target.find('?');
  if (query == std::string::npos) return false;
  for (const std::string& pair : split_on(target.substr(query + 1), '&')) {
    std::size_t eq = pair.find('=');
    // The first pair with the name wins. A pair without "=" is taken whole as a name, so "?paths"
    // is found, with an empty value.
    if (pair.substr(0, eq) != name) continue;
    value = eq == std::string::npos ? std::string() : pair.substr(eq + 1);
    return true;
  }
  return false;
}

namespace {

// The decoder is outside code run on outside files: it works in a copy of this process
// that may take this much more memory (two decoded covers of the largest size, with the
// decoder's own buffers, take about 200 MB) and this long (a few hundred ms at most).
constexpr long long decoding_memory_max = 512LL * 1024 * 1024;
constexpr int decoding_time_max_ms = 15000;

std::string compare_cover_files(const std::vector<std::string>& paths) {
  std::string reason;
  std::size_t last = paths.size() - 1;
  cover_image__ wanted, image;
  if (!read_cover(paths[last], wanted, reason))
    return "NO_MATCH|the last cover (path " + std::to_string(last + 1) + "): " + reason;

  int best = -1;
  double best_score = 0;
  int closest = -1;
  cover_distance__ closest_apart;
  std::string problem;
  for (std::size_t i = 0; i < last; ++i) {
    if (!read_cover(paths[i], image, reason)) {
      if (problem.empty()) problem = "cover " + std::to_string(i) + ": " + reason;
      continue;
    }
    cover_distance__ d = covers_apart(image, wanted);
    double score = match_score(d);
    // The closest cover is tracked apart from the best match, since a low score alone is no match:
    // 0 hash bits, colour 3 and a worst cell of 15 score 0.5 but fail the limit of 13 for one
    // cell, while 6 bits, colour 3 and a worst cell of 5 score 1.0 and match. On equal scores the
    // earlier cover stays.
    if (closest < 0 || score < match_score(closest_apart)) {
      closest = static_cast<int>(i);
      closest_apart = d;
    }
    if (same_cover(d) && (best < 0 || score < best_score)) {
      best = static_cast<int>(i);
      best_score = score;
    }
  }
  if (best >= 0) return "SUCCESS|" + std::to_string(best);
  // No candidate could be read, so problem holds the reason of the first one that failed.
  if (closest < 0) return "NO_MATCH|" + problem;
  std::string answer = "NO_MATCH|not alike: the closest is cover " + std::to_string(closest) +
                       ", " + std::to_string(closest_apart.hash_bits) + " hash bits and colour distance " +
                       fixed(closest_apart.colour) + " apart";
  if (!problem.empty()) answer += "; " + problem;
  return answer;
}

// The paths, each ended by a NUL (which no path holds), as the copy is handed them.
std::string compare_in_copy(const std::string& input) {
  std::vector<std::string> paths = split_on(input, '\0');
  // The NUL after the last path leaves an empty part behind it: "a\0b\0" splits into "a", "b" and
  // "".
  paths.pop_back();
  return paths.size() < 2 ? "NO_MATCH|two or more paths are needed" : compare_cover_files(paths);
}

}  // namespace

const apart_work__ cover_comparison_work = {"compare-covers", compare_in_copy};

std::string compare_covers_answer(const std::string& raw_value) {
  std::vector<std::string> paths;
  std::string reason;
  if (!split_compare_paths(raw_value, paths, reason)) return "NO_MATCH|" + reason;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (!safe_relative_path(paths[i], reason))
      return "NO_MATCH|path " + std::to_string(i + 1) + " " + reason;
  }
  std::string input;
  for (const std::string& path : paths) input += path + '\0';
  std::string answer;
  if (!platform_run_apart(cover_comparison_work, input, decoding_memory_max, decoding_time_max_ms, answer))
    return "NO_MATCH|the covers could not be decoded (the decoder failed or ran out of memory or time)";
  return answer;
}
