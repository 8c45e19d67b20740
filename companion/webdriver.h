// A client of the W3C WebDriver protocol as ChromeDriver speaks it on the loopback address:
// JSON over plain HTTP, every answer {"value": ...}, errors {"value":{"error","message"}}.
#pragma once
#include <json/json.h>

#include <string>

struct webdriver_reply__ {
  int status = 0;      // HTTP status; 0 when the driver gave no answer
  Json::Value value;   // the answer's "value"
  std::string error;   // empty on success, else the driver's error code or what went wrong
};

// method is "GET", "POST" or "DELETE"; body is sent with POST. timeout_ms bounds the wait for
// the answer.
webdriver_reply__ webdriver_call(int port, const std::string& method, const std::string& path,
                                 const Json::Value& body, int timeout_ms);
// True when the driver says it is ready for new sessions.
bool webdriver_ready(int port);
// Opens a session; its id, or empty with the reason in error.
std::string webdriver_new_session(int port, const Json::Value& capabilities, int timeout_ms,
                                  std::string& error);
