// Web requests through the curl program, and parsing their answers.
#pragma once
#include <string>
#include <vector>

#include <json/json.h>

// A value may be inserted into a command when it holds no double quote, CR, LF or NUL.
bool command_value_ok(const std::string& value);

// Runs: curl_exe -q --globoff --proto =https,http curl_params request. Every outside value that request carries must be in
// values: when one of them is refused, nothing runs, the answer is empty and the status 1.
// A non-empty config is handed to curl on its standard input ("--config -" is added), the
// way secrets such as an Authorization header travel, never on the command line.
std::string curl_request(const std::string& request, const std::vector<std::string>& values,
                         int* status, const std::string& config = std::string());

// One curl config line that sends a header; quotes and backslashes are escaped for curl.
std::string curl_config_header(const std::string& header);

bool str2json(const std::string& text, Json::Value& value, std::string* error_text);

// True when a TCP connection to the host and port of the connectivity address opens within
// a few seconds. The argument has no effect.
bool network_connection(int unused);
