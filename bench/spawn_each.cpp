// Runs commands one after another, each as a process started directly with posix_spawn (as
// songhop started curl for every request before it made them itself) with its standard input
// and output on /dev/null: nothing is piped, read back or parsed. Fed with bare curl requests it gives the floor of a request made by
// a curl process.
//
//   spawn_each FILE     one command per line, its arguments separated by tabs
//
// Prints the average seconds per command. Exit status 1 when a command could not be
// started or did not end with status 0.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> words;
  std::size_t start = 0;
  for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
    words.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  words.push_back(line.substr(start));
  return words;
}

bool run(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: spawn_each FILE\n";
    return 1;
  }
  std::ifstream in(argv[1]);
  std::vector<std::vector<std::string>> commands;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) commands.push_back(split_tabs(line));
  if (commands.empty()) {
    std::cerr << "spawn_each: no command in " << argv[1] << '\n';
    return 1;
  }
  auto start = std::chrono::steady_clock::now();
  for (const std::vector<std::string>& command : commands) {
    if (!run(command)) {
      std::cerr << "spawn_each: " << command.front() << " failed\n";
      return 1;
    }
  }
  std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  std::printf("%.6f\n", spent.count() / static_cast<double>(commands.size()));
  return 0;
}
