/*
 * Takes the page address out of a request target and judges whether an address lies under a base.
 * The judgement is made on text alone: the address must begin with the base and end there or go on
 * with a delimiter, and its path is then checked part by part.
 */
#include "search_address.h"

#include <cstring>

#include "os_http_server.h"
#include "text.h"

namespace {

bool dot_part(const std::string& part) {
  // Decoded before comparing, so "%2e%2e" counts as "..".
  std::string plain = http_decode_url(part, false);
  return plain == "." || plain == "..";
}

}  // namespace

bool search_address_allowed(const std::string& address, const std::string& base, std::string& reason) {
  std::string root = base;
  while (!root.empty() && root.back() == '/') root.pop_back();
  if (root.empty()) {
    reason = "no JioSaavn web address is set";
    return false;
  }
  for (unsigned char c : address) {
    if (c <= 0x20 || c == 0x7F) {
      reason = "the address holds blanks or control characters";
      return false;
    }
  }
  bool under = address.compare(0, root.size(), root) == 0 &&
               (address.size() == root.size() || std::strchr("/?#", address[root.size()]));
  if (!under) {
    reason = "only pages under " + root + " are loaded";
    return false;
  }
  // Browsers read "\" as "/" in web addresses.
  std::string path = address.substr(root.size(), address.find_first_of("?#", root.size()) - root.size());
  path = replace_string_all(path, "\\", "/", 0);
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (dot_part(path.substr(start, end - start))) {
      reason = "\".\" and \"..\" parts are not loaded";
      return false;
    }
    start = end + 1;
  }
  return true;
}

bool search_address_of(const std::string& target, std::string& address) {
  std::size_t query = target.find('?');
  if (query == std::string::npos) return false;
  std::size_t at = target.find("url=", query + 1);
  // Skips a "url=" that only ends a longer name, as in "?myurl=x". at is past the "?", so at - 1
  // is a valid index.
  while (at != std::string::npos && target[at - 1] != '?' && target[at - 1] != '&')
    at = target.find("url=", at + 1);
  if (at == std::string::npos) return false;
  address = target.substr(at + 4);
  std::string head = lower_case_converter(address.substr(0, 8));
  if (head.rfind("http%3a", 0) == 0 || head.rfind("https%3a", 0) == 0)
    address = http_decode_url(address, false);
  return true;
}
