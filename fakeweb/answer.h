// Writing JSON answers and reading query values, shared by the services.
#pragma once
#include <httplib.h>

#include <map>
#include <string>
#include <vector>

#include "fake_json.h"

void answer_json(httplib::Response& res, int status, const json_value& body, json_style style);
// Percent-encodes everything but unreserved characters, for addresses built into answers.
std::string url_encode(const std::string& text);
// Decodes %XX sequences; "+" and a "%" without two hex digits after it stay as they are.
std::string percent_decode(const std::string& text);
// The value of a query member as the request wrote it, percent-decoded but with "+" kept
// (the JioSaavn services echo "Drive+Tanishk+2019"); empty when absent.
std::string raw_query_value(const httplib::Request& req, const std::string& name);
// The segments of a request path: "/v1/albums/X" gives "v1", "albums", "X".
std::vector<std::string> split_path(const std::string& path);
// A whole non-negative decimal number that fits an int; false otherwise.
bool parse_count(const std::string& text, int& out);
// The fields of an application/x-www-form-urlencoded body; the first of a repeated name
// counts; a malformed escape stays as written.
std::map<std::string, std::string> parse_form(const std::string& body);
// Text made safe inside HTML, also inside a quoted attribute.
std::string html_escape(const std::string& text);
