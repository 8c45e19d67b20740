#include "process.h"

#include <atomic>
#include <filesystem>

#include "files.h"
#include "os_files.h"
#include "os_process.h"
#include "text.h"

bool split_command(const std::string& command, std::vector<std::string>& words,
                   std::string& stderr_target) {
  words.clear();
  stderr_target.clear();
  std::string word;
  bool in_word = false, quoted = false, in_quotes = false;
  auto finish = [&]() {
    if (!in_word) return;
    // Only a bare 2>... word is a redirection; a quoted one is an argument like any other.
    if (!quoted && word.size() > 2 && word.compare(0, 2, "2>") == 0)
      stderr_target = word.substr(2);
    else
      words.push_back(word);
    word.clear();
    in_word = quoted = false;
  };
  for (char c : command) {
    if (c == '"') {
      in_quotes = !in_quotes;
      in_word = quoted = true;
    } else if (c == ' ' && !in_quotes) {
      finish();
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_quotes) {
    words.clear();
    stderr_target.clear();
    return false;
  }
  finish();
  return !words.empty();
}

namespace {

std::string fresh_temporary_name() {
  static std::atomic<unsigned> counter{0};
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  if (ec) folder = "/tmp";
  std::string base = (folder / ("tunebridge-err-" + std::to_string(platform_process_id()) + "-")).string();
  std::string name;
  do name = base + std::to_string(counter++);
  while (platform_exists(name));
  return name;
}

}  // namespace

std::string pipe_open(const std::string& command, int* status, int merge, int capture, int discard,
                      std::string* error_text, const std::string* input) {
  std::string line = command;
  std::string temporary;
  if (discard != 0) {
    line += " 2>nul";
  } else if (merge != 0 && !error_text) {
    line += " 2>&1";
  } else if (merge != 0) {
    temporary = fresh_temporary_name();
    line += " 2>" + temporary;
  }

  std::vector<std::string> words;
  std::string target;
  process_result__ run;
  if (split_command(line, words, target)) {
    stderr_mode mode = stderr_mode::inherit;
    if (target == "nul" || target == "/dev/null")
      mode = stderr_mode::discard;
    else if (target == "&1")
      mode = stderr_mode::merge;
    else if (!target.empty())
      mode = stderr_mode::file;
    run = platform_run(words, mode, target, input ? *input : std::string(), capture != 0);
  }
  if (status) *status = run.status;
  if (!temporary.empty()) {
    if (error_text) *error_text = text_to_string(temporary);
    platform_remove(temporary);
  }
  return replace_string_all(run.output, "\r\n", "\n", 0);
}

int shell_execute(const std::string& file, const std::string& parameters, const std::string& folder,
                  int wait, int show) {
  (void)show;  // there is no window to show or hide: the program runs detached either way
  std::vector<std::string> words, params;
  std::string ignored;
  if (!parameters.empty() && !split_command(parameters, params, ignored)) return -1;
  words.push_back(file);
  words.insert(words.end(), params.begin(), params.end());
  return platform_start_detached(words, folder, wait != 0);
}
