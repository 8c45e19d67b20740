// One line per request, "SERVICE METHOD TARGET STATUS", written as each answer is made, so
// that tests can count and inspect the requests a program sent. TARGET is the path and
// query after the service's prefix, exactly as received. Lines of the JioSaavn services, the
// image servers and the proxy add a fifth field, AGENT: who asked (agent_kind).
#pragma once
#include <cstdio>
#include <mutex>
#include <string>

// "browser" for a web browser's User-Agent (it holds "Mozilla/"), "curl" for curl's,
// "other" for anything else, also none.
std::string agent_kind(const std::string& user_agent);

class request_log__ {
 public:
  request_log__() = default;
  request_log__(const request_log__&) = delete;
  request_log__& operator=(const request_log__&) = delete;
  ~request_log__();
  // Appends to the file; false when it cannot be opened. Without a file nothing is written.
  bool open(const std::string& path);
  // An empty agent writes no fifth field.
  void write(const std::string& service, const std::string& method, const std::string& target,
             int status, const std::string& agent = "");

 private:
  std::mutex mutex_;
  std::FILE* file_ = nullptr;
};
