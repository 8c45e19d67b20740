// One line per request, "SERVICE METHOD TARGET STATUS", written as each answer is made, so
// that tests can count and inspect the requests a program sent. TARGET is the path and
// query after the service's prefix, exactly as received.
#pragma once
#include <cstdio>
#include <mutex>
#include <string>

class request_log__ {
 public:
  request_log__() = default;
  request_log__(const request_log__&) = delete;
  request_log__& operator=(const request_log__&) = delete;
  ~request_log__();
  // Appends to the file; false when it cannot be opened. Without a file nothing is written.
  bool open(const std::string& path);
  void write(const std::string& service, const std::string& method, const std::string& target,
             int status);

 private:
  std::mutex mutex_;
  std::FILE* file_ = nullptr;
};
