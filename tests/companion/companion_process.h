// The real companion_server program for one test: started on a free loopback port from a
// folder of its own (the folder its cover paths are relative to), with settings passed in
// its environment and a temporary folder (TMPDIR) of its own. The test process is its
// starter unless a starter program is used.
#pragma once
#include <csignal>
#include <map>
#include <string>
#include <vector>

#include "curl_call.h"
#include "temp_folder.h"

// A loopback port that was free a moment ago (bound to port 0, then let go).
int free_loopback_port();
// 64 random hexadecimal digits, as tracklift makes a companion's key.
std::string fresh_companion_key();
// The header that carries a key, as curl arguments.
std::vector<std::string> key_header(const std::string& key);

struct companion_start__ {
  std::map<std::string, std::string> settings;  // environment: JIOSAAVN_WEB_URL, ...
  int port = 0;                                 // 0: a free one
  // Started by the starter program instead of this process, so that the starter can be
  // killed under it.
  bool through_starter = false;
  // The key its starter hands it in its environment; empty: none handed.
  std::string key = fresh_companion_key();
  std::string browser = "/usr/bin/chromium";
};

class companion_process {
 public:
  explicit companion_process(const companion_start__& start = {});
  ~companion_process();
  companion_process(const companion_process&) = delete;
  companion_process& operator=(const companion_process&) = delete;

  // True once "/" answered "LISTENING" (waited for at the start, with a deadline).
  bool listening() const { return listening_; }
  int pid() const { return pid_; }
  int starter_pid() const { return starter_pid_; }
  int port() const { return port_; }
  // "http://127.0.0.1:PORT"
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The folder it was started in.
  const temp_folder& folder() const { return folder_; }
  // Its TMPDIR: what it and its browser leave there is seen here.
  const temp_folder& tmp_folder() const { return tmp_; }
  const std::string& key() const { return key_; }
  // A GET through the real curl, with the key.
  http_reply get(const std::string& path_and_query) const;
  // Waits at most deadline_ms for the program to end: its exit status (128 + N when killed
  // by signal N), or -2 when it is still running.
  int wait_end(int deadline_ms);
  // What it wrote to standard error (not kept when a starter started it).
  std::string error_output() const;

 private:
  temp_folder folder_;
  temp_folder tmp_;
  std::string key_;
  int port_ = 0;
  int pid_ = -1;
  int starter_pid_ = -1;
  bool listening_ = false;
  bool ended_ = false;
  int ended_status_ = -1;
};

// Every live process below pid, and each one's command line.
std::map<int, std::string> process_tree(int pid);
// True when none of the processes is alive any more (waited for at most deadline_ms).
bool all_gone(const std::vector<int>& pids, int deadline_ms);
// The --user-data-dir=... value of the browser in a process tree; empty when none.
std::string browser_profile(const std::map<int, std::string>& tree);
