/*
 * Builds the shell line a tmux pane runs and reads back the outcome: the status file tells that
 * the program ended and how, the pane's history what it printed.
 */
#include "songhop_pane.h"

#include <sstream>

std::string songhop_command(const songhop_install& songhop, const fakeweb_server& server, int lines_before,
                            const std::string& arguments) {
  std::string command = "cd " + shell_quote(songhop.start_folder.path()) + " && ";
  if (lines_before > 0) command += "seq 1 " + std::to_string(lines_before) + " && ";
  // terminals_test.cpp finds " env " in the finished command to slip in more settings, so the word
  // needs a blank on both sides.
  command += "env";
  for (const auto& [name, value] : songhop.environment(server)) command += " " + name + "=" + shell_quote(value);
  command += " " + shell_quote(songhop.exe());
  return arguments.empty() ? command : command + " " + arguments;
}

std::string pane_command(const songhop_install& songhop, const fakeweb_server& server, int lines_before,
                         const std::string& status_file, const std::string& arguments) {
  // The status is written under another name and then renamed, so a test polling status_file never
  // reads it half-written; the ";" records failures too.
  std::string partial = shell_quote(status_file + ".partial");
  return songhop_command(songhop, server, lines_before, arguments) + "; echo $? > " + partial + " && mv " +
         partial + " " + shell_quote(status_file);
}

std::string exit_status(const std::string& status_file) {
  std::string status = read_file(status_file);
  while (!status.empty() && status.back() == '\n') status.pop_back();
  return status;
}

std::vector<std::string> written_lines(const tmux_session& pane) {
  // -S - starts at the oldest history line; -J joins wrapped rows but keeps trailing blanks, hence
  // the trimming below.
  std::istringstream in(pane.tmux("capture-pane -p -J -S -"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

bool shows(const tmux_session& pane, const std::string& text) {
  return count_containing(written_lines(pane), text) > 0;
}
