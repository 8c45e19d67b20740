#include "result_files.h"

#include "files.h"
#include "os_files.h"
#include "psv.h"
#include "text.h"
#include "utf8_text.h"

namespace {

const std::string converted_suffix = "_converted.txt";
const std::string failed_suffix = "_failed.txt";
// Room kept for the number that a taken name gets ("_2" up to "_99999").
constexpr std::size_t number_room = 6;

// The playlist name as the files' common start. A long name, above all one in a script of
// several bytes per character, would make a name the system refuses, and the results would
// be lost: it is cut so that the longer name, numbered, still fits.
std::string name_start(const std::string& playlist_name) {
  return utf8_prefix(playlist_name, file_name_max - converted_suffix.size() - number_room);
}

// The link as one line: characters that would split it are percent-encoded.
std::string one_line(const std::string& link) {
  std::string line;
  for (char c : link) {
    if (c == '|')
      line += "%7C";
    else if (c == '\r')
      line += "%0D";
    else if (c == '\n')
      line += "%0A";
    else
      line += c;
  }
  return line;
}

// Made when its first line is due, so a file without lines is never made; an existing file
// keeps its content (the next free name _2, _3, ... is taken instead). Its lines are written
// through the descriptor it was made with.
struct result_file {
  std::string path;
  claimed_file__ file;
  std::string text;
  std::size_t lines = 0;
  void line(const std::string& line_text) {
    if (lines++ == 0)
      file = claim_new_file(path);
    else
      text += '\n';
    text += line_text;
  }
  // False when lines were due and did not all reach the file.
  bool close() {
    if (lines == 0) return true;
    path = file.path;
    if (file.handle == no_file) return false;
    bool written = platform_write_file(file.handle, text);
    return platform_close_file(file.handle) && written;
  }
};

}  // namespace

std::string result_name(const std::string& given, const std::string& playlist_name, const std::string& suffix) {
  return given.empty() ? name_start(playlist_name) + suffix : abs_path(validate_path(given));
}

new_file__::new_file__(const std::string& path) : file_(claim_new_file(path)) {}

new_file__::~new_file__() { close(); }

void new_file__::write(const std::string& piece) {
  written_ = written_ && file_.handle != no_file && platform_write_file(file_.handle, piece);
}

std::string new_file__::close() {
  if (file_.handle == no_file) return std::string();
  const bool closed = platform_close_file(file_.handle);
  file_.handle = no_file;
  return closed && written_ ? file_.path : std::string();
}

result_files__ write_results(const std::vector<std::string>& links, const std::vector<std::string>& targets,
                             const std::string& playlist_name, const std::string& out_file,
                             const std::string& failed_file) {
  result_file converted{result_name(out_file, playlist_name, converted_suffix), {}, {}, 0};
  result_file failed{result_name(failed_file, playlist_name, failed_suffix), {}, {}, 0};
  result_files__ written;
  for (std::size_t i = 0; i < links.size(); ++i) {
    const std::string target = i < targets.size() ? targets[i] : std::string();
    const bool line = !target.empty() && psv_value_ok(links[i]) && psv_value_ok(target);
    if (line)
      converted.line(links[i] + "|" + target);
    else
      failed.line(one_line(links[i]));
    written.converted_entries.push_back(line);
  }
  written.converted_count = converted.lines;
  auto finish = [&written](result_file& file, std::string& name) {
    if (!file.close())
      written.unwritten.push_back(file.path);
    else if (file.lines != 0)
      name = file.path;
  };
  finish(converted, written.converted);
  finish(failed, written.failed);
  return written;
}
