/*
 * Samples /proc from a background thread to record the descendants of this process below its
 * direct children. Each round builds a table of children by parent, walks it down and stores what
 * it reads in seen_ by process number; the mutex guards seen_ between that thread and seen(). A
 * process that lives only between two rounds is missed.
 */
#include "process_watch.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace {

std::string proc_file(int pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The parent of every process now running, by process.
std::multimap<int, int> children_by_parent() {
  // The key is the parent and the value the child, so equal_range() gives the children of one
  // process.
  std::multimap<int, int> children;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      // Names that are not numbers, such as "self", give 0 and are skipped.
      int pid = std::atoi(entry->d_name);
      if (pid <= 0) continue;
      std::string stat = proc_file(pid, "stat");
      // "PID (NAME) STATE PPID ...": NAME may hold blanks and parentheses.
      std::size_t close = stat.rfind(')');
      if (close == std::string::npos || close + 4 >= stat.size()) continue;
      // In "7 (a) S 1" the parent's number starts 4 characters after the parenthesis.
      children.emplace(std::atoi(stat.c_str() + close + 4), pid);
    }
    closedir(proc);
  }
  return children;
}

}  // namespace

// thread_ is the last member declared, so the others are ready when look() starts.
process_watch::process_watch() : thread_([this] { look(); }) {}

process_watch::~process_watch() {
  // Must come before join(), which would otherwise wait for a loop that does not end.
  stopping_ = true;
  thread_.join();
}

std::vector<watched_process__> process_watch::seen() const {
  std::lock_guard<std::mutex> hold(mutex_);
  std::vector<watched_process__> all;
  for (const auto& [pid, process] : seen_) all.push_back(process);
  return all;
}

void process_watch::look() {
  const int self = static_cast<int>(::getpid());
  while (!stopping_) {
    std::multimap<int, int> children = children_by_parent();
    std::vector<int> waiting;
    auto direct = children.equal_range(self);
    // Direct children only start the walk; they are not recorded themselves.
    for (auto it = direct.first; it != direct.second; ++it) waiting.push_back(it->second);
    while (!waiting.empty()) {
      int parent = waiting.back();
      waiting.pop_back();
      auto range = children.equal_range(parent);
      for (auto it = range.first; it != range.second; ++it) {
        watched_process__ process{it->second, proc_file(it->second, "cmdline"), proc_file(it->second, "environ")};
        waiting.push_back(it->second);
        std::lock_guard<std::mutex> hold(mutex_);
        // A process gone between the two reads shows nothing: the earlier reading stays.
        if (!process.arguments.empty() || !seen_.count(process.pid)) seen_[process.pid] = process;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}
