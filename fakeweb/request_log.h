// One line per request, "SERVICE METHOD TARGET STATUS", written as each answer is made, so
// that tests can count and inspect the requests a program sent. TARGET is the path and
// query after the service's prefix, exactly as received. Lines of the JioSaavn services, the
// image servers and the proxy add a fifth field, AGENT: who asked (agent_kind).
#pragma once
#include <httplib.h>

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

// With --wire-log: what travelled, one JSON object per request as it arrives:
// {"service","method","target","client_port","headers":["Name: value",...],"body"}, so that a
// test can see where a secret went (a header, the address, the body) and which requests
// shared a connection (the client's port). TARGET is the whole path and query as received.
class wire_log__ {
 public:
  wire_log__() = default;
  wire_log__(const wire_log__&) = delete;
  wire_log__& operator=(const wire_log__&) = delete;
  ~wire_log__();
  bool open(const std::string& path);
  void write(const std::string& service, const httplib::Request& req);

 private:
  std::mutex mutex_;
  std::FILE* file_ = nullptr;
};
