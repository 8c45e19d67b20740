// A fakeweb server for one test: the real program, started on a free loopback port with a
// catalogue and options, stopped with SIGTERM (and waited for) when the object goes.
#pragma once

#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include "json_read.h"
#include "temp_folder.h"

// fakeweb's options for broken answers: "--fault-at RULE" for each rule, such as
// "deezer-api:busy:2,3" (fakeweb/README.md).
std::vector<std::string> fault_options(const std::vector<std::string>& rules);

class fakeweb_server {
 public:
  // options are fakeweb's own (--latency 100, --personal-tier, ...); the request logs and
  // the port are chosen here.
  explicit fakeweb_server(const std::vector<std::string>& options = {},
                          const std::string& catalogue = FAKEWEB_SAMPLE_CATALOGUE);
  ~fakeweb_server();
  fakeweb_server(const fakeweb_server&) = delete;
  fakeweb_server& operator=(const fakeweb_server&) = delete;

  // True once the server printed its base address; otherwise error_output() says why.
  bool running() const { return !base_.empty(); }
  // "http://127.0.0.1:PORT"
  const std::string& base() const { return base_; }
  const std::string& log_path() const { return log_path_; }
  // The request log, one "SERVICE METHOD TARGET STATUS" line per request so far.
  std::vector<std::string> log_lines() const;
  // What travelled, one object per request so far: service, method, target (whole, as
  // received), client_port, headers ("Name: value") and body (fakeweb --wire-log).
  std::vector<json_value> wire_log() const;
  // What the server wrote to standard error, for failure messages.
  std::string error_output() const;
  // NAME and VALUE of each setting that points the programs at this server.
  std::vector<std::pair<std::string, std::string>> settings() const;
  // Sends the signal and waits for the end (SIGKILL after a deadline). The exit status,
  // 128 + N when killed by signal N, -1 when not running.
  int stop(int signal_number = SIGTERM);

 private:
  temp_folder folder_;
  int pid_ = -1;
  std::string base_;
  std::string log_path_;
  std::string wire_log_path_;
  std::string stderr_path_;
};
