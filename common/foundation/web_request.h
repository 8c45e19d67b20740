// Web requests through the curl program, and parsing their answers.
#pragma once
#include <string>
#include <vector>

#include <json/json.h>

// A value may be inserted into a command when it holds no double quote, CR, LF or NUL.
bool command_value_ok(const std::string& value);
// Every value may be inserted.
bool command_values_ok(const std::vector<std::string>& values);

// Runs: curl_exe -q --globoff --proto =https,http curl_params request. Every outside value that request carries must be in
// values: when one of them is refused, nothing runs, the answer is empty and the status 1.
// A non-empty config is handed to curl on its standard input ("--config -" is added), the
// way secrets such as an Authorization header travel, never on the command line.
std::string curl_request(const std::string& request, const std::vector<std::string>& values,
                         int* status, const std::string& config = std::string());

// One curl config line: the option (a long option's name without "--") and its value, with
// quotes and backslashes escaped for curl.
std::string curl_config_option(const std::string& option, const std::string& value);
// The config line that sends a header.
std::string curl_config_header(const std::string& header);

// What one curl run brought back.
struct web_answer__ {
  std::string text;         // the body
  int status = -1;          // curl's exit status: 0 when a response arrived
  int http_code = 0;        // 0 when no response arrived
  std::string retry_after;  // the Retry-After header as sent; empty without one
};

// curl_request, with curl also telling the HTTP status and the Retry-After header: it writes
// them after the body, on a line of their own, so one run gives the body, status and wait.
web_answer__ curl_answer(const std::string& request, const std::vector<std::string>& values,
                         const std::string& config = std::string());

// True when something can be concluded from the answer: a response arrived, it is not a
// server error (5xx), and its body parses whole as JSON, into json (null otherwise). An
// empty, cut or HTML body is no answer.
bool usable_json_answer(const web_answer__& answer, Json::Value& json);

// True when the whole text is one JSON value; the value is null when it is not, so nothing
// of a cut answer is ever used.
bool str2json(const std::string& text, Json::Value& value, std::string* error_text);

// True when a TCP connection to the host and port of the connectivity address opens within
// a few seconds. The argument has no effect.
bool network_connection(int unused);
