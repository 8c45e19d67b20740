#include "result_files.h"

#include <fstream>

#include "command_line.h"
#include "files.h"
#include "text.h"

namespace {

std::string result_name(const std::string& flag, const std::string& playlist_name, const std::string& suffix) {
  std::string given = arg_value(flag, nullptr, 1);
  std::string name = given.empty() ? playlist_name + suffix : abs_path(validate_path(given));
  return name_assigner(name);
}

// Opened when its first line is due, so a file without lines is never made.
struct result_file {
  std::string path;
  std::ofstream out;
  void line(const std::string& text) {
    if (!out.is_open()) {
      out.open(path, std::ios::binary);
    } else {
      out << '\n';
    }
    out << text;
  }
};

}  // namespace

result_files__ write_results(const std::vector<std::string>& links, const std::vector<std::string>& targets,
                             const std::string& playlist_name) {
  result_file converted{result_name("--out-file", playlist_name, "_converted.txt"), {}};
  result_file failed{result_name("--failed-file", playlist_name, "_failed.txt"), {}};
  // Both flags naming one file would make the second truncate the first.
  if (failed.path == converted.path) failed.path = name_assigner(out__file(failed.path, "_2"));
  for (std::size_t i = 0; i < links.size(); ++i) {
    if (i < targets.size() && !targets[i].empty())
      converted.line(links[i] + "|" + targets[i]);
    else
      failed.line(links[i]);
  }
  result_files__ written;
  if (converted.out.is_open()) written.converted = converted.path;
  if (failed.out.is_open()) written.failed = failed.path;
  return written;
}
