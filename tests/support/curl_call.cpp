/*
 * Runs the curl program against a server and takes its printed answer apart into status, headers,
 * body and JSON. curl_get and fetch_token build their headers and hand the request to curl_call.
 * The Base64 for the Basic header comes from libsodium.
 */
#include "curl_call.h"

#include <sodium.h>

#include <cctype>
#include <cstdlib>

#include "json_read.h"
#include "run_program.h"
#include "sample_catalogue.h"

json_value parse_json(const std::string& text) {
  json_value value;
  str2json(text, value, nullptr);
  return value;
}

http_reply curl_call(const std::string& address, const std::vector<std::string>& extra) {
  // -i prints the headers before the body, which the parsing below relies on, and -g keeps curl
  // from expanding brackets and braces in the address.
  std::vector<std::string> argv = {"/usr/bin/curl", "-s", "-i", "-g", "--max-time", "60"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.push_back(address);
  program_result r = run_program(argv);
  http_reply reply;
  std::size_t end = r.output.find("\r\n\r\n");
  // When curl fails or no blank line ends the headers, the caller gets a reply with nothing filled
  // in.
  if (r.status != 0 || end == std::string::npos) return reply;
  std::string head = r.output.substr(0, end);
  reply.body = r.output.substr(end + 4);
  std::size_t line_end = head.find("\r\n");
  std::string status_line = head.substr(0, line_end);
  std::size_t blank = status_line.find(' ');
  // Reads the number after the first blank: "HTTP/1.1 200 OK" gives 200, as atoi stops at the next
  // blank.
  if (blank != std::string::npos) reply.status = std::atoi(status_line.c_str() + blank + 1);
  while (line_end != std::string::npos) {
    std::size_t start = line_end + 2;
    line_end = head.find("\r\n", start);
    std::string line =
        head.substr(start, line_end == std::string::npos ? std::string::npos : line_end - start);
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    // Header names are case-insensitive, so they are stored in lower case and must be looked up
    // that way. If a name comes twice, the later value replaces the earlier.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::size_t value = line.find_first_not_of(' ', colon + 1);
    reply.headers[name] = value == std::string::npos ? "" : line.substr(value);
  }
  reply.json = parse_json(reply.body);
  return reply;
}

http_reply curl_get(const std::string& address, const std::string& token) {
  return curl_call(address, {"-H", "Authorization: Bearer " + token});
}

std::string basic_credentials(const std::string& id, const std::string& secret) {
  std::string pair = id + ":" + secret;
  // The length macro counts the closing NUL, 5 for 3 bytes of input, so the text is cut at that
  // NUL afterwards.
  std::string out(sodium_base64_ENCODED_LEN(pair.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(&out[0], out.size(), reinterpret_cast<const unsigned char*>(pair.data()),
                    pair.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.find('\0'));
  return out;
}

std::string fetch_token(const std::string& base) {
  http_reply r = curl_call(
      base + "/spotify-accounts/api/token",
      {"-X", "POST", "-H",
       "Authorization: Basic " + basic_credentials(sample::client_id, sample::client_secret), "-d",
       "grant_type=client_credentials"});
  return json_text(json_member(r.json, "access_token"));
}

std::vector<std::string> member_names(const json_value& object) {
  std::vector<std::string> names;
  // Anything but an object, an array for instance, gives an empty list.
  if (object.is_object())
    for (const auto& member : object.items()) names.push_back(member.key());
  return names;
}
