// Web requests, made in this process (os_http.h), and reading their answers.
#pragma once
#include <string>

#include "json_read.h"
#include "os_http.h"

// What one request brought back.
struct web_answer__ {
  std::string text;         // the body
  int status = -1;          // 0 when a whole response arrived, 1 when none did
  int http_code = 0;        // 0 when no response arrived
  std::string retry_after;  // the Retry-After header as sent; empty without one
};

// Makes the request (os_http.h) and gives its answer.
web_answer__ web_exchange(const http_request__& request);
// A GET of the address, within the bounds every request keeps.
web_answer__ web_get(const std::string& address);

// True when something can be concluded from the answer: a response arrived, it is not a
// server error (5xx), and its body parses whole as JSON, into json (null otherwise). An
// empty, cut or HTML body is no answer.
bool usable_json_answer(const web_answer__& answer, json_value& json);

// True when a TCP connection to the host and port of the connectivity address opens within
// a few seconds. The argument has no effect.
bool network_connection(int unused);
