#include "result_files.h"

#include <fstream>

#include "files.h"
#include "text.h"

namespace {

std::string result_name(const std::string& given, const std::string& playlist_name, const std::string& suffix) {
  return given.empty() ? playlist_name + suffix : abs_path(validate_path(given));
}

// Made when its first line is due, so a file without lines is never made; an existing file
// keeps its content (the next free name _2, _3, ... is taken instead).
struct result_file {
  std::string path;
  std::ofstream out;
  bool due = false;
  void line(const std::string& text) {
    if (!due) {
      due = true;
      std::string claimed = claim_new_file(path);
      if (!claimed.empty()) {
        path = claimed;
        out.open(path, std::ios::binary);
      }
    } else {
      out << '\n';
    }
    out << text;
  }
  // False when lines were due and did not all reach the file.
  bool close() {
    if (!due) return true;
    out.close();
    return !out.fail();
  }
};

}  // namespace

result_files__ write_results(const std::vector<std::string>& links, const std::vector<std::string>& targets,
                             const std::string& playlist_name, const std::string& out_file,
                             const std::string& failed_file) {
  result_file converted{result_name(out_file, playlist_name, "_converted.txt"), {}};
  result_file failed{result_name(failed_file, playlist_name, "_failed.txt"), {}};
  for (std::size_t i = 0; i < links.size(); ++i) {
    if (i < targets.size() && !targets[i].empty())
      converted.line(links[i] + "|" + targets[i]);
    else
      failed.line(links[i]);
  }
  result_files__ written;
  auto finish = [&written](result_file& file, std::string& name) {
    if (!file.close())
      written.unwritten.push_back(file.path);
    else if (file.due)
      name = file.path;
  };
  finish(converted, written.converted);
  finish(failed, written.failed);
  return written;
}
