// Requests to fakeweb through the real curl, and the pieces of the answers tests look at.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "json_read.h"

struct http_reply {
  int status = 0;                              // HTTP status; 0 when curl got no answer
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  json_value json;  // the body parsed; null when it is not JSON
};

// /usr/bin/curl -s -i -g (no globbing of brackets), the extra arguments (such as -X, -H,
// -d), then the address.
http_reply curl_call(const std::string& address, const std::vector<std::string>& extra = {});
// A GET with the token as bearer token.
http_reply curl_get(const std::string& address, const std::string& token);
// A fresh token from the accounts service for the sample catalogue's client.
std::string fetch_token(const std::string& base);
// Basic credentials as the token endpoint expects them: Base64 of "id:secret".
std::string basic_credentials(const std::string& id, const std::string& secret);
std::vector<std::string> member_names(const json_value& object);
json_value parse_json(const std::string& text);
