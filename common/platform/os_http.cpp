// The checks every request passes before it goes out, the same on every system.
#include "os_http.h"

// Checks the form of a request without sending it: http_sendable builds on http_address_ok, and
// http_address_plain narrows the same test to a fixed set of ASCII characters.
bool http_address_ok(const std::string& address) {
  std::size_t host = address.compare(0, 8, "https://") == 0  ? 8
                     : address.compare(0, 7, "http://") == 0 ? 7
                                                             : 0;
  if (host == 0 || host == address.size() || address.find_first_of("/?#", host) == host) return false;
  for (unsigned char c : address)
    if (c <= ' ' || c == 0x7f) return false;
  return true;
}

bool http_address_plain(const std::string& address) {
  if (!http_address_ok(address)) return false;
  const std::string allowed = "-._~:/?#[]@!$&'()*+,;=%";
  for (char c : address) {
    bool letter_or_digit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letter_or_digit && allowed.find(c) == std::string::npos) return false;
  }
  return true;
}

bool http_sendable(const http_request__& request) {
  if (!http_address_ok(request.address) || (request.method != "GET" && request.method != "POST")) return false;
  // The length 3 is needed because the set contains a zero byte.
  for (const std::string& header : request.headers)
    if (header.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) return false;
  return true;
}
